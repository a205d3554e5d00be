#pragma once

#include "core/Audio/AudioInterface.h"
#include "core/Audio/AudioManager.h"
#include "core/GameCore/GameCoreInterface.h"
#include "core/GameCore/ZBLoadManager.h"
#include "core/Haptics/HapticsManager.h"
#include "core/IDFA/ZBIDFAManager.h"
#include "core/Input/ZBInputController.h"
#include "core/Interface/CoreInputInterface.h"
#include "core/Interface/CoreUIInterface.h"
#include "core/Interface/SaveDataInterface.h"
#include "core/Localisation/TextManager.h"
#include "core/Network/NetworkSettings.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IAdsManager.h"
#include "core/Services/IAnalytics.h"
#include "core/Services/IGDPR.h"
#include "core/Services/IGameSettingsManager.h"
#include "core/Services/IMarketManager.h"
#include "core/Services/IPromotion.h"
#include "core/Services/IServer.h"
#include "core/UI/CoreUI.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Utils/AppDelegateLoudspeaker.h"
#include "core/Utils/DeviceSettingsManager.h"
#include "core/Utils/LocalPushNotification.h"
#include "core/WebResources/WebResourcesManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ZBCore {

// The one start-up object, in the opening scene: builds every service in a
// fixed order, registers each with the facade, owns them for the life of the
// process and passes the application's pause and quit notices on to them.
//
// Life cycle, in order:
//   OnCreate      the first instance keeps its object across scenes and runs
//                 the start-up sequence; a later one destroys its object and
//                 runs nothing;
//   OnFirstFrame  the boot promotion, then the storage permission (asked once
//                 per install, "permissions_asked");
//   OnApplicationPause / OnApplicationQuit   the fan-outs, in their fixed order;
//   OnDestroy     the facade forgets its accesses (their services go with it).
// Each start-up step, each fan-out step and each first-frame step is guarded:
// one that throws is logged and the rest go on; what it did not register stays
// absent in the facade, which answers its defaults.
//
// The services of the layers above core come from ServiceFactories.
class Bootstrap final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.Bootstrap";
    static constexpr const char* PERMISSIONS_ASKED_KEY = "permissions_asked";
    static constexpr const char* STORAGE_PERMISSION = "android.permission.WRITE_EXTERNAL_STORAGE";

    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // Asks the engine to unload the assets nothing uses any more.
    void HandleRecievedMemoryWarning();

    // The instance that ran start-up (null before).
    static Bootstrap* Instance() { return s_instance.Get(); }

    // For tests and tools: what start-up built.
    SaveData::SaveDataManager* saveDataManager() const { return m_saveDataManager.get(); }
    Stats::UseStatsManager* useStatsManager() const { return m_useStatsManager.get(); }
    Utils::AppDelegateLoudspeaker* appDelegateLoudspeaker() const {
        return m_appDelegateLoudspeaker.Get();
    }
    Services::IAdsManager* adsManager() const { return m_adsManager.Get(); }

