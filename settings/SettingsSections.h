#pragma once

#include "server/ServerObjectBase.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The sections of the settings document that tune the services layer. Each is a nested record
// of the document: a key the backend leaves out (or sends as null) keeps the default below, and
// no key is ever sent back. Durations are milliseconds unless the name says otherwise.
namespace ZBGameSettings {

using ZBServer::KeyMapBuilder;
using ZBServer::Requests::ServerObjectBase;
using ZBServer::Requests::ServerRecord;

template <class T>
using OptionalList = std::optional<std::vector<T>>;

// Ad-provider names to try, in order, per ad kind.
class AdPlacementProviderWaterfall
    : public ServerRecord<AdPlacementProviderWaterfall, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<AdPlacementProviderWaterfall>& map);

    OptionalList<std::string> interstitial;
    OptionalList<std::string> playable;
    OptionalList<std::string> reward;
    OptionalList<std::string> banner;
};

// One interstitial location's switch and cooldown.
class InterstitialLocation : public ServerRecord<InterstitialLocation, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<InterstitialLocation>& map);

    std::optional<std::string> location;
    bool canShow = false;
    std::int64_t cooldown = 0;
};

class RewardAdBlockerSettings : public ServerRecord<RewardAdBlockerSettings, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<RewardAdBlockerSettings>& map);

    bool enabled = false;
    std::int64_t duration = 0;
    std::int64_t overtimeToKill = 0;
    std::int64_t retryInterval = 0;
};

// Interstitial pacing and the reward-ad blocker.
class AdSettings : public ServerRecord<AdSettings, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<AdSettings>& map);

    std::int64_t interstitialGlobalCoolDown = 0;
    std::int64_t rewardAdInterstitialCooldown = 0;
    std::int64_t firstTimeInterstitialStartDelay = 0;
    std::int64_t interstitialStartDelay = 0;
    std::int64_t bannerCountUpTime = 0;
    bool regularBannersEnabled = true;
    bool rectangularBannersEnabled = false;
    OptionalList<std::unique_ptr<InterstitialLocation>> interstitialLocationSettings;
    std::unique_ptr<RewardAdBlockerSettings> rewardAdBlockerSettings;
};

// Which named events reach which analytics services.
class AnalyticsSamplingSettings : public ServerRecord<AnalyticsSamplingSettings, ServerObjectBase> {
public:
    // One allow or deny list of events for some providers.
    class List : public ServerRecord<List, ServerObjectBase> {
    public:
        static void AddMappings(KeyMapBuilder<List>& map);

        bool isWhiteList = false;
        OptionalList<std::string> providers;
        OptionalList<std::string> events;
    };

    static void AddMappings(KeyMapBuilder<AnalyticsSamplingSettings>& map);

    // Backend analytics events that are always sent.
    OptionalList<std::string> rovikMandatoryEvents;
    OptionalList<std::unique_ptr<List>> samplingLists;
};

class CrossPromotionSettings : public ServerRecord<CrossPromotionSettings, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<CrossPromotionSettings>& map);

    std::int64_t maxAdDownloadTime = 0;
    std::int64_t ambientImageBackupDisplayTime = 0;  // key "imageBackupDisplayTime"
    std::int64_t videoCacheExpireTime = 0;
};

// Typed-event batch upload.
class FirehoseSettings : public ServerRecord<FirehoseSettings, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<FirehoseSettings>& map);

    bool enabled = false;
    std::int32_t countToSend = 0;
    // Carried by the class but never filled from the document.
    std::optional<std::string> streamName;
    std::optional<std::string> cognitoIdentityPoolID;
    std::optional<std::string> cognitoRegion;
    std::optional<std::string> apiEndPoint;
};

// When the can-play check insists on a connection.
class ForceConnectionSettings : public ServerRecord<ForceConnectionSettings, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<ForceConnectionSettings>& map);

    std::int32_t showAfterXBoots = 0;
    std::int32_t showAfterXSessions = 0;
    std::int32_t showAfterXGames = 0;
    bool enabled = false;
};

