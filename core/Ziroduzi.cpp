/*
 * Gives the game one entry point to its services: a single instance, made on first use, owns an
 * access object for each service area. Start-up code passes the managers to the Initialise
 * methods, and each of these fills its slot once. Callers then fetch an access through a static
 * getter, which gives null until that slot is filled. An access forwards its calls to the managers
 * it was built with, reordering arguments in places, and gives a neutral answer or does nothing
 * when the manager is missing. Reset drops the instance with its accesses, after which
 * registration can start again.
 */
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/CrossPromotionAccess.h"
#include "core/Ziroduzi/GDPRAccess.h"
#include "core/Ziroduzi/GameCoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "core/Ziroduzi/MarketAccess.h"
#include "core/Ziroduzi/RatingAccess.h"
#include "core/Ziroduzi/ServerAccess.h"

#include "core/GameCore/ZBLoadManager.h"

namespace ZBCore {

// Null until the first call to Instance and again after Reset. It owns the instance, which in turn
// owns the accesses.
std::unique_ptr<Ziroduzi> Ziroduzi::s_instance;

// Both are defined here, below the includes of the access headers, because destroying a unique_ptr
// needs the complete type of the object it owns.
Ziroduzi::Ziroduzi() = default;
Ziroduzi::~Ziroduzi() = default;

Ziroduzi& Ziroduzi::Instance() {
    // The check and the creation take no lock, so calls must come from one thread. A getter
    // creates the instance too, with empty slots, so asking for an access before registration
    // gives null and does no harm to a later registration.
    if (!s_instance) s_instance.reset(new Ziroduzi());
    return *s_instance;
}

// This getter and those below it lend a raw pointer and keep the ownership. The pointer is null
// before the matching Initialise call and dangles after Reset, so test it and fetch it again
// rather than storing it.
Ziroduzi::AdsAccess* Ziroduzi::Ads() {
    return Instance().m_adsAccess.get();
}
Ziroduzi::AnalyticsAccess* Ziroduzi::Analytics() {
    return Instance().m_analyticsAccess.get();
}
Ziroduzi::AudioAccess* Ziroduzi::Audio() {
    return Instance().m_audioAccess.get();
}
Ziroduzi::CoreAccess* Ziroduzi::Core() {
    return Instance().m_coreAccess.get();
}
Ziroduzi::CrossPromotionAccess* Ziroduzi::CrossPromotion() {
    return Instance().m_crossPromotionAccess.get();
}
Ziroduzi::GDPRAccess* Ziroduzi::GDPR() {
    return Instance().m_gdprAccess.get();
}
Ziroduzi::GameCoreAccess* Ziroduzi::GameCore() {
    return Instance().m_gameCoreAccess.get();
}
Ziroduzi::GameSettingsAccess* Ziroduzi::GameSettings() {
    return Instance().m_gameSettingsAccess.get();
}
Ziroduzi::HapticsAccess* Ziroduzi::Haptics() {
    return Instance().m_hapticsAccess.get();
}
Ziroduzi::LocalisationAccess* Ziroduzi::Localisation() {
    return Instance().m_localisationAccess.get();
}
Ziroduzi::MarketAccess* Ziroduzi::Market() {
    return Instance().m_marketAccess.get();
}
Ziroduzi::RatingAccess* Ziroduzi::Rating() {
    return Instance().m_ratingAccess.get();
}
Ziroduzi::ServerAccess* Ziroduzi::Server() {
    return Instance().m_serverAccess.get();
}

namespace {
// The first registration of an access wins; later ones change nothing.
template <class A, class Make>
bool Claim(std::unique_ptr<A>& slot, Make&& make) {
    // Returning before make runs means that a refused registration builds nothing and moves
    // nothing out of the caller's arguments. The test looks at the slot and not at the manager
    // inside the access, so registering a null manager also takes the slot: the call gives true,
    // and a later one with a real manager gives false.
    if (slot) return false;
    // If make throws, the assignment does not happen and the slot stays empty, so the registration
    // can be tried again.
    slot = make();
    return true;
}
}  // namespace

// The lambda captures the parameter by reference, which works because Claim runs it before
// returning and does not store it. The move inside it takes place only if the slot was free.
bool Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<Services::IAdsManager> adsManager) {
    return Claim(Instance().m_adsAccess,
                 [&] { return std::make_unique<AdsAccess>(std::move(adsManager)); });
}

// The two pointers serve different calls: the handler takes named events, progression and the
// player ID, while the manager takes event schemas. Each is tested on its own, so one half still
// works when the other is null.
bool Ziroduzi::InitialiseAnalyticsZiroduzi(Services::IAnalyticsHandler* analyticsHandler,
                                           Services::IAnalyticsManager* analyticsManager) {
    return Claim(Instance().m_analyticsAccess, [&] {
        return std::make_unique<AnalyticsAccess>(analyticsHandler, analyticsManager);
    });
}

bool Ziroduzi::InitialiseAudioZiroduzi(ZBAudio::AudioManager* audioManager) {
    return Claim(Instance().m_audioAccess,
                 [&] { return std::make_unique<AudioAccess>(audioManager); });
}

