#pragma once

#include "core/Audio/AudioManager.h"
#include "core/GameCore/ProgressManager.h"
#include "core/Haptics/HapticsManager.h"
#include "core/IDFA/ZBIDFAManager.h"
#include "core/Input/ZBInputController.h"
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
#include "core/Utils/DeviceSettingsManager.h"
#include "core/Utils/LocalPushNotification.h"
#include "core/WebResources/WebResourcesManager.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ZBGameCore {
class ZBLoadManager;
}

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

class Ziroduzi::AdsAccess {
public:
    using VideoResult = Services::IAdsManager::VideoResult;

    explicit AdsAccess(Engine::Ref<Services::IAdsManager> adsManager)
        : m_adsManager(std::move(adsManager)) {}

    // The ads manager's object is still there (the facade answers for a gone one).
    bool HasAdsManager() const { return m_adsManager.Get() != nullptr; }

    bool CanShowInterstitialAd(const std::string& location);
    // Without a live ads manager nothing happens and the callback is not called.
    void ShowInterstitialAd(const std::string& location,
                            std::function<void()> interstitalFinished = {});
    bool CanShowRewardAd(const std::string& location);
    void ShowRewardAd(const std::string& location,
                      std::function<void(VideoResult)> rewardAdFinished);
    void SetBannerAdsEnabled(bool enabled);
    void SetBannerSizeToRegular();
    void SetBannerSizeToRectangular();
    bool IsAdShowing();

private:
    Engine::Ref<Services::IAdsManager> m_adsManager;
};

class Ziroduzi::AnalyticsAccess {
public:
    using Param = Services::IAnalyticsHandler::Param;
    using ProgressPhase = Services::IAnalyticsHandler::ProgressPhase;
    using ProgressState = Services::IAnalyticsHandler::ProgressState;

    AnalyticsAccess(Services::IAnalyticsHandler* analyticsHandler,
                    Services::IAnalyticsManager* analyticsManager)
        : m_analyticsHandler(analyticsHandler), m_analyticsManager(analyticsManager) {}

    void SendEvent(const std::string& eventName);
    void SendEvent(const std::string& eventName, const std::string& paramName,
                   const std::string& paramVal);
    void SendEvent(const std::string& eventName, const std::vector<Param>& moreParams);
    void SendProgressionEvent(int levelNumber, int stageNumber, ProgressPhase progressPhase,
                              ProgressState progressState, int score = -1);
    void SetPlayerID(const std::string& playerID);

    void AddEvent(Services::IAnalyticsManager::ClosedSchemaPtr schema);
    void AddEvent(Services::IAnalyticsManager::OpenSchemaPtr schema);
    int AddEventWithKey(Services::IAnalyticsManager::OpenSchemaPtr schema);
    // The open record of type T, or a new T kept open in its place.
    template <class T>
    std::shared_ptr<T> GetOrJoinEvent() {
        if (!m_analyticsManager) return nullptr;
        return std::dynamic_pointer_cast<T>(
            m_analyticsManager->GetOpenOrJoinEvent(typeid(T), &MakeSchema<T>));
    }
    template <class T>
    std::shared_ptr<T> GetOrJoinEventWithKey(int key) {
        if (!m_analyticsManager) return nullptr;
        return std::dynamic_pointer_cast<T>(
            m_analyticsManager->GetOpenOrJoinEventWithKey(typeid(T), key, &MakeSchema<T>));
    }
    template <class T>
    void CloseEvent() {
        if (m_analyticsManager) m_analyticsManager->CloseOpenEvent(typeid(T));
    }
    template <class T>
    void CloseEventWithKey(int key) {
        if (m_analyticsManager) m_analyticsManager->CloseOpenEventWithKey(typeid(T), key);
    }

    Services::IAnalyticsHandler* handler() const { return m_analyticsHandler; }

private:
    template <class T>
    static Services::IAnalyticsManager::OpenSchemaPtr MakeSchema() {
        return std::make_shared<T>();
    }

