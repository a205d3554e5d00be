#pragma once

#include <memory>

namespace Engine {
template <class T>
class Ref;
}
namespace ZBAudio {
class AudioManager;
}
namespace ZBGameCore {
class ZBLoadManager;
}
namespace ZBHaptics {
class HapticsManager;
}
namespace ZBLocalisation {
class TextManager;
}

namespace ZBCore {
class CoreUI;
class ZBInputController;
namespace IDFA {
class ZBIDFAManager;
}
namespace Network {
class NetworkSettingsManager;
}
namespace SaveData {
class SaveDataManager;
}
namespace Services {
class IAdsManager;
class IAnalyticsHandler;
class IAnalyticsManager;
class IClientABTestSystem;
class ICrossPromotionDisplay;
class ICrossPromotionManager;
class IGDPRManager;
class IGameSettingsManager;
class IMarketManager;
class IPlayerHandler;
class IRatingsManager;
class IServer;
}  // namespace Services
namespace Stats {
class UseStatsManager;
}
namespace Utils {
class DeviceSettingsManager;
class LocalPushNotification;
}  // namespace Utils
namespace WebResources {
class WebResourcesManager;
}
}  // namespace ZBCore

namespace ZBCore {

// The service facade: one access object per service, through which services
// and game code reach each other. An access is null until the start-up object
// has registered its service (core first, then game core, server, game
// settings, analytics, consent, localisation, ads, cross-promotion, market,
// rating, audio, haptics); a registration finds its slot taken is ignored
// (the first wins). An access holds only the references it was given and
// forwards each operation; where the table of a service says so, it answers
// a default when the service is missing (a scene component: no longer alive).
//
// Services of the layers above core are reached through the interfaces of
// core/Services/, which those services implement.
//
// Main thread only.
// Each access is declared in core/Ziroduzi/<Name>Access.h with the service
// headers it needs; include the ones a file uses, so a change to one service
// header rebuilds only its users.
class Ziroduzi {
public:
    class AdsAccess;
    class AnalyticsAccess;
    class AudioAccess;
    class CoreAccess;
    class CrossPromotionAccess;
    class GDPRAccess;
    class GameCoreAccess;
    class GameSettingsAccess;
    class HapticsAccess;
    class LocalisationAccess;
    class LegacyAccess;
    class MarketAccess;
    class RatingAccess;
    class ServerAccess;

    ~Ziroduzi();

    // The one facade, made on first use.
    static Ziroduzi& Instance();

    static AdsAccess* Ads();
    static AnalyticsAccess* Analytics();
    static AudioAccess* Audio();
    static CoreAccess* Core();
    static CrossPromotionAccess* CrossPromotion();
    static GDPRAccess* GDPR();
    static GameCoreAccess* GameCore();
    static GameSettingsAccess* GameSettings();
    static HapticsAccess* Haptics();
    static LocalisationAccess* Localisation();
    static MarketAccess* Market();
    static RatingAccess* Rating();
    static ServerAccess* Server();

    // Registrations: each builds its access around the services it is given
    // when the slot is still empty; true when it did.
    static bool InitialiseAdsZiroduzi(Engine::Ref<Services::IAdsManager> adsManager);
    static bool InitialiseAnalyticsZiroduzi(Services::IAnalyticsHandler* analyticsHandler,
                                            Services::IAnalyticsManager* analyticsManager);
    static bool InitialiseAudioZiroduzi(ZBAudio::AudioManager* audioManager);
    static bool InitialiseCoreZiroduzi(
        SaveData::SaveDataManager* saveDataManager, Stats::UseStatsManager* useStatsManager,
        Engine::Ref<Utils::DeviceSettingsManager> deviceSettingsManager,
        Utils::LocalPushNotification* localPushNotification, CoreUI* coreUI,
        Network::NetworkSettingsManager* networkSettingsManager,
        WebResources::WebResourcesManager* webResourcesManager,
        Engine::Ref<ZBInputController> inputController, IDFA::ZBIDFAManager* idfaManager);
    static bool InitialiseCrossPromotionZiroduzi(
        Services::ICrossPromotionManager* crossPromotionManager,
        Services::ICrossPromotionDisplay* crossPromotionDisplay);
    static bool InitialiseGDPRZiroduzi(Services::IGDPRManager* gdprManager);
    static bool InitialiseGameCoreZiroduzi(ZBGameCore::ZBLoadManager* loadManager);
    static bool InitialiseGameSettingsZiroduzi(Services::IGameSettingsManager* gameSettingsManager);
    static bool InitialiseHapticsZiroduzi(Engine::Ref<ZBHaptics::HapticsManager> hapticsManager);
    static bool InitialiseLocalisationZiroduzi(ZBLocalisation::TextManager* textManager);
    static bool InitialiseMarketZiroduzi(Services::IMarketManager* marketManager);
    static bool InitialiseRatingZiroduzi(Services::IRatingsManager* ratingsManager);
    static bool InitialiseServerZiroduzi(Services::IServer* server,
                                         Services::IClientABTestSystem* clientABTestSystem,
                                         Services::IPlayerHandler* playerHandler);

    // Drops every access (tests; and the start-up object when it goes, so no
    // access outlives the services it points at).
    static void Reset();

private:
    Ziroduzi();

    std::unique_ptr<AdsAccess> m_adsAccess;
    std::unique_ptr<AnalyticsAccess> m_analyticsAccess;
    std::unique_ptr<AudioAccess> m_audioAccess;
    std::unique_ptr<CoreAccess> m_coreAccess;
    std::unique_ptr<CrossPromotionAccess> m_crossPromotionAccess;
    std::unique_ptr<GDPRAccess> m_gdprAccess;
    std::unique_ptr<GameCoreAccess> m_gameCoreAccess;
    std::unique_ptr<GameSettingsAccess> m_gameSettingsAccess;
    std::unique_ptr<HapticsAccess> m_hapticsAccess;
    std::unique_ptr<LocalisationAccess> m_localisationAccess;
    std::unique_ptr<MarketAccess> m_marketAccess;
    std::unique_ptr<RatingAccess> m_ratingAccess;
    std::unique_ptr<ServerAccess> m_serverAccess;

    static std::unique_ptr<Ziroduzi> s_instance;
};

}  // namespace ZBCore