bool Ziroduzi::InitialiseCoreZiroduzi(
    SaveData::SaveDataManager* saveDataManager, Stats::UseStatsManager* useStatsManager,
    Engine::Ref<Utils::DeviceSettingsManager> deviceSettingsManager,
    Utils::LocalPushNotification* localPushNotification, CoreUI* coreUI,
    Network::NetworkSettingsManager* networkSettingsManager,
    WebResources::WebResourcesManager* webResourcesManager,
    Engine::Ref<ZBInputController> inputController, IDFA::ZBIDFAManager* idfaManager) {
    return Claim(Instance().m_coreAccess, [&] {
        // The constructor takes its arguments in a different order from this method: the input
        // controller comes before the network settings, and the IDFA manager before the web
        // resources. Keep both lists in view when adding a service.
        return std::make_unique<CoreAccess>(
            saveDataManager, useStatsManager, std::move(deviceSettingsManager),
            localPushNotification, coreUI, std::move(inputController), networkSettingsManager,
            idfaManager, webResourcesManager);
    });
}

// The three show methods of this access go through the display, so they need that pointer and not
// the manager to have an effect.
bool Ziroduzi::InitialiseCrossPromotionZiroduzi(
    Services::ICrossPromotionManager* crossPromotionManager,
    Services::ICrossPromotionDisplay* crossPromotionDisplay) {
    return Claim(Instance().m_crossPromotionAccess, [&] {
        return std::make_unique<CrossPromotionAccess>(crossPromotionManager, crossPromotionDisplay);
    });
}

bool Ziroduzi::InitialiseGDPRZiroduzi(Services::IGDPRManager* gdprManager) {
    return Claim(Instance().m_gdprAccess,
                 [&] { return std::make_unique<GDPRAccess>(gdprManager); });
}

bool Ziroduzi::InitialiseGameCoreZiroduzi(ZBGameCore::ZBLoadManager* loadManager) {
    return Claim(Instance().m_gameCoreAccess,
                 [&] { return std::make_unique<GameCoreAccess>(loadManager); });
}

bool Ziroduzi::InitialiseGameSettingsZiroduzi(Services::IGameSettingsManager* gameSettingsManager) {
    return Claim(Instance().m_gameSettingsAccess,
                 [&] { return std::make_unique<GameSettingsAccess>(gameSettingsManager); });
}

bool Ziroduzi::InitialiseHapticsZiroduzi(Engine::Ref<ZBHaptics::HapticsManager> hapticsManager) {
    return Claim(Instance().m_hapticsAccess,
                 [&] { return std::make_unique<HapticsAccess>(std::move(hapticsManager)); });
}

bool Ziroduzi::InitialiseLocalisationZiroduzi(ZBLocalisation::TextManager* textManager) {
    return Claim(Instance().m_localisationAccess,
                 [&] { return std::make_unique<LocalisationAccess>(textManager); });
}

bool Ziroduzi::InitialiseMarketZiroduzi(Services::IMarketManager* marketManager) {
    return Claim(Instance().m_marketAccess,
                 [&] { return std::make_unique<MarketAccess>(marketManager); });
}

bool Ziroduzi::InitialiseRatingZiroduzi(Services::IRatingsManager* ratingsManager) {
    return Claim(Instance().m_ratingAccess,
                 [&] { return std::make_unique<RatingAccess>(ratingsManager); });
}

// The server and the test system are checked separately by the methods of this access, so a group
// lookup can work without a server.
bool Ziroduzi::InitialiseServerZiroduzi(Services::IServer* server,
                                        Services::IClientABTestSystem* clientABTestSystem,
                                        Services::IPlayerHandler* playerHandler) {
    return Claim(Instance().m_serverAccess, [&] {
        return std::make_unique<ServerAccess>(server, clientABTestSystem, playerHandler);
    });
}

void Ziroduzi::Reset() {
    // Destroys the registered accesses, so pointers obtained earlier from the getters must not be
    // used afterwards. The next getter or Initialise call makes a new instance with empty slots,
    // and the first registration wins again.
    s_instance.reset();
}

// ---- AdsAccess

bool Ziroduzi::AdsAccess::CanShowInterstitialAd(const std::string& location) {
    // The reference is resolved on each call instead of keeping the raw pointer, so a manager that
    // is no longer there is seen as null. False therefore means either that no manager exists or
    // that it refuses an ad at this location.
    auto* ads = m_adsManager.Get();
    return ads && ads->CanShowIntersitial(location);
}

void Ziroduzi::AdsAccess::ShowInterstitialAd(const std::string& location,
                                             std::function<void()> interstitalFinished) {
    // Without a manager the callback is dropped and not called. A caller that waits for it to
    // continue the game must handle that case itself, for example by asking CanShowInterstitialAd
    // first, which then gives false.
    if (auto* ads = m_adsManager.Get())
        ads->TryToShowInterstitial(location, std::move(interstitalFinished));
}

bool Ziroduzi::AdsAccess::CanShowRewardAd(const std::string& location) {
    auto* ads = m_adsManager.Get();
    return ads && ads->CanShowRewardAd(location);
}

void Ziroduzi::AdsAccess::ShowRewardAd(const std::string& location,
                                       std::function<void(VideoResult)> rewardAdFinished) {
    // The same rule holds for rewarded videos: with no manager no VideoResult arrives, neither
    // success nor failure, so code that pauses the game until the result comes must check
    // beforehand.
    if (auto* ads = m_adsManager.Get()) ads->ShowRewardAdAd(location, std::move(rewardAdFinished));
}

