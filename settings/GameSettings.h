#pragma once

#include "core/json/JsonValue.h"
#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"
#include "settings/SettingsSections.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZBGameSettings {

// The remote settings document: one backend record that tunes almost every feature. It is
// replaced as a whole when new settings arrive, never edited. A section the document does not
// carry is absent, and its reader treats it as not configured; only `gdpr` and
// `ratingsSettings` are there from construction. Keys are the fields' own names except where a
// field says otherwise; none is ever uploaded.
class GameSettings
    : public ZBServer::Requests::ServerRecord<GameSettings,
                                              ZBServer::Requests::ServerObjectDocument> {
public:
    // Registered with the backend type registry under this name; the backend sends the
    // document as the helper object "settings", without type and id.
    static constexpr std::string_view OBJECT_TYPE = "game";
    static constexpr std::string_view OBJECT_ID = "settings";
    // A document for another game never replaces the cached one.
    static constexpr std::string_view GAME_SHORT_NAME = "dunmar";

    template <class T>
    using Section = ZBServer::Requests::ServerRecord<T, ZBServer::Requests::ServerObjectBase>;

    // ---- attribution

    class AppsFlyerAttributionSettings : public Section<AppsFlyerAttributionSettings> {
    public:
        static void AddMappings(ZBServer::KeyMapBuilder<AppsFlyerAttributionSettings>& map);

        std::int32_t systemDisableAfterHours = 0;  // hours
        std::int32_t attributionWindow = 0;
        std::optional<std::string> conversionMethod;
        OptionalList<float> conversionTable;
        float averageRVAdRevenue = 0.0f;
        float averageIntAdRevenue = 0.0f;
        bool sendDataToAppsFlyer = false;
    };

    class TenjinAttributionSettings : public Section<TenjinAttributionSettings> {
    public:
        static void AddMappings(ZBServer::KeyMapBuilder<TenjinAttributionSettings>& map);

        std::int32_t attributionWindow = 0;
        std::optional<std::string> conversionMethod;
        OptionalList<float> conversionTable;
        float averageRVAdRevenue = 0.0f;
        float averageIntAdRevenue = 0.0f;
    };

    // ---- the game's own sections

    // Price and video unlock of one police-car upgrade, by its client id.
    class CarUpgradeSettings : public Section<CarUpgradeSettings> {
    public:
        static void AddMappings(ZBServer::KeyMapBuilder<CarUpgradeSettings>& map);

        std::optional<std::string> clientID;
        std::int32_t cost = 0;
        bool isVideoReward = false;
    };

    class CosmeticSettings : public Section<CosmeticSettings> {
    public:
        static void AddMappings(ZBServer::KeyMapBuilder<CosmeticSettings>& map);

        OptionalList<std::string> cosmeticUnlockOrder;  // client ids, in unlock order
        std::int32_t unlockEveryLevel = 3;
        std::int32_t timeBeforeMissOutShown = 1000;
    };

    class PrizeBoxSettings : public Section<PrizeBoxSettings> {
    public:
        static void AddMappings(ZBServer::KeyMapBuilder<PrizeBoxSettings>& map);

        std::int32_t giveKeyEveryX = 0;
        OptionalList<std::int32_t> prizeOrder;
        std::int32_t repeatLastXPrizeOrder = 0;
        OptionalList<std::int32_t> cosmeticUnlockOrder;
        std::optional<std::string> adLocation;
        std::int64_t timeBeforeNoThanksAppears = 0;
        std::int32_t forceCosmeticAfterX = 0;
        bool enabled = false;
        std::int32_t repeatLastCosmeticUnlockOrder = 0;
        float prizeOrderScalar = 1.0f;
    };

    class ProgressRewardSettings : public Section<ProgressRewardSettings> {
    public:
        static void AddMappings(ZBServer::KeyMapBuilder<ProgressRewardSettings>& map);

        std::int32_t progressTowardsRewardDefault = 0;             // percent per level
        OptionalList<std::int32_t> progressTowardsRewardOverride;  // per level index
        std::int64_t fillLerpTime = 0;
        bool isEnabled = false;
        bool useRewardAd = false;
        std::optional<std::string> adLocation;
        std::int64_t timeBeforeNoThanksShown = 0;
        std::int64_t stillLockedContinueTime = 0;
    };

    // The game's tuning: level looping, the chase, earnings, car upgrades and rewards.
    class GameplaySettings : public Section<GameplaySettings> {
    public:
        // Declares the four reward and repeat keys, then the rest through GameplayAddMappings.
        static void AddMappings(ZBServer::KeyMapBuilder<GameplaySettings>& map);
        static void GameplayAddMappings(ZBServer::KeyMapBuilder<GameplaySettings>& map);

        std::int32_t loopXLevels = 1;
        bool skipDrivingGame = true;
        float levelSpeedMutliplier = 1.0f;  // key "levelSpeedMultiplier"
        std::int32_t baseEarnings = 0;
        float earningsModifier = 0.0f;
        bool forceDrivingGameEveryFail = true;
        OptionalList<std::unique_ptr<CarUpgradeSettings>> carUpgradeSettings;
        std::int32_t repeatLastXLevels = 0;
        std::unique_ptr<PrizeBoxSettings> prizeBoxSettings;
        std::unique_ptr<CosmeticSettings> cosmeticSettings;
        std::unique_ptr<ProgressRewardSettings> progressRewardSettings;
    };

    // The level-complete screen's double and triple reward buttons.
    class VideoRewardButtonSettings : public Section<VideoRewardButtonSettings> {
    public:
        static void AddMappings(ZBServer::KeyMapBuilder<VideoRewardButtonSettings>& map);

        std::optional<std::string> adLocationDouble;
        std::optional<std::string> adLocationTriple;
        std::optional<std::string> earningsType;
        std::int32_t ignoreDoubleTargetShowTriple = 0;
        std::int64_t collectButtonDelayTime = 0;
        std::int64_t doubleTripleButtonDelayTime = 0;
        bool resetDoubleIgnoreCount = false;
    };

    // One upgrade's tuning. No key of the document holds one; the upgrade toolkit keeps records
    // of this shape in its own data.
    class UpgradeSettings : public Section<UpgradeSettings> {
    public:
        class Cost : public Section<Cost> {
        public:
            static void AddMappings(ZBServer::KeyMapBuilder<Cost>& map);

            bool exponential = false;
            bool quadratic = false;
            std::int64_t initialValue = 0;
            float increaseValue = 0.0f;
            std::int32_t numberOfUpgradesUnaffordableBeforeFreeOffer = -1;
            std::optional<std::string> videoRewardAdLocation;
            std::int32_t gamesPlayedThisBootBeforeAdsOffered = 0;
            bool adPersistsWhenIgnored = false;
            std::int32_t attemptsWhilstAvailableBeforeUpgradeHint = -1;
            bool forceUpgradeOnHint = true;
            std::int32_t freeUpgradeAfterUpgradingChance = 100;
        };

        class Value : public Section<Value> {
        public:
            static void AddMappings(ZBServer::KeyMapBuilder<Value>& map);

            float initialValue = 0.0f;
            float increaseValue = 0.0f;
            bool exponential = false;
            bool quadratic = false;
        };

        class LevelCapSettings : public Section<LevelCapSettings> {
        public:
            static void AddMappings(ZBServer::KeyMapBuilder<LevelCapSettings>& map);

            bool isCapped = false;
            bool cappedInternal = false;
            std::int32_t maxLevel = 0;
        };

        class DecaySettings : public Section<DecaySettings> {
        public:
            static void AddMappings(ZBServer::KeyMapBuilder<DecaySettings>& map);

            float minValue = 0.0f;
            float maxValue = 0.0f;
            float decay = 0.0f;
            bool enabled = false;
        };

        static void AddMappings(ZBServer::KeyMapBuilder<UpgradeSettings>& map);

        std::optional<std::string> costFormat;
        std::optional<std::string> benefitFormat;
        std::optional<std::string> upgradeName;
        std::unique_ptr<Cost> cost;
        std::unique_ptr<Value> value;
        std::unique_ptr<LevelCapSettings> levelCapSettings;
        std::unique_ptr<DecaySettings> decaySettings;
        std::int64_t minTimeAway = 0;
        std::int64_t maxTimeAway = 0;
        bool freeUpgradeAfterUpgrading = false;
        std::int32_t order = -1;
    };

    // ---- the document

    GameSettings();

    // The document keys, the services layer's keys, then the project's (ProjectAddMappings).
    static void AddMappings(ZBServer::KeyMapBuilder<GameSettings>& map);
    static void ProjectAddMappings(ZBServer::KeyMapBuilder<GameSettings>& map);

    // Never newer when it belongs to another game (or names none); otherwise the document rule.
    bool IsNewer(const ZBServer::Requests::ServerObjectBase* cacheData) const override;

    // A whole document from its table in the served form, stamped with the type and id the
    // backend client gives the settings it receives. Keys it lacks keep their defaults.
    static std::shared_ptr<GameSettings> FromServedDocument(JsonTable document);

    AdSettings* GetAdSettings() const { return adSettings.get(); }
    // 0 when the document has no ad section (callers test the section first).
    std::int64_t GetInterstitialGlobalCoolDown() const;

    std::unique_ptr<GameplaySettings> gameplaySettings;
    std::unique_ptr<VideoRewardButtonSettings> levelCompleteVideoRewardButton;
    std::optional<std::string> gameID;
    std::optional<std::string> abGroup = std::string("default");
    std::unique_ptr<AdPlacementProviderWaterfall> adPlacementProviderWaterfall;
    std::unique_ptr<AdSettings> adSettings;
    std::unique_ptr<AnalyticsSamplingSettings> analitycsSamplingSettings;  // "analyticsSampling"
    std::unique_ptr<CrossPromotionSettings>
        crossPromotionSettings;  // key "crossPromotionGlobalSettings"
    std::unique_ptr<FirehoseSettings> firehoseSettings;
    std::unique_ptr<ForceConnectionSettings> forceConnectionSettings;
    std::unique_ptr<GDPR> gdpr;
    std::unique_ptr<ZBIDFASettings> idfaSettings;
    std::unique_ptr<RovikSettings> rovikSettings;
    std::unique_ptr<Links> links;
    std::unique_ptr<MutationHistorySettings> mutationHistorySettings;
    OptionalList<std::unique_ptr<PushNotificationInfo>> pushNotificationInfos;
    std::unique_ptr<PushNotificationSettings> pushNotificationSettings;
    std::unique_ptr<RatingsSettings> ratingsSettings;
    std::unique_ptr<WebImageSettings> webImageSettings;
    std::unique_ptr<TenjinAttributionSettings> tenjinAttributionSettings;
    std::unique_ptr<AppsFlyerAttributionSettings> appsFlyerAttributionSettings;
    std::unique_ptr<XPromoSettings> xPromoSettings;
    std::unique_ptr<LoadGameSettings> loadGameSettings;
};

// Plain accessors of a present document or section.
struct GameSettingsExtensions {
    static ForceConnectionSettings* GetForceConnectionSettings(const GameSettings& document) {
        return document.forceConnectionSettings.get();
    }
    static AdPlacementProviderWaterfall* GetAdPlacementProviderWaterfallSettings(
        const GameSettings& document) {
        return document.adPlacementProviderWaterfall.get();
    }
};

struct RatingExtension {
    static bool GetRatingEnabled(const RatingsSettings& ratingsSettings) {
        return ratingsSettings.enabled;
    }
};

}  // namespace ZBGameSettings