// Privacy consent; the document always holds one.
class GDPR : public ServerRecord<GDPR, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<GDPR>& map);

    // Where consent is asked for unless the backend says otherwise.
    static std::vector<std::string> DefaultEuCountries();

    bool enabled = false;
    std::int32_t bootsRequired = 0;
    std::int32_t sessionsRequired = 0;
    bool allowNoConsent = false;
    OptionalList<std::string> euCountries = DefaultEuCountries();
    bool useAltText = false;
    bool nativeRating = false;
    bool useOneTapGDPRPopUp = false;
    std::int32_t showGDPRReminderEveryX = 2;
    bool isReminderLocationTopOfScreen = false;
    bool isReminderLocationMiddleOfScreen = false;
    bool isGDPRReminderAutoClose = false;
    float gdprAutoCloseTimer = 0.0f;
    float interstitialGlobalCoolDownNoConsentMultiplier = 1.0f;
    std::optional<std::string> privacyPolicyLink;
};

// The tracking-permission prompt.
class ZBIDFASettings : public ServerRecord<ZBIDFASettings, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<ZBIDFASettings>& map);

    bool delayGDPRshow = false;
    bool enabled = true;
    bool showOnBoot = true;
    bool softForceAccept = true;
    bool showSoftMessage = true;
    bool useZembraStyleOnSoft = true;
    bool showOnOldOS = true;
};

class RovikSettings : public ServerRecord<RovikSettings, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<RovikSettings>& map);

    std::optional<std::string> productCodeForLocaleIOS;
};

// Store pages and the publisher's page.
class Links : public ServerRecord<Links, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<Links>& map);

    std::optional<std::string> appstoreIOSURL;
    std::optional<std::string> appstoreAndroidURL;
    std::optional<std::string> publishingLink;
    std::optional<std::string> publishingBannerURI;
};

// The loading screen's wait for the first settings.
class LoadGameSettings : public ServerRecord<LoadGameSettings, ServerObjectBase> {
public:
    static constexpr std::int64_t DEFAULT_TIMEOUT_ON_SUBSEQUENT_BOOTS = 1000;

    static void AddMappings(KeyMapBuilder<LoadGameSettings>& map);

    std::int64_t timeoutOnSubsequentBoots = DEFAULT_TIMEOUT_ON_SUBSEQUENT_BOOTS;
};

// The store's offline mutation journal.
class MutationHistorySettings : public ServerRecord<MutationHistorySettings, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<MutationHistorySettings>& map);

    std::int32_t defaultTimeOut = 10;
    std::int32_t defaultPositiveMutationsCount = 10;
};

// One local notification, scheduled that long after the application is paused.
class PushNotificationInfo : public ServerRecord<PushNotificationInfo, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<PushNotificationInfo>& map);

    std::int64_t timeInMilliSeconds = 0;
    std::optional<std::string> title;
    std::optional<std::string> message;
};

class PushNotificationSettings : public ServerRecord<PushNotificationSettings, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<PushNotificationSettings>& map);

    bool registerForNotifications = false;
    std::int32_t bootsRequired = 0;
    std::int32_t sessionsRequired = 0;
    std::int32_t playsRequired = 0;
};

// The rate-the-game prompt; the document always holds one.
class RatingsSettings : public ServerRecord<RatingsSettings, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<RatingsSettings>& map);

    bool native = true;
    bool enabled = false;
    std::int32_t ratingReviewThreshold = 4;
    std::int32_t showAfterXGames = 2;
};

class WebImageSettings : public ServerRecord<WebImageSettings, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<WebImageSettings>& map);

    std::int64_t imageCacheTimeout = 0;
};

// The promotion bid manager.
class XPromoSettings : public ServerRecord<XPromoSettings, ServerObjectBase> {
public:
    static void AddMappings(KeyMapBuilder<XPromoSettings>& map);

    std::string privacyURL;                // empty, never absent
    std::int32_t testingAdsResetTime = 0;  // seconds
    std::int32_t systemMemorySize = 0;
    std::optional<std::string> systemVersion;
    bool interstitialNoFillAllowed = false;
    bool rewardNoFillAllowed = false;
    bool simulationMode = false;
};

}  // namespace ZBGameSettings