void Ziroduzi::AdsAccess::SetBannerAdsEnabled(bool enabled) {
    // The setting is not stored here. If no manager exists at this moment the request is lost, and
    // it has to be made again once there is one.
    if (auto* ads = m_adsManager.Get()) ads->EnableBannerAds(enabled);
}

void Ziroduzi::AdsAccess::SetBannerSizeToRegular() {
    if (auto* ads = m_adsManager.Get()) ads->SetBannerSizeToRegular();
}

void Ziroduzi::AdsAccess::SetBannerSizeToRectangular() {
    if (auto* ads = m_adsManager.Get()) ads->SetBannerSizeToRectangular();
}

bool Ziroduzi::AdsAccess::IsAdShowing() {
    auto* ads = m_adsManager.Get();
    // A missing manager reads as no ad on screen, so code that waits for an ad to end is not held
    // up.
    return ads && ads->IsAdShowing();
}

// ---- AnalyticsAccess

void Ziroduzi::AnalyticsAccess::SendEvent(const std::string& eventName) {
    // The event is dropped, not queued, when there is no handler. The two overloads below do the
    // same with a single parameter and with a parameter list.
    if (m_analyticsHandler) m_analyticsHandler->SendEvent(eventName);
}

void Ziroduzi::AnalyticsAccess::SendEvent(const std::string& eventName,
                                          const std::string& paramName,
                                          const std::string& paramVal) {
    if (m_analyticsHandler) m_analyticsHandler->SendEvent(eventName, paramName, paramVal);
}

void Ziroduzi::AnalyticsAccess::SendEvent(const std::string& eventName,
                                          const std::vector<Param>& moreParams) {
    if (m_analyticsHandler) m_analyticsHandler->SendEvent(eventName, moreParams);
}

void Ziroduzi::AnalyticsAccess::SendProgressionEvent(int levelNumber, int stageNumber,
                                                     ProgressPhase progressPhase,
                                                     ProgressState progressState, int score) {
    // The numbers go through unchecked, so a score of -1 reaches the handler as -1. Level and
    // stage are both ints and swapping them would compile, so keep the order.
    if (m_analyticsHandler)
        m_analyticsHandler->SendProgressionEvent(levelNumber, stageNumber, progressPhase,
                                                 progressState, score);
}

void Ziroduzi::AnalyticsAccess::SetPlayerID(const std::string& playerID) {
    if (m_analyticsHandler) m_analyticsHandler->SetUserId(playerID);
}

void Ziroduzi::AnalyticsAccess::AddEvent(Services::IAnalyticsManager::ClosedSchemaPtr schema) {
    // The type of the schema pointer chooses the path: a closed schema is added as an instant
    // event, an open one through the overload below as an open event. Ownership of the caller's
    // pointer is moved along.
    if (m_analyticsManager) m_analyticsManager->AddInstantEvent(std::move(schema));
}

void Ziroduzi::AnalyticsAccess::AddEvent(Services::IAnalyticsManager::OpenSchemaPtr schema) {
    if (m_analyticsManager) m_analyticsManager->AddOpenEvent(std::move(schema));
}

int Ziroduzi::AnalyticsAccess::AddEventWithKey(Services::IAnalyticsManager::OpenSchemaPtr schema) {
    // The key is the manager's handle for the open event. A result of -1 from the missing-manager
    // branch means that the schema was dropped and there is no event to refer to, so check for it
    // before using the key.
    return m_analyticsManager ? m_analyticsManager->AddOpenEventWithKey(std::move(schema)) : -1;
}

// ---- AudioAccess

void Ziroduzi::AudioAccess::PlaySFX(const ZBAudio::AudioClipReference* clipRef, int delay,
                                    bool force, bool looping, std::function<void()> callback,
                                    int channel, float pitch) {
    // The channel moves from sixth place here to second place in Play, ahead of the delay. Both
    // are ints, so exchanging them would compile and play on the wrong channel. Without a manager
    // the callback is not called.
    if (m_audioManager)
        m_audioManager->Play(clipRef, channel, delay, force, looping, std::move(callback), pitch);
}

void Ziroduzi::AudioAccess::PlayMusic(const ZBAudio::AudioClipReference* clipRef, int delay,
                                      bool force, bool looping, std::function<void()> callback,
                                      int channel, float pitch) {
    // Makes the same call as PlaySFX; only the channel passed in makes it music. A caller that
    // gives the sound-effects channel here gets a clip on that channel.
    if (m_audioManager)
        m_audioManager->Play(clipRef, channel, delay, force, looping, std::move(callback), pitch);
}

void Ziroduzi::AudioAccess::PlayOneShotSFX(const ZBAudio::AudioClipReference* clip, float volume,
                                           int channel, float pitch) {
    // Volume and channel change places on the way to the manager. The compiler would accept them
    // unswapped, since int and float convert to each other: a volume of 0.5 taken as a channel
    // becomes 0.
    if (m_audioManager) m_audioManager->PlayOneShot(clip, channel, volume, pitch);
}

void Ziroduzi::AudioAccess::SetChannelVolume(int channel, float volume) {
    // An immediate change is a timed change that lasts 0 seconds, so both volume methods share one
    // path in the manager.
    if (m_audioManager) m_audioManager->SetChannelVolumeInTime(channel, volume, 0.0f);
}

