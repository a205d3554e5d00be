#pragma once

#include "core/Services/IServer.h"
#include "platform/engine/Ref.h"
#include "server/ServerInterface.h"

#include <cstdint>
#include <string>

namespace ZBServer {

// The backend client. It knows its environment and the stored player; the
// request queue, transport and cache are not in place yet, so nothing is
// sent and no callback is called.
class Server final : public ZBCore::Services::IServer {
public:
    enum ServerEnviromentID : std::int32_t { UNKNOWN = 0, STAGING = 1, UAT = 2, LIVE = 3, NUM = 4 };
    static constexpr const char* ENVIRONMENT_KEY = "currentServerEnviroment";

    // Reads the environment (none stored: live, written back) and the stored player.
    void Initialise(Engine::Ref<ServerInterface> del);

    std::string QueueRequest(std::shared_ptr<Request> request, const std::string& groupId,
                             ErrorCallback errorCallback, FinishedCallback finishedCallback,
                             CacheCallback cacheCallback, std::int64_t cacheTimeout,
                             float responseTimeout) override;
    void WriteOutCache(bool threaded) override;
    bool IsCurrentEnvironmentLive() const override { return m_currentEnviroment == LIVE; }
    std::string GetAuthPlayerId() const override { return m_authPlayerId; }
    std::string GetAuthInstallId() const override { return m_authInstallId; }
    std::string GetAuthGameEditionId() const override { return m_authGameEditionId; }
    void DoOnApplicationPause(bool paused) override;
    void DoOnApplicationQuit() override {}

    ServerEnviromentID CurrentEnviroment() const { return m_currentEnviroment; }

private:
    Engine::Ref<ServerInterface> m_delegate;
    ServerEnviromentID m_currentEnviroment = UNKNOWN;
    std::string m_authPlayerId;
    std::string m_authInstallId;
    std::string m_authGameEditionId;
};

}  // namespace ZBServer
