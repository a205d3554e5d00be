#pragma once

#include "core/Services/IPromotion.h"
#include "core/Services/IServer.h"

namespace ZBXPromo::XPromoAds {

// The promotion bid manager. Campaigns are not fetched yet: it bids nothing.
class XPromoManager final : public ZBCore::Services::IXPromoManager {
public:
    explicit XPromoManager(ZBCore::Services::IServer* server) : m_server(server) {}

private:
    ZBCore::Services::IServer* m_server;
};

}  // namespace ZBXPromo::XPromoAds