void Ziroduzi::AudioAccess::SetChannelVolumeInTime(int channel, float volume, float time) {
    if (m_audioManager) m_audioManager->SetChannelVolumeInTime(channel, volume, time);
}

void Ziroduzi::AudioAccess::Stop(int channel) {
    if (m_audioManager) m_audioManager->Stop(channel);
}

ZBAudio::AudioSoundList* Ziroduzi::AudioAccess::AudioSoundList() const {
    // Null when no audio manager was given, so callers have to test the list before reading it.
    return m_audioManager ? m_audioManager->GetAudioSoundList() : nullptr;
}

bool Ziroduzi::AudioAccess::SFXEnabled() const {
    // False stands for both switched off and no manager. In the second case SetSFXEnabled(true)
    // has no effect and this still gives false afterwards. The music pair below behaves in the
    // same way.
    return m_audioManager && m_audioManager->SFXEnabled();
}

void Ziroduzi::AudioAccess::SetSFXEnabled(bool enabled) {
    if (m_audioManager) m_audioManager->SetSFXEnabled(enabled);
}

bool Ziroduzi::AudioAccess::MusicEnabled() const {
    return m_audioManager && m_audioManager->MusicEnabled();
}

void Ziroduzi::AudioAccess::SetMusicEnabled(bool enabled) {
    if (m_audioManager) m_audioManager->SetMusicEnabled(enabled);
}

// ---- CoreAccess

std::int32_t Ziroduzi::CoreAccess::GetInt(std::string_view bucketKey, std::int32_t defaultValue,
                                          std::string_view subKey) const {
    // The facade takes the default before the sub-key so that the sub-key can be left out, but the
    // save manager wants the sub-key second. The other typed getters make the same exchange.
    return m_saveDataManager ? m_saveDataManager->GetInt(bucketKey, subKey, defaultValue)
                             : defaultValue;
}

std::int64_t Ziroduzi::CoreAccess::GetLong(std::string_view bucketKey, std::int64_t defaultValue,
                                           std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetLong(bucketKey, subKey, defaultValue)
                             : defaultValue;
}

std::string Ziroduzi::CoreAccess::GetString(std::string_view bucketKey,
                                            std::string_view defaultValue,
                                            std::string_view subKey) const {
    // Default and sub-key are both string views, so the compiler cannot catch a mix-up here. A
    // call with key "a", default "x" and sub-key "b" must reach the manager as "a", "b", "x". The
    // fallback is copied into a string of its own, so the result does not depend on the caller's
    // buffer.
    return m_saveDataManager ? m_saveDataManager->GetString(bucketKey, subKey, defaultValue)
                             : std::string(defaultValue);
}

bool Ziroduzi::CoreAccess::GetBool(std::string_view bucketKey, bool defaultValue,
                                   std::string_view subKey) const {
    // A false result can be the stored value or the default. Code that must tell them apart can
    // read twice with opposite defaults: if the answers differ, the default was used.
    return m_saveDataManager ? m_saveDataManager->GetBool(bucketKey, subKey, defaultValue)
                             : defaultValue;
}

float Ziroduzi::CoreAccess::GetFloat(std::string_view bucketKey, float defaultValue,
                                     std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetFloat(bucketKey, subKey, defaultValue)
                             : defaultValue;
}

void Ziroduzi::CoreAccess::SetInt(std::string_view bucketKey, std::int32_t value,
                                  std::string_view subKey) {
    // With no save manager the write is dropped without a sign, and a later GetInt gives its
    // default. The setters below share this behaviour.
    if (m_saveDataManager) m_saveDataManager->SetInt(bucketKey, subKey, value);
}

void Ziroduzi::CoreAccess::SetLong(std::string_view bucketKey, std::int64_t value,
                                   std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->SetLong(bucketKey, subKey, value);
}

void Ziroduzi::CoreAccess::SetString(std::string_view bucketKey, std::string_view value,
                                     std::string_view subKey) {
    // As in GetString, the sub-key and the value have the same type and trade places here, so keep
    // the manager's order of key, sub-key, value.
    if (m_saveDataManager) m_saveDataManager->SetString(bucketKey, subKey, value);
}

void Ziroduzi::CoreAccess::SetBool(std::string_view bucketKey, bool value,
                                   std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->SetBool(bucketKey, subKey, value);
}

void Ziroduzi::CoreAccess::SetFloat(std::string_view bucketKey, float value,
                                    std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->SetFloat(bucketKey, subKey, value);
}

void Ziroduzi::CoreAccess::DeleteKey(std::string_view bucketKey, std::string_view subKey) {
    // The sub-key goes along as given, so deleting an entry needs the same pair of keys that was
    // used to write it.
    if (m_saveDataManager) m_saveDataManager->DeleteKey(bucketKey, subKey);
}

void Ziroduzi::CoreAccess::SaveBucketData() {
    // Returns nothing, so the caller cannot learn from this call whether a save took place;
    // without a manager it does nothing.
    if (m_saveDataManager) m_saveDataManager->Save();
}

std::optional<std::string> Ziroduzi::CoreAccess::DeviceGetLanguageCode() {
    auto* device = m_deviceSettingsManager.Get();
    // An empty optional means that the device settings are not available, which differs from a
    // code that is present but blank. The first branch names the optional type because a plain
    // string and nullopt have no common type for the conditional.
    return device ? std::optional<std::string>(device->Settings().GetLanguageCode()) : std::nullopt;
}