    Services::IAnalyticsHandler* m_analyticsHandler;
    Services::IAnalyticsManager* m_analyticsManager;
};

// Channels: -1 one-shot, 0 master, 1 music, 2 sound effects.
class Ziroduzi::AudioAccess {
public:
    explicit AudioAccess(ZBAudio::AudioManager* audioManager) : m_audioManager(audioManager) {}

    void PlaySFX(const ZBAudio::AudioClipReference* clipRef, int delay = 0, bool force = true,
                 bool looping = false, std::function<void()> callback = {},
                 int channel = ZBAudio::AudioManager::CHANNEL_SFX, float pitch = 1.0f);
    // The same call as PlaySFX: only the channel decides where it plays.
    void PlayMusic(const ZBAudio::AudioClipReference* clipRef, int delay = 0, bool force = true,
                   bool looping = false, std::function<void()> callback = {},
                   int channel = ZBAudio::AudioManager::CHANNEL_MUSIC, float pitch = 1.0f);
    void PlayOneShotSFX(const ZBAudio::AudioClipReference* clip, float volume = 1.0f,
                        int channel = ZBAudio::AudioManager::CHANNEL_SFX, float pitch = 1.0f);
    void SetChannelVolume(int channel, float volume);
    void SetChannelVolumeInTime(int channel, float volume, float time);
    void Stop(int channel);
    ZBAudio::AudioSoundList* AudioSoundList() const;
    bool SFXEnabled() const;
    void SetSFXEnabled(bool enabled);
    bool MusicEnabled() const;
    void SetMusicEnabled(bool enabled);

private:
    ZBAudio::AudioManager* m_audioManager;
};

class Ziroduzi::CoreAccess {
public:
    CoreAccess(SaveData::SaveDataManager* saveDataManager, Stats::UseStatsManager* useStatsManager,
               Engine::Ref<Utils::DeviceSettingsManager> deviceSettingsManager,
               Utils::LocalPushNotification* localPushNotification, CoreUI* coreUI,
               Engine::Ref<ZBInputController> inputController,
               Network::NetworkSettingsManager* networkSettingsManager,
               IDFA::ZBIDFAManager* idfaManager,
               WebResources::WebResourcesManager* webResourcesManager)
        : m_saveDataManager(saveDataManager),
          m_useStatsManager(useStatsManager),
          m_deviceSettingsManager(std::move(deviceSettingsManager)),
          m_localPushNotification(localPushNotification),
          m_coreUI(coreUI),
          m_inputController(std::move(inputController)),
          m_networkSettingsManager(networkSettingsManager),
          m_idfaManager(idfaManager),
          m_webResourcesManager(webResourcesManager) {}

    Stats::UseStatsManager* GetUseStats() const { return m_useStatsManager; }

