#pragma once

#include "core/Services/IServer.h"
#include "platform/engine/Ref.h"
#include "server/ServerInterface.h"

namespace ZBServer {

// The client-side A/B test groups. No test list is read yet: the player is in no group.
class ClientABTestSystem final : public ZBCore::Services::IClientABTestSystem {
public:
    void Initialise(Engine::Ref<ServerInterface> del) { m_delegate = std::move(del); }
    std::string GetGroupIDFromTestID(const std::string&) const override { return {}; }

private:
    Engine::Ref<ServerInterface> m_delegate;
};

}  // namespace ZBServer