std::optional<std::string> Ziroduzi::CoreAccess::DeviceGetRegion() {
    auto* device = m_deviceSettingsManager.Get();
    return device ? std::optional<std::string>(device->Settings().GetRegion()) : std::nullopt;
}

void Ziroduzi::CoreAccess::CreateLocalPushNotification(std::int64_t inMilisecons,
                                                       const std::string& title,
                                                       const std::string& messageBody,
                                                       const std::string& cancelKey) {
    // The time is handed over without a range check or a change of unit. Without the notification
    // service nothing is scheduled and the caller is not told.
    if (m_localPushNotification)
        m_localPushNotification->SendLocalPushNotification(inMilisecons, title, messageBody,
                                                           cancelKey);
}

void Ziroduzi::CoreAccess::ShowPopUpInfo(std::function<void()> closedCallback,
                                         std::optional<std::string> overrideBodyText) {
    // If there is no core UI no pop-up appears and closedCallback is not called, so do not make it
    // the only way forward. An absent body text is passed on as absent, which keeps it distinct
    // from an empty one.
    if (m_coreUI) m_coreUI->ShowInfoPopUp(std::move(closedCallback), std::move(overrideBodyText));
}

Engine::Ref<Engine::Component> Ziroduzi::CoreAccess::GetCanvas() const {
    // The result may be an empty reference, so resolve and test it before placing something under
    // the canvas.
    return m_coreUI ? m_coreUI->GetCanvas() : Engine::Ref<Engine::Component>();
}

void Ziroduzi::CoreAccess::TryShowIDFAPopUp(const std::function<void()>& callback) {
    // The four IDFA methods differ only in the manager method they choose. None of them calls the
    // callback when the manager is missing, so a start-up sequence that continues from it has to
    // allow for that.
    if (m_idfaManager) m_idfaManager->TryShowIDFAPopUp(callback);
}

void Ziroduzi::CoreAccess::TryShowIDFASoftPopUp(const std::function<void()>& callback) {
    if (m_idfaManager) m_idfaManager->TryShowSoftIDFAPopUp(callback);
}

void Ziroduzi::CoreAccess::TryShowIDFAHardPopUp(const std::function<void()>& callback) {
    if (m_idfaManager) m_idfaManager->TryShowHardIDFAPopUp(callback);
}

void Ziroduzi::CoreAccess::TryShowIDFAUsingTimeBomb(const std::function<void()>& callback) {
    // This variant leads to the manager's time-delay method. The decision whether to show the
    // pop-up is made there and not here.
    if (m_idfaManager) m_idfaManager->TryShowUsingTimeDelay(callback);
}

bool Ziroduzi::CoreAccess::CheckForConnectionToPlay(std::function<void()> closedCallback) {
    // Here a missing manager means yes, unlike most yes-or-no queries in these accesses, so the
    // game is not blocked when the network settings are absent. The check is then skipped by the
    // short circuit and closedCallback is never called; a caller must act on the returned value
    // and not wait for the callback.
    return !m_networkSettingsManager ||
           m_networkSettingsManager->CheckCanPlay(std::move(closedCallback));
}

bool Ziroduzi::CoreAccess::IsAirplaneMode() {
    // A missing manager gives false, which agrees with CheckForConnectionToPlay letting the player
    // go on in that case.
    return m_networkSettingsManager && m_networkSettingsManager->IsInAirplaneMode();
}

bool Ziroduzi::CoreAccess::GetMouseButtonDown(int fingerIndex) const {
    // With no input controller the three button queries give false, which reads as no touch at
    // all. The finger index is not range-checked here.
    auto* input = m_inputController.Get();
    return input && input->GetMouseButtonDown(fingerIndex);
}

bool Ziroduzi::CoreAccess::GetMouseButtonUp(int fingerIndex) const {
    auto* input = m_inputController.Get();
    return input && input->GetMouseButtonUp(fingerIndex);
}

bool Ziroduzi::CoreAccess::GetMouseButton(int fingerIndex) const {
    auto* input = m_inputController.Get();
    return input && input->GetMouseButton(fingerIndex);
}

void Ziroduzi::CoreAccess::CacheResource(const std::string& url, const std::string& resourceId,
                                         WebResources::WebResourcesManager::IDelegate* del) {
    // The delegate is passed as a raw pointer and this access keeps no copy. Without a manager
    // nothing is fetched and the delegate hears nothing.
    if (m_webResourcesManager) m_webResourcesManager->CacheResource(url, resourceId, del);
}

std::optional<std::string> Ziroduzi::CoreAccess::GetCachedResource(const std::string& url) {
    // No manager and an empty answer from the manager look the same to the caller, so treat an
    // empty optional simply as nothing to use.
    return m_webResourcesManager ? m_webResourcesManager->GetCachedResource(url) : std::nullopt;
}

bool Ziroduzi::CoreAccess::IsResourceCached(const std::string& url) {
    // The second argument is fixed to false, so callers of this access cannot choose it.
    return m_webResourcesManager && m_webResourcesManager->IsResourceCached(url, false);
}

// ---- CrossPromotionAccess