    // Save values by key and optional sub-key. Without a save-data manager
    // reads give the default and writes do nothing.
    std::int32_t GetInt(std::string_view bucketKey, std::int32_t defaultValue,
                        std::string_view subKey = {}) const;
    std::int64_t GetLong(std::string_view bucketKey, std::int64_t defaultValue,
                         std::string_view subKey = {}) const;
    std::string GetString(std::string_view bucketKey, std::string_view defaultValue,
                          std::string_view subKey = {}) const;
    bool GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey = {}) const;
    float GetFloat(std::string_view bucketKey, float defaultValue,
                   std::string_view subKey = {}) const;
    void SetInt(std::string_view bucketKey, std::int32_t value, std::string_view subKey = {});
    void SetLong(std::string_view bucketKey, std::int64_t value, std::string_view subKey = {});
    void SetString(std::string_view bucketKey, std::string_view value,
                   std::string_view subKey = {});
    void SetBool(std::string_view bucketKey, bool value, std::string_view subKey = {});
    void SetFloat(std::string_view bucketKey, float value, std::string_view subKey = {});
    template <class T>
    std::vector<T> GetList(std::string_view bucketKey, std::string_view subKey = {}) const {
        return m_saveDataManager ? m_saveDataManager->GetList<T>(bucketKey, subKey)
                                 : std::vector<T>();
    }
    template <class T>
    void SetList(std::string_view bucketKey, const std::vector<T>& list,
                 std::string_view subKey = {}) {
        if (m_saveDataManager) m_saveDataManager->SetList<T>(bucketKey, subKey, list);
    }
    template <class K, class V>
    std::map<K, V> GetDictionary(std::string_view bucketKey, std::string_view subKey = {}) const {
        return m_saveDataManager ? m_saveDataManager->GetDictionary<K, V>(bucketKey, subKey)
                                 : std::map<K, V>();
    }
    template <class K, class V>
    void SetDictionary(std::string_view bucketKey, const std::map<K, V>& dict,
                       std::string_view subKey = {}) {
        if (m_saveDataManager) m_saveDataManager->SetDictionary<K, V>(bucketKey, subKey, dict);
    }
    void DeleteKey(std::string_view bucketKey, std::string_view subKey = {});
    // Writes the changed buckets and flushes the preferences store.
    void SaveBucketData();

    // Device language and region; none without device settings.
    std::optional<std::string> DeviceGetLanguageCode();
    std::optional<std::string> DeviceGetRegion();

    void CreateLocalPushNotification(std::int64_t inMilisecons, const std::string& title,
                                     const std::string& messageBody, const std::string& cancelKey);
    void ShowPopUpInfo(std::function<void()> closedCallback,
                       std::optional<std::string> overrideBodyText = std::nullopt);
    Engine::Ref<Engine::Component> GetCanvas() const;

    void TryShowIDFAPopUp(const std::function<void()>& callback);
    void TryShowIDFASoftPopUp(const std::function<void()>& callback);
    void TryShowIDFAHardPopUp(const std::function<void()>& callback);
    void TryShowIDFAUsingTimeBomb(const std::function<void()>& callback);

    bool CheckForConnectionToPlay(std::function<void()> closedCallback = {});
    bool IsAirplaneMode();

    // False without an input controller.
    bool GetMouseButtonDown(int fingerIndex) const;
    bool GetMouseButtonUp(int fingerIndex) const;
    bool GetMouseButton(int fingerIndex) const;

    void CacheResource(const std::string& url, const std::string& resourceId,
                       WebResources::WebResourcesManager::IDelegate* del = nullptr);
    std::optional<std::string> GetCachedResource(const std::string& url);
    // Never refreshes the entry's time stamp.
    bool IsResourceCached(const std::string& url);

    SaveData::SaveDataManager* saveDataManager() const { return m_saveDataManager; }
    Utils::DeviceSettingsManager* deviceSettingsManager() const {
        return m_deviceSettingsManager.Get();
    }
    ZBInputController* inputController() const { return m_inputController.Get(); }
    WebResources::WebResourcesManager* webResourcesManager() const {
        return m_webResourcesManager;
    }

private:
    SaveData::SaveDataManager* m_saveDataManager;
    Stats::UseStatsManager* m_useStatsManager;
    Engine::Ref<Utils::DeviceSettingsManager> m_deviceSettingsManager;
    Utils::LocalPushNotification* m_localPushNotification;
    CoreUI* m_coreUI;
    Engine::Ref<ZBInputController> m_inputController;
    Network::NetworkSettingsManager* m_networkSettingsManager;
    IDFA::ZBIDFAManager* m_idfaManager;
    WebResources::WebResourcesManager* m_webResourcesManager;
};

class Ziroduzi::CrossPromotionAccess {
public:
    CrossPromotionAccess(Services::ICrossPromotionManager* crossPromotionManager,
                         Services::ICrossPromotionDisplay* crossPromotionDisplay)
        : m_crossPromotionDisplay(crossPromotionDisplay),
          m_crossPromotionManager(crossPromotionManager) {}

    bool TryShowCrossPromotionAmbient(Engine::Transform* containerTransform);
    bool TryShowCrossPromotionAmbient(Engine::Component* ambientBehaviour);
    // The boot promotion, with no finished callback.
    bool TryShowCrossPromotionBootInterstitial();

private:
    Services::ICrossPromotionDisplay* m_crossPromotionDisplay;
    Services::ICrossPromotionManager* m_crossPromotionManager;
};

