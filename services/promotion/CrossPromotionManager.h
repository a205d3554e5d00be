#pragma once

#include "core/Services/IPromotion.h"
#include "server/Requests/CrossPromotionServer.h"
#include "services/promotion/CrossPromotionCache.h"
#include "services/promotion/CrossPromotionLocation.h"
#include "services/promotion/CrossPromotionTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ZBServer {
class Player;
class ResponseObjectHandler;
}  // namespace ZBServer

namespace ZBCrossPromotion::CrossPromotion {

// Owner of the promotion locations: asks the backend for the location list at start-up and
// for each new player, and rebuilds every location's ads from each answer (the cached one,
// then the fresh one). A location, once named, stays for the process; one a later answer no
// longer names keeps an empty list. Owns the video cache the locations share.
class CrossPromotionManager final : public ZBCore::Services::ICrossPromotionManager,
                                    public ZBServer::Requests::CrossPromotionServer::IDelegate {
public:
    explicit CrossPromotionManager(CrossPromotionInputs inputs = {});
    ~CrossPromotionManager() override;
    CrossPromotionManager(const CrossPromotionManager&) = delete;
    CrossPromotionManager& operator=(const CrossPromotionManager&) = delete;

    // Subscribes to new players, queries the backend and reads the players' wait limit.
    void Initialise();
    void HandleNewPlayer(const std::shared_ptr<ZBServer::Player>& player);

    void GetCrossPromotionSuccess(ZBServer::ResponseObjectHandler& objHandler) override;
    void GetCrossPromotionCache(ZBServer::ResponseObjectHandler& objHandler) override;
    void GetCrossPromotionFailed() override {}

    // An ad whose location record is not in the answer is skipped (logged).
    void HandleCrossPromotionResponse(ZBServer::ResponseObjectHandler& objHandler);
    void ClearLocationAds();
    void AddLocation(const std::string& location,
                     std::shared_ptr<const CrossPromotionLocation::Info> info,
                     std::shared_ptr<const CrossPromotionLocation::Ad> ad);

    // None for an unknown name.
    CrossPromotionLocation* GetLocationSettings(std::string_view location);
    bool CanShowCrossPromotionAtLocation(std::string_view location);

    // The players' download and preparation limit, seconds.
    static std::int64_t MaxWaitTime() { return s_maxWaitTime; }
    static void ResetStatics() { s_maxWaitTime = 0; }
    // As the settings' limit would set it (tests).
    static void SetMaxWaitTime(std::int64_t seconds) { s_maxWaitTime = seconds; }

    CrossPromotionCache& Cache() { return m_cache; }
    const CrossPromotionInputs& Inputs() const { return m_inputs; }

private:
    CrossPromotionInputs m_inputs;
    std::map<std::string, std::unique_ptr<CrossPromotionLocation>, std::less<>> m_locationInfo;
    CrossPromotionCache m_cache;
    std::unique_ptr<ZBServer::Requests::CrossPromotionServer> m_server;
    bool m_subscribed = false;

    static inline std::int64_t s_maxWaitTime = 0;
};

}  // namespace ZBCrossPromotion::CrossPromotion