bool Ziroduzi::CrossPromotionAccess::TryShowCrossPromotionAmbient(
    Engine::Transform* containerTransform) {
    // False covers both a missing display and a display that showed nothing, so the caller can use
    // it to fill the container with something else. The overload below differs only in taking a
    // component.
    return m_crossPromotionDisplay &&
           m_crossPromotionDisplay->TryShowCrossPromotionAmbient(containerTransform);
}

bool Ziroduzi::CrossPromotionAccess::TryShowCrossPromotionAmbient(
    Engine::Component* ambientBehaviour) {
    return m_crossPromotionDisplay &&
           m_crossPromotionDisplay->TryShowCrossPromotionAmbient(ambientBehaviour);
}

bool Ziroduzi::CrossPromotionAccess::TryShowCrossPromotionBootInterstitial() {
    // The display's parameter gets an empty value, so the caller learns the outcome only from the
    // returned bool.
    return m_crossPromotionDisplay && m_crossPromotionDisplay->TryShowBootPromotionInterstitial({});
}

// ---- GDPRAccess

bool Ziroduzi::GDPRAccess::HasGivenConsent() const {
    // Without a manager consent counts as not given, so code that needs consent holds back.
    return m_gdprManager && m_gdprManager->HasGivenConsent();
}

bool Ziroduzi::GDPRAccess::HasAnsweredGDPR() const {
    return m_gdprManager && m_gdprManager->HasAnsweredGDPR();
}

bool Ziroduzi::GDPRAccess::DoesGDPRApply() const {
    // False can also mean that there is no manager. Where the difference matters, look at this
    // answer together with HasAnsweredGDPR, and remember that both are false in that case.
    return m_gdprManager && m_gdprManager->DoesGDPRApply();
}

void Ziroduzi::GDPRAccess::SetConsentRecord(
    std::shared_ptr<ZBServer::Requests::GDPRConsentRecord> record) {
    // The caller's share of the record moves to the manager; with no manager the record is
    // released when this method returns.
    if (m_gdprManager) m_gdprManager->SetConsentRecord(std::move(record));
}

// ---- GameCoreAccess

void Ziroduzi::GameCoreAccess::RegisterObject(const void* objectReference) {
    // Only an address is passed, without a type. Unregister with the very same pointer value: with
    // multiple inheritance, a pointer to a base of the object can hold a different address.
    if (m_loadManager) m_loadManager->AddObject(objectReference);
}

void Ziroduzi::GameCoreAccess::UnregisterObject(const void* objectReference) {
    if (m_loadManager) m_loadManager->UnregisterObject(objectReference);
}

int Ziroduzi::GameCoreAccess::ProgressManagerAccess::GetCurrentLevel() const {
    // Zero is the answer when there is no progress manager, so a caller cannot tell it from a
    // level that really is 0. The stage getter below follows the same rule.
    return m_progressManager ? m_progressManager->CurrentLevel() : 0;
}

int Ziroduzi::GameCoreAccess::ProgressManagerAccess::GetCurrentStage() const {
    return m_progressManager ? m_progressManager->CurrentStage() : 0;
}

void Ziroduzi::GameCoreAccess::ProgressManagerAccess::StartStage(int stageNumber) {
    if (m_progressManager) m_progressManager->StartStage(stageNumber);
}

bool Ziroduzi::GameCoreAccess::ProgressManagerAccess::CompleteStage(int levelSize, int score,
                                                                    int stageNumber) {
    // All three arguments are ints, so their order is the only protection against a mix-up: size,
    // score, stage. FailStage takes no size and begins with the score. False also covers a missing
    // manager, in which case nothing was recorded.
    return m_progressManager && m_progressManager->CompleteStage(levelSize, score, stageNumber);
}

void Ziroduzi::GameCoreAccess::ProgressManagerAccess::FailStage(int score, int stageNumber) {
    if (m_progressManager) m_progressManager->FailStage(score, stageNumber);
}

void Ziroduzi::GameCoreAccess::ProgressManagerAccess::OverrideLevel(int level) {
    if (m_progressManager) m_progressManager->OverrideLevel(level);
}

void Ziroduzi::GameCoreAccess::ProgressManagerAccess::OverrideStage(int stage) {
    if (m_progressManager) m_progressManager->OverrideStage(stage);
}

// ---- GameSettingsAccess

std::shared_ptr<ZBGameSettings::GameSettings> Ziroduzi::GameSettingsAccess::GetGameSettings() {
    // The pointer is null when no settings manager was given, so test it before reading a field.
    // Holding the returned pointer keeps that settings object alive.
    return m_gameSettingsManager ? m_gameSettingsManager->GetGameSettings() : nullptr;
}

std::shared_ptr<const Services::CoreSettingsView> Ziroduzi::GameSettingsAccess::GetCoreSettings() {
    // The view is const, so callers can read the core settings through it but not change them. It
    // can be null for the same reason as the game settings.
    return m_gameSettingsManager ? m_gameSettingsManager->GetCoreSettings() : nullptr;
}

// ---- HapticsAccess

void Ziroduzi::HapticsAccess::Trigger(HapticType hapticType) {
    if (auto* haptics = m_hapticsManager.Get()) haptics->Trigger(hapticType);
}