class Ziroduzi::GDPRAccess {
public:
    explicit GDPRAccess(Services::IGDPRManager* gdprManager) : m_gdprManager(gdprManager) {}

    bool HasGivenConsent() const;
    bool HasAnsweredGDPR() const;
    bool DoesGDPRApply() const;
    void SetConsentRecord(std::shared_ptr<ZBServer::Requests::GDPRConsentRecord> record);

private:
    Services::IGDPRManager* m_gdprManager;
};

class Ziroduzi::GameCoreAccess {
public:
    // The game core's level and stage counter, made with the access.
    class ProgressManagerAccess {
    public:
        ProgressManagerAccess()
            : m_progressManager(std::make_unique<ZBGameCore::ProgressManager>()) {}

        int GetCurrentLevel() const;
        int GetCurrentStage() const;
        void StartStage(int stageNumber = -1);
        bool CompleteStage(int levelSize = 1, int score = -1, int stageNumber = -1);
        void FailStage(int score = -1, int stageNumber = -1);
        void OverrideLevel(int level);
        void OverrideStage(int stage);

    private:
        std::unique_ptr<ZBGameCore::ProgressManager> m_progressManager;
    };

    explicit GameCoreAccess(ZBGameCore::ZBLoadManager* loadManager)
        : m_loadManager(loadManager),
          m_progressManagerAccess(std::make_unique<ProgressManagerAccess>()) {}

    // Objects the loading screen waits for, known by address.
    void RegisterObject(const void* objectReference);
    void UnregisterObject(const void* objectReference);
    ProgressManagerAccess& ProgressManager() { return *m_progressManagerAccess; }

private:
    ZBGameCore::ZBLoadManager* m_loadManager;
    std::unique_ptr<ProgressManagerAccess> m_progressManagerAccess;
};

class Ziroduzi::GameSettingsAccess {
public:
    explicit GameSettingsAccess(Services::IGameSettingsManager* gameSettingsManager)
        : m_gameSettingsManager(gameSettingsManager) {}

    // Null without a settings manager.
    std::shared_ptr<ZBGameSettings::GameSettings> GetGameSettings();
    // The sections the core reads, of the same document; null without a
    // settings manager or a document.
    std::shared_ptr<const Services::CoreSettingsView> GetCoreSettings();

private:
    Services::IGameSettingsManager* m_gameSettingsManager;
};

class Ziroduzi::HapticsAccess {
public:
    using HapticType = ZBHaptics::HapticsManager::HapticType;

    explicit HapticsAccess(Engine::Ref<ZBHaptics::HapticsManager> hapticsManager)
        : m_hapticsManager(std::move(hapticsManager)) {}

    void Trigger(HapticType hapticType);
    void TriggerBurst(int hapticBurstAmount = 15, float timeBetweenHapticsBurst = 0.1f,
                      HapticType hapticType = ZBHaptics::HapticsManager::MEDIUM,
                      bool useRealTime = false);
    bool GetEnabled() const;
    void SetEnabled(bool enabled);
    bool GetSupported() const;

private:
    Engine::Ref<ZBHaptics::HapticsManager> m_hapticsManager;
};

class Ziroduzi::LocalisationAccess {
public:
    explicit LocalisationAccess(ZBLocalisation::TextManager* textManager)
        : m_textManager(textManager) {}

    std::string GetLocalisedString(const std::string& key) const;
    // The key's text when the current table holds one, else none (where
    // GetLocalisedString gives a placeholder that reads like a text).
    std::optional<std::string> FindLocalisedString(const std::string& key) const;

private:
    ZBLocalisation::TextManager* m_textManager;
};

// The store's inventory look-ups, kept apart from the store access.
class Ziroduzi::LegacyAccess {
public:
    using Market = Services::IMarketManager;

    explicit LegacyAccess(Services::IMarketManager* marketManager)
        : m_marketManager(marketManager) {}

