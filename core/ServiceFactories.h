#pragma once

#include "core/Services/IAdsManager.h"
#include "core/Services/IAnalytics.h"
#include "core/Services/IGDPR.h"
#include "core/Services/IGameSettingsManager.h"
#include "core/Services/IMarketManager.h"
#include "core/Services/IPromotion.h"
#include "core/Services/IServer.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class Component;
class GameObject;
}  // namespace Engine

namespace ZBCore {

namespace Utils {
class DeviceSettingsManager;
}

// How the start-up object builds the services of the layers above core, which
// core cannot name. Each of those layers fills its entries in its
// registration function (ZBServer::RegisterServerTypes, ZBAds::RegisterAdsTypes, ...),
// which app/ calls before the opening scene loads; tests put recording
// stand-ins in their place. An empty entry leaves its service absent (the
// start-up object logs it) and the facade answers that service's defaults.
//
// Interface objects arrive as the scene components the start-up object was
// given; each entry takes the one it needs, checks its type and treats a
// wrong one as absent. Entries that "build" construct and initialise; the
// start-up object registers and, where the order asks for it, initialises
// (analytics, attribution, ads, store).
struct ServiceFactories {
    using InterfaceObject = Engine::Component*;

    // Backend client, in start-up order.
    std::function<std::unique_ptr<Services::IClientABTestSystem>(InterfaceObject serverInterface)>
        buildClientABTestSystem;
    std::function<std::unique_ptr<Services::IServer>(InterfaceObject serverInterface)> buildServer;
    std::function<std::unique_ptr<Services::IPlayerHandler>(
        Services::IServer& server, Utils::DeviceSettingsManager* deviceSettingsManager,
        Services::IClientABTestSystem& clientABTestSystem)>
        buildPlayerHandler;

    // Remote settings.
    std::function<std::unique_ptr<Services::IGameSettingsManager>(
        InterfaceObject gameSettingsInterface)>
        buildGameSettingsManager;

    // Analytics: constructed here, initialised by the start-up object.
    std::function<std::unique_ptr<Services::IAnalyticsHandler>()> makeAnalyticsHandler;
    std::function<std::unique_ptr<Services::IAnalyticsManager>()> makeAnalyticsManager;

    // Consent.
    std::function<std::unique_ptr<Services::IGDPRManager>(InterfaceObject gdprInterface)>
        buildGDPRManager;

    // Attribution: constructed here; the start-up object creates its provider.
    std::function<std::unique_ptr<Services::IAttributionManager>()> makeAttributionManager;

    // Advertising: the ads manager component is added to the object the
    // start-up object made; the promotion bid manager is built before the
    // ads manager is initialised with it.
    std::function<Services::IAdsManager*(Engine::GameObject& adsManagerObject)> addAdsManager;
    std::function<std::unique_ptr<Services::IXPromoManager>(Services::IServer* server)>
        buildXPromoManager;
    std::function<void(Services::IAdsManager& adsManager, InterfaceObject adsInterface,
                       Services::IXPromoManager* xPromoManager)>
        initialiseAdsManager;

    // Cross-promotion.
    std::function<std::unique_ptr<Services::ICrossPromotionManager>()> buildCrossPromotionManager;
    std::function<std::unique_ptr<Services::ICrossPromotionDisplay>(
        InterfaceObject crossPromotionInterface, Services::ICrossPromotionManager& manager)>
        buildCrossPromotionDisplay;

    // Store: constructed here, registered, then initialised.
    std::function<std::unique_ptr<Services::IMarketManager>()> makeMarketManager;
    std::function<void(Services::IMarketManager& marketManager, InterfaceObject marketInterface)>
        initialiseMarketManager;

    // Rating: built with its interface object as its delegate.
    std::function<std::unique_ptr<Services::IRatingsManager>(InterfaceObject ratingInterface)>
        buildRatingsManager;

    // Not a service: the toolkit's interstitial shortcut (its scene singleton),
    // which the game facade's ShowInterstitialAd hands each request to. Empty,
    // the facade asks the ads access itself.
    std::function<void(const std::string& location, std::function<void()> finished)>
        showInterstitialShortcut;

    // The table the start-up object reads.
    static ServiceFactories& Get();
    // Empties every entry (tests).
    static void Reset();
};

}  // namespace ZBCore