void Ziroduzi::HapticsAccess::TriggerBurst(int hapticBurstAmount, float timeBetweenHapticsBurst,
                                           HapticType hapticType, bool useRealTime) {
    // Without a live haptics manager the burst is skipped as a whole. The amount and the interval
    // are not checked here.
    if (auto* haptics = m_hapticsManager.Get())
        haptics->TriggerBurst(hapticBurstAmount, timeBetweenHapticsBurst, hapticType, useRealTime);
}

bool Ziroduzi::HapticsAccess::GetEnabled() const {
    auto* haptics = m_hapticsManager.Get();
    // Enabled and supported are separate questions with separate answers from the manager, and
    // both are false without one. Ask GetSupported when deciding whether to offer the switch, and
    // this one for its position.
    return haptics && haptics->Enabled();
}

void Ziroduzi::HapticsAccess::SetEnabled(bool enabled) {
    if (auto* haptics = m_hapticsManager.Get()) haptics->SetEnabled(enabled);
}

bool Ziroduzi::HapticsAccess::GetSupported() const {
    auto* haptics = m_hapticsManager.Get();
    return haptics && haptics->Supported();
}

// ---- LocalisationAccess

std::string Ziroduzi::LocalisationAccess::GetLocalisedString(const std::string& key) const {
    // Always gives a string that can be displayed: without a text manager it is the KEY_NOT_FOUND
    // constant. Use FindLocalisedString when the code must know whether a text exists.
    return m_textManager ? m_textManager->Get(key) : ZBLocalisation::TextManager::KEY_NOT_FOUND;
}

std::optional<std::string> Ziroduzi::LocalisationAccess::FindLocalisedString(
    const std::string& key) const {
    // The lookup has two steps that can each come up empty: the text manager may be missing, and
    // it may have no tables. Both end in a null pointer here, so the single test below covers
    // them.
    const ZBLocalisation::LocalisationManager* tables =
        m_textManager ? m_textManager->localisationManager() : nullptr;
    return tables ? tables->FindString(key) : std::nullopt;
}

// ---- LegacyAccess

using Market = Services::IMarketManager;

// The inventory lookups here use the market manager and give null when it is missing. The caller
// must test the pointer before using the item, group or rarity.
Market::InventoryItemPtr Ziroduzi::LegacyAccess::GetInventoryItemWithClientID(
    const std::string& clientID) {
    return m_marketManager ? m_marketManager->GetInventoryItemWithClientID(clientID) : nullptr;
}

void Ziroduzi::LegacyAccess::DoInventoryTransaction(const Market::InventoryItemPtr& invItem,
                                                    int count) {
    // The count goes on as given, with no check of its sign or of the item pointer. Without a
    // manager the inventory is unchanged and the caller gets no notice.
    if (m_marketManager) m_marketManager->DoInventoryTransaction(invItem, count);
}

bool Ziroduzi::LegacyAccess::PlayerOwnsInventoryItem(const Market::InventoryItemPtr& invItem) {
    return m_marketManager && m_marketManager->PlayerOwnsInventoryItem(invItem);
}

std::vector<Market::InventoryItemPtr> Ziroduzi::LegacyAccess::GetInventoryItemsByCategory(
    const std::string& category) {
    // A missing manager gives an empty list, so callers can loop over the result without a
    // separate test. The rarity and shop product lists do the same.
    return m_marketManager ? m_marketManager->GetInventoryItemsByCategory(category)
                           : std::vector<Market::InventoryItemPtr>();
}

Market::InventoryItemPtr Ziroduzi::LegacyAccess::GetInventoryItemWithCode(const std::string& code) {
    return m_marketManager ? m_marketManager->GetInventoryItemWithCode(code) : nullptr;
}

Market::InventoryGroupPtr Ziroduzi::LegacyAccess::GetInventoryItemGroupWithGroupID(
    const std::string& groupID) {
    return m_marketManager ? m_marketManager->GetInventoryItemGroupWithGroupID(groupID) : nullptr;
}

Market::ItemRarityPtr Ziroduzi::LegacyAccess::GetInventoryItemRarietyWithClientID(
    const std::string& clientID) {
    return m_marketManager ? m_marketManager->GetInventoryItemRarietyWithClientID(clientID)
                           : nullptr;
}

Market::ItemRarityPtr Ziroduzi::LegacyAccess::GetInventoryItemRarietyWithID(const std::string& id) {
    return m_marketManager ? m_marketManager->GetInventoryItemRarietyWithID(id) : nullptr;
}

std::vector<Market::InventoryItemPtr> Ziroduzi::LegacyAccess::GetInventoryItemsByRarity(
    const std::string& rarity) {
    return m_marketManager ? m_marketManager->GetInventoryItemsByRarity(rarity)
                           : std::vector<Market::InventoryItemPtr>();
}

std::string Ziroduzi::LegacyAccess::GetInventoryCategoryCode(const std::string& categoryID) {
    return m_marketManager ? m_marketManager->GetInventoryCategoryCode(categoryID) : std::string();
}

std::vector<Market::ProductPtr> Ziroduzi::LegacyAccess::GetAllShopProducts(
    const std::string& category, bool includeInactive) {
    return m_marketManager ? m_marketManager->GetAllShopProducts(category, includeInactive)
                           : std::vector<Market::ProductPtr>();
}