private:
    void RunStartupSequence();
    void InitCore();
    void InitSaveData();
    void InitUseStats();
    void InitBroadcaster();
    void InitDeviceSettings();
    void InitCoreUI();
    void InitInput();
    void InitNetwork();
    void InitIDFA();
    void InitWebResources();
    void InitLocalPushNotification();
    void RegisterCore();
    void InitGameCore();
    void InitServer();
    void InitGameSettings();
    void InitAnalytics();
    void InitGDPR();
    void InitAttribution();
    void InitLocalisation();
    void InitLocalNotifications();
    void InitAds();
    void InitCrossPromotion();
    void InitMarket();
    void InitRating();
    void InitAudio();
    void InitHaptics();
    void SetCrossLinks();
    void EnableSceneObjects();
    void TryAskStoragePermission();

    // Runs one step; a step that throws is logged and start-up goes on.
    void Guarded(std::string_view step, const std::function<void()>& run);
    // A new persistent object under the start-up object's parent (or at the top level).
    Engine::GameObject* CreatePersistentObject(const char* name, bool underParent);
    // Keeps what a failed step built alive (it may be subscribed to events)
    // without handing it to anyone.
    template <class T>
    void Abandon(std::unique_ptr<T>& service) {
        if (service) m_abandoned.emplace_back(std::shared_ptr<T>(std::move(service)));
    }

    static Engine::Ref<Bootstrap> s_instance;

    // Editor-set interface objects, in this order.
    Engine::Ref<Interface::CoreUIInterface> m_coreUIInterface;
    Engine::Ref<Interface::CoreInputInterface> m_inputInterface;
    Engine::Ref<Engine::Component> m_serverInterface;
    Engine::Ref<Interface::SaveDataInterface> m_saveDataInterface;
    Engine::Ref<Engine::Component> m_adsInterface;
    Engine::Ref<ZBAudio::AudioInterface> m_audioInterface;
    Engine::Ref<Engine::Component> m_gdprInterface;
    Engine::Ref<Engine::Component> m_gameSettingsInterface;
    Engine::Ref<Engine::Component> m_ratingInterface;
    Engine::Ref<Engine::Component> m_marketInterface;
    Engine::Ref<Engine::Component> m_crossPromotionInterface;
    Engine::Ref<ZBGameCore::Interface::GameCoreInterface> m_gameCoreInterface;
    std::vector<Engine::Ref<Engine::GameObject>> m_sceneExecutionOrder;

    // Owned services, in this order (scene components are held by handle).
    std::unique_ptr<SaveData::SaveDataManager> m_saveDataManager;
    std::unique_ptr<Stats::UseStatsManager> m_useStatsManager;
    Engine::Ref<Utils::AppDelegateLoudspeaker> m_appDelegateLoudspeaker;
    Engine::Ref<Utils::DeviceSettingsManager> m_deviceSettingsManager;
    std::unique_ptr<Utils::LocalPushNotification> m_localPushNotification;
    std::unique_ptr<CoreUI> m_coreUI;
    Engine::Ref<ZBInputController> m_inputController;
    std::unique_ptr<Network::NetworkSettingsManager> m_networkSettingsManager;
    std::unique_ptr<IDFA::ZBIDFAManager> m_idfaManager;
    std::unique_ptr<WebResources::WebResourcesManager> m_webResourcesManager;
    Engine::Ref<Services::IAdsManager> m_adsManager;
    std::unique_ptr<Services::IServer> m_server;
    std::unique_ptr<Services::IPlayerHandler> m_playerHandler;
    std::unique_ptr<Services::IClientABTestSystem> m_clientABTestSystem;
    std::unique_ptr<Services::IGameSettingsManager> m_gameSettingsManager;
    std::unique_ptr<Services::IAnalyticsHandler> m_analyticsHandler;
    std::unique_ptr<Services::IAnalyticsManager> m_analyticsManager;
    std::unique_ptr<ZBLocalisation::TextManager> m_textManager;
    std::unique_ptr<Services::ICrossPromotionManager> m_crossPromotionManager;
    std::unique_ptr<Services::ICrossPromotionDisplay> m_crossPromotionDisplay;
    std::unique_ptr<Services::IGDPRManager> m_gdprManager;
    std::unique_ptr<Services::IMarketManager> m_marketManager;
    std::unique_ptr<Services::IRatingsManager> m_ratingsManager;
    std::unique_ptr<ZBAudio::AudioManager> m_audioManager;
    Engine::Ref<ZBHaptics::HapticsManager> m_hapticsManager;
    std::unique_ptr<Services::IAttributionManager> m_attributionManager;
    std::unique_ptr<Services::IXPromoManager> m_xPromoManager;
    std::unique_ptr<ZBGameCore::ZBLoadManager> m_loadManager;

    // Services of failed steps, kept alive and out of every fan-out.
    std::vector<std::shared_ptr<void>> m_abandoned;
    int m_memoryWarningSubscriptions = 0;
};

}  // namespace ZBCore