    Market::InventoryItemPtr GetInventoryItemWithClientID(const std::string& clientID);
    void DoInventoryTransaction(const Market::InventoryItemPtr& invItem, int count);
    bool PlayerOwnsInventoryItem(const Market::InventoryItemPtr& invItem);
    std::vector<Market::InventoryItemPtr> GetInventoryItemsByCategory(const std::string& category);
    Market::InventoryItemPtr GetInventoryItemWithCode(const std::string& code);
    Market::InventoryGroupPtr GetInventoryItemGroupWithGroupID(const std::string& groupID);
    Market::ItemRarityPtr GetInventoryItemRarietyWithClientID(const std::string& clientID);
    Market::ItemRarityPtr GetInventoryItemRarietyWithID(const std::string& id);
    std::vector<Market::InventoryItemPtr> GetInventoryItemsByRarity(const std::string& rarity);
    std::string GetInventoryCategoryCode(const std::string& categoryID);
    std::vector<Market::ProductPtr> GetAllShopProducts(const std::string& category,
                                                       bool includeInactive);
    int GetPlayerInventoryQuantityOfInventoryItem(const Market::InventoryItemPtr& item);

private:
    Services::IMarketManager* m_marketManager;
};

class Ziroduzi::MarketAccess {
public:
    using Market = Services::IMarketManager;

    explicit MarketAccess(Services::IMarketManager* marketManager)
        : m_legacyAccess(std::make_unique<LegacyAccess>(marketManager)),
          m_marketManager(marketManager) {}

    int GetBalanceForCurrency(const std::string& currencyCode);
    bool CanAffordProduct(const Market::ProductPtr& product);
    void DoCurrencyTransaction(const std::string& currencyCode, int amount,
                               const std::string& description);
    bool HasPurchasedProduct(const Market::ProductPtr& product);
    Market::ProductPtr GetProductWithClientID(const std::string& clientID);
    Market::ProductPtr GetProductWithCode(const std::string& code);
    void BuyProduct(const Market::ProductPtr& product, Market::PurchaseCallback finishedCallback);
    bool TryToShowSpecialOfferAtLocation(const std::string& location,
                                         bool allowOverOtherPopups = true);
    LegacyAccess& Deprecated() { return *m_legacyAccess; }

private:
    std::unique_ptr<LegacyAccess> m_legacyAccess;
    Services::IMarketManager* m_marketManager;
};

class Ziroduzi::RatingAccess {
public:
    explicit RatingAccess(Services::IRatingsManager* ratingsManager)
        : m_ratingsManager(ratingsManager) {}

    void TryShowRatingPopUp();

private:
    Services::IRatingsManager* m_ratingsManager;
};

class Ziroduzi::ServerAccess {
public:
    ServerAccess(Services::IServer* server, Services::IClientABTestSystem* clientABTestSystem,
                 Services::IPlayerHandler* playerHandler)
        : m_server(server),
          m_clientABTestSystem(clientABTestSystem),
          m_playerHandler(playerHandler) {}

    // Queues the request in the backend client; its key ("" without a backend client).
    std::string AddRequest(std::shared_ptr<ZBServer::Request> request, const std::string& groupId,
                           Services::IServer::ErrorCallback errorCallback,
                           Services::IServer::FinishedCallback finishedCallback,
                           Services::IServer::CacheCallback cacheCallback = {},
                           std::int64_t cacheTimeout = 0, float responseTimeout = -1.0f);
    // Writes the backend cache on the calling thread.
    void WriteOutCache();
    bool GetHasAuthPlayer() const;
    std::string GetPlayerID() const;
    std::string GetInstallID() const;
    std::string GetPlatformID() const;
    bool GetIsLiveEnvironment() const;
    std::string GetClientABGroupIDFromTestID(const std::string& testID) const;

    Services::IServer* server() const { return m_server; }

private:
    Services::IServer* m_server;
    Services::IClientABTestSystem* m_clientABTestSystem;
    Services::IPlayerHandler* m_playerHandler;
};

}  // namespace ZBCore