int Ziroduzi::LegacyAccess::GetPlayerInventoryQuantityOfInventoryItem(
    const Market::InventoryItemPtr& item) {
    // Zero means none owned or no manager; PlayerOwnsInventoryItem answers false in the second
    // case, so the two agree.
    return m_marketManager ? m_marketManager->GetPlayerInventoryQuantityOfInventoryItem(item) : 0;
}

// ---- MarketAccess

int Ziroduzi::MarketAccess::GetBalanceForCurrency(const std::string& currencyCode) {
    // Without a manager the balance reads as 0 and CanAffordProduct as false, so the player
    // appears unable to pay instead of getting something for nothing.
    return m_marketManager ? m_marketManager->GetBalanceForCurrency(currencyCode) : 0;
}

bool Ziroduzi::MarketAccess::CanAffordProduct(const Market::ProductPtr& product) {
    return m_marketManager && m_marketManager->CanAffordProduct(product);
}

void Ziroduzi::MarketAccess::DoCurrencyTransaction(const std::string& currencyCode, int amount,
                                                   const std::string& description) {
    // The amount is not checked here for sign or against the balance, so a caller that must not
    // overspend has to ask first.
    if (m_marketManager) m_marketManager->DoCurrencyTransaction(currencyCode, amount, description);
}

bool Ziroduzi::MarketAccess::HasPurchasedProduct(const Market::ProductPtr& product) {
    return m_marketManager && m_marketManager->HasPurchasedProduct(product);
}

Market::ProductPtr Ziroduzi::MarketAccess::GetProductWithClientID(const std::string& clientID) {
    return m_marketManager ? m_marketManager->GetProductWithClientID(clientID) : nullptr;
}

Market::ProductPtr Ziroduzi::MarketAccess::GetProductWithCode(const std::string& code) {
    return m_marketManager ? m_marketManager->GetProductWithCode(code) : nullptr;
}

void Ziroduzi::MarketAccess::BuyProduct(const Market::ProductPtr& product,
                                        Market::PurchaseCallback finishedCallback) {
    // When the manager is missing the purchase does not start and finishedCallback is not called.
    // A screen that blocks input until the callback arrives must therefore deal with this case
    // before calling.
    if (m_marketManager) m_marketManager->BuyProduct(product, std::move(finishedCallback));
}

bool Ziroduzi::MarketAccess::TryToShowSpecialOfferAtLocation(const std::string& location,
                                                             bool allowOverOtherPopups) {
    // The caller decides whether the offer may cover other pop-ups. False means that no offer was
    // shown, including when there is no manager, so the normal flow can go on.
    return m_marketManager &&
           m_marketManager->TryToShowSpecialOfferAtLocation(location, allowOverOtherPopups);
}

// ---- RatingAccess

void Ziroduzi::RatingAccess::TryShowRatingPopUp() {
    // Gives no result, so the caller cannot know whether the prompt appeared and should not wait
    // for it.
    if (m_ratingsManager) m_ratingsManager->TryShowRatingsPopUp();
}

// ---- ServerAccess

std::string Ziroduzi::ServerAccess::AddRequest(std::shared_ptr<ZBServer::Request> request,
                                               const std::string& groupId,
                                               Services::IServer::ErrorCallback errorCallback,
                                               Services::IServer::FinishedCallback finishedCallback,
                                               Services::IServer::CacheCallback cacheCallback,
                                               std::int64_t cacheTimeout, float responseTimeout) {
    // An empty identifier says that nothing was queued. None of the three callbacks runs in that
    // case, so a caller that depends on one of them must test the returned string.
    if (!m_server) return {};
    // The request and the callbacks are moved, so the server receives them without extra copies
    // and they must not be used below this line.
    return m_server->QueueRequest(std::move(request), groupId, std::move(errorCallback),
                                  std::move(finishedCallback), std::move(cacheCallback),
                                  cacheTimeout, responseTimeout);
}

void Ziroduzi::ServerAccess::WriteOutCache() {
    if (m_server) m_server->WriteOutCache(false);
}

bool Ziroduzi::ServerAccess::GetHasAuthPlayer() const {
    // Being signed in is derived from the player ID and not stored as a flag: a server with an
    // empty ID gives false, one with the ID "p1" gives true. It therefore agrees with GetPlayerID,
    // which is empty when there is no server.
    return m_server && !m_server->GetAuthPlayerId().empty();
}

std::string Ziroduzi::ServerAccess::GetPlayerID() const {
    return m_server ? m_server->GetAuthPlayerId() : std::string();
}

std::string Ziroduzi::ServerAccess::GetInstallID() const {
    return m_server ? m_server->GetAuthInstallId() : std::string();
}

std::string Ziroduzi::ServerAccess::GetPlatformID() const {
    // The platform ID is the server's game edition ID under another name.
    return m_server ? m_server->GetAuthGameEditionId() : std::string();
}

bool Ziroduzi::ServerAccess::GetIsLiveEnvironment() const {
    // A missing server counts as not live, so code that is limited to the live environment stays
    // off until a server is there.
    return m_server && m_server->IsCurrentEnvironmentLive();
}

std::string Ziroduzi::ServerAccess::GetClientABGroupIDFromTestID(const std::string& testID) const {
    // Depends on the test system alone and not on the server. An empty result should be handled as
    // no group, since that is what a missing test system gives.
    return m_clientABTestSystem ? m_clientABTestSystem->GetGroupIDFromTestID(testID)
                                : std::string();
}

}  // namespace ZBCore
