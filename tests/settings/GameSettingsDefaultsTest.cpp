// The settings document's keys and defaults: what a reader gets for every key the backend leaves
// out, and which sections a fresh document holds.

#include "tests/settings/SettingsTestSupport.h"

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>
#include <vector>

namespace SettingsTest {
namespace {

// Every section the backend could send, each with no keys of its own (lists with one empty
// element), so every key below reads its default.
constexpr const char* SPARSE_DOCUMENT = R"({
    "adPlacementProviderWaterfall": {},
    "adSettings": {"interstitialLocationSettings": [{}], "rewardAdBlockerSettings": {}},
    "analyticsSampling": {"samplingLists": [{}]},
    "crossPromotionGlobalSettings": {},
    "firehoseSettings": {},
    "forceConnectionSettings": {},
    "gdpr": {},
    "idfaSettings": {},
    "rovikSettings": {},
    "links": {},
    "mutationHistorySettings": {},
    "pushNotificationInfos": [{}],
    "pushNotificationSettings": {},
    "ratingsSettings": {},
    "webImageSettings": {},
    "tenjinAttributionSettings": {},
    "appsFlyerAttributionSettings": {},
    "xPromoSettings": {},
    "loadGameSettings": {},
    "gameplaySettings": {"carUpgradeSettings": [{}], "prizeBoxSettings": {},
                         "cosmeticSettings": {}, "progressRewardSettings": {}},
    "levelCompleteVideoRewardButton": {}
})";

// The upgrade record is not part of the document; its parts, without keys.
constexpr const char* SPARSE_UPGRADE =
    R"({"cost": {}, "value": {}, "levelCapSettings": {}, "decaySettings": {}})";
// First path segment of the rows that belong to the upgrade record. At() strips it and searches
// m_upgrade instead of m_document, so the text must match the path column of those rows exactly.
constexpr std::string_view UPGRADE = "UpgradeSettings";

// The one-letter helpers keep the table narrow, and their parameter types fix which number type
// the value is built from: I(0) passes a 32-bit zero and L(0) a 64-bit one, though both rows write
// the same literal. Pick the helper that matches the field's type.
JsonValue I(std::int32_t value) {
    return JsonValue(value);
}
JsonValue L(std::int64_t value) {
    return JsonValue(value);
}
JsonValue F(float value) {
    return JsonValue(value);
}
JsonValue B(bool value) {
    return JsonValue(value);
}
JsonValue S(const char* text) {
    return JsonValue(text);
}
// A default-constructed value, expected where a field has no default of its own. The key must
// still be present in the written-back table: a row with NONE fails if the key is missing
// altogether. This differs from SECTION below, which expects no particular value.
const JsonValue NONE;
// A nested section or list of sections: its keys have rows of their own.
const std::optional<JsonValue> SECTION;

// Built from the same function the settings class exposes, so the gdpr row follows the list when a
// country is added or removed. The length of the list is pinned separately, in the fresh-document
// test.
JsonValue EuCountries() {
    JsonList list;
    for (const std::string& code : ZBGameSettings::GDPR::DefaultEuCountries())
        list.Add(JsonValue(code));
    return JsonValue(std::move(list));
}

// One row per key. The same rows serve two tests: one looks each key up and compares its value,
// the other collects them by path to check that the table is complete.
struct DefaultCase {
    std::string path;  // where the key lives: "" the document, "a/b/0" nested, "UpgradeSettings"
    std::string key;
    // An engaged optional is compared for equality, and that includes one holding NONE. An empty
    // optional, written SECTION, only asks that the value be a table or a list.
    std::optional<JsonValue> expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter. The gdpr
// row for enabled prints as "gdpr/enabled", while a key of the document itself prints without a
// leading slash.
void PrintTo(const DefaultCase& c, std::ostream* os) {
    *os << (c.path.empty() ? "" : c.path + "/") << c.key;
}

// In declaration order per class.
const std::vector<DefaultCase>& Cases() {
    // Built on the first call and handed out by reference afterwards, so the parameter generator
    // and the completeness test work from the same rows.
    static const std::vector<DefaultCase> CASES = {
        // The document: its record keys (stamped as the backend client stamps the settings) and
        // its own.
        {"", "object_id", S("settings")},
        {"", "object_type", S("game")},
        {"", "deleted_on", L(0)},
        {"", "created_on", L(0)},
        {"", "updated_on", L(0)},
        {"", "gameID", NONE},
        {"", "abGroup", S("default")},
        {"", "adPlacementProviderWaterfall", SECTION},
        {"", "adSettings", SECTION},
        {"", "analyticsSampling", SECTION},
        {"", "crossPromotionGlobalSettings", SECTION},
        {"", "firehoseSettings", SECTION},
        {"", "forceConnectionSettings", SECTION},
        {"", "gdpr", SECTION},
        {"", "idfaSettings", SECTION},
        {"", "rovikSettings", SECTION},
        {"", "links", SECTION},
        {"", "mutationHistorySettings", SECTION},
        {"", "pushNotificationInfos", SECTION},
        {"", "pushNotificationSettings", SECTION},
        {"", "ratingsSettings", SECTION},
        {"", "webImageSettings", SECTION},
        {"", "tenjinAttributionSettings", SECTION},
        {"", "appsFlyerAttributionSettings", SECTION},
        {"", "xPromoSettings", SECTION},
        {"", "loadGameSettings", SECTION},
        {"", "gameplaySettings", SECTION},
        {"", "levelCompleteVideoRewardButton", SECTION},

        {"adPlacementProviderWaterfall", "interstitial", NONE},
        {"adPlacementProviderWaterfall", "playable", NONE},
        {"adPlacementProviderWaterfall", "reward", NONE},
        {"adPlacementProviderWaterfall", "banner", NONE},

        {"adSettings", "interstitialGlobalCoolDown", L(0)},
        {"adSettings", "rewardAdInterstitialCooldown", L(0)},
        {"adSettings", "firstTimeInterstitialStartDelay", L(0)},
        {"adSettings", "interstitialStartDelay", L(0)},
        {"adSettings", "bannerCountUpTime", L(0)},
        {"adSettings", "regularBannersEnabled", B(true)},
        {"adSettings", "rectangularBannersEnabled", B(false)},
        {"adSettings", "interstitialLocationSettings", SECTION},
        {"adSettings", "rewardAdBlockerSettings", SECTION},
        {"adSettings/interstitialLocationSettings/0", "location", NONE},
        {"adSettings/interstitialLocationSettings/0", "canShow", B(false)},
        {"adSettings/interstitialLocationSettings/0", "cooldown", L(0)},
        {"adSettings/rewardAdBlockerSettings", "enabled", B(false)},
        {"adSettings/rewardAdBlockerSettings", "duration", L(0)},
        {"adSettings/rewardAdBlockerSettings", "overtimeToKill", L(0)},
        {"adSettings/rewardAdBlockerSettings", "retryInterval", L(0)},

        {"analyticsSampling", "rovikMandatoryEvents", NONE},
        {"analyticsSampling", "samplingLists", SECTION},
        {"analyticsSampling/samplingLists/0", "isWhiteList", B(false)},
        {"analyticsSampling/samplingLists/0", "providers", NONE},
        {"analyticsSampling/samplingLists/0", "events", NONE},

        {"crossPromotionGlobalSettings", "maxAdDownloadTime", L(0)},
        {"crossPromotionGlobalSettings", "imageBackupDisplayTime", L(0)},
        {"crossPromotionGlobalSettings", "videoCacheExpireTime", L(0)},

        {"firehoseSettings", "enabled", B(false)},
        {"firehoseSettings", "countToSend", I(0)},
        {"firehoseSettings", "apiEndPoint", NONE},

        {"forceConnectionSettings", "showAfterXBoots", I(0)},
        {"forceConnectionSettings", "showAfterXSessions", I(0)},
        {"forceConnectionSettings", "showAfterXGames", I(0)},
        {"forceConnectionSettings", "enabled", B(false)},

        {"gdpr", "enabled", B(false)},
        {"gdpr", "bootsRequired", I(0)},
        {"gdpr", "sessionsRequired", I(0)},
        {"gdpr", "allowNoConsent", B(false)},
        {"gdpr", "euCountries", EuCountries()},
        {"gdpr", "useAltText", B(false)},
        {"gdpr", "nativeRating", B(false)},
        {"gdpr", "useOneTapGDPRPopUp", B(false)},
        {"gdpr", "showGDPRReminderEveryX", I(2)},
        {"gdpr", "isReminderLocationTopOfScreen", B(false)},
        {"gdpr", "isReminderLocationMiddleOfScreen", B(false)},
        {"gdpr", "isGDPRReminderAutoClose", B(false)},
        {"gdpr", "gdprAutoCloseTimer", F(0.0f)},
        {"gdpr", "interstitialGlobalCoolDownNoConsentMultiplier", F(1.0f)},
        {"gdpr", "privacyPolicyLink", NONE},

        {"idfaSettings", "delayGDPRshow", B(false)},
        {"idfaSettings", "enabled", B(true)},
        {"idfaSettings", "showOnBoot", B(true)},
        {"idfaSettings", "softForceAccept", B(true)},
        {"idfaSettings", "showSoftMessage", B(true)},
        {"idfaSettings", "useZembraStyleOnSoft", B(true)},
        {"idfaSettings", "showOnOldOS", B(true)},

        {"rovikSettings", "productCodeForLocaleIOS", NONE},

        {"links", "appstoreIOSURL", NONE},
        {"links", "appstoreAndroidURL", NONE},
        {"links", "publishingLink", NONE},
        {"links", "publishingBannerURI", NONE},

        {"loadGameSettings", "timeoutOnSubsequentBoots", L(1000)},

        {"mutationHistorySettings", "defaultTimeOut", I(10)},
        {"mutationHistorySettings", "defaultPositiveMutationsCount", I(10)},

        {"pushNotificationInfos/0", "timeInMilliSeconds", L(0)},
        {"pushNotificationInfos/0", "title", NONE},
        {"pushNotificationInfos/0", "message", NONE},

        {"pushNotificationSettings", "registerForNotifications", B(false)},
        {"pushNotificationSettings", "bootsRequired", I(0)},
        {"pushNotificationSettings", "sessionsRequired", I(0)},
        {"pushNotificationSettings", "playsRequired", I(0)},

        {"ratingsSettings", "enabled", B(false)},
        {"ratingsSettings", "native", B(true)},
        {"ratingsSettings", "ratingReviewThreshold", I(4)},
        {"ratingsSettings", "showAfterXGames", I(2)},

        {"webImageSettings", "imageCacheTimeout", L(0)},

        {"tenjinAttributionSettings", "attributionWindow", I(0)},
        {"tenjinAttributionSettings", "conversionMethod", NONE},
        {"tenjinAttributionSettings", "conversionTable", NONE},
        {"tenjinAttributionSettings", "averageRVAdRevenue", F(0.0f)},
        {"tenjinAttributionSettings", "averageIntAdRevenue", F(0.0f)},

        {"appsFlyerAttributionSettings", "systemDisableAfterHours", I(0)},
        {"appsFlyerAttributionSettings", "attributionWindow", I(0)},
        {"appsFlyerAttributionSettings", "conversionMethod", NONE},
        {"appsFlyerAttributionSettings", "conversionTable", NONE},
        {"appsFlyerAttributionSettings", "averageRVAdRevenue", F(0.0f)},
        {"appsFlyerAttributionSettings", "averageIntAdRevenue", F(0.0f)},
        {"appsFlyerAttributionSettings", "sendDataToAppsFlyer", B(false)},

        {"xPromoSettings", "privacyURL", S("")},
        {"xPromoSettings", "testingAdsResetTime", I(0)},
        {"xPromoSettings", "systemMemorySize", I(0)},
        {"xPromoSettings", "systemVersion", NONE},
        {"xPromoSettings", "interstitialNoFillAllowed", B(false)},
        {"xPromoSettings", "rewardNoFillAllowed", B(false)},
        {"xPromoSettings", "simulationMode", B(false)},

        {"gameplaySettings", "repeatLastXLevels", I(0)},
        {"gameplaySettings", "prizeBoxSettings", SECTION},
        {"gameplaySettings", "cosmeticSettings", SECTION},
        {"gameplaySettings", "progressRewardSettings", SECTION},
        {"gameplaySettings", "loopXLevels", I(1)},
        {"gameplaySettings", "skipDrivingGame", B(true)},
        {"gameplaySettings", "levelSpeedMultiplier", F(1.0f)},
        {"gameplaySettings", "baseEarnings", I(0)},
        {"gameplaySettings", "earningsModifier", F(0.0f)},
        {"gameplaySettings", "forceDrivingGameEveryFail", B(true)},
        {"gameplaySettings", "carUpgradeSettings", SECTION},

        {"gameplaySettings/carUpgradeSettings/0", "clientID", NONE},
        {"gameplaySettings/carUpgradeSettings/0", "cost", I(0)},
        {"gameplaySettings/carUpgradeSettings/0", "isVideoReward", B(false)},

        {"gameplaySettings/prizeBoxSettings", "giveKeyEveryX", I(0)},
        {"gameplaySettings/prizeBoxSettings", "prizeOrder", NONE},
        {"gameplaySettings/prizeBoxSettings", "cosmeticUnlockOrder", NONE},
        {"gameplaySettings/prizeBoxSettings", "adLocation", NONE},
        {"gameplaySettings/prizeBoxSettings", "timeBeforeNoThanksAppears", L(0)},
        {"gameplaySettings/prizeBoxSettings", "forceCosmeticAfterX", I(0)},
        {"gameplaySettings/prizeBoxSettings", "repeatLastXPrizeOrder", I(0)},
        {"gameplaySettings/prizeBoxSettings", "enabled", B(false)},
        {"gameplaySettings/prizeBoxSettings", "repeatLastCosmeticUnlockOrder", I(0)},
        {"gameplaySettings/prizeBoxSettings", "prizeOrderScalar", F(1.0f)},

        {"gameplaySettings/cosmeticSettings", "cosmeticUnlockOrder", NONE},
        {"gameplaySettings/cosmeticSettings", "unlockEveryLevel", I(3)},
        {"gameplaySettings/cosmeticSettings", "timeBeforeMissOutShown", I(1000)},

        {"gameplaySettings/progressRewardSettings", "progressTowardsRewardDefault", I(0)},
        {"gameplaySettings/progressRewardSettings", "progressTowardsRewardOverride", NONE},
        {"gameplaySettings/progressRewardSettings", "fillLerpTime", L(0)},
        {"gameplaySettings/progressRewardSettings", "isEnabled", B(false)},
        {"gameplaySettings/progressRewardSettings", "useRewardAd", B(false)},
        {"gameplaySettings/progressRewardSettings", "adLocation", NONE},
        {"gameplaySettings/progressRewardSettings", "timeBeforeNoThanksShown", L(0)},
        {"gameplaySettings/progressRewardSettings", "stillLockedContinueTime", L(0)},

        {"levelCompleteVideoRewardButton", "adLocationDouble", NONE},
        {"levelCompleteVideoRewardButton", "adLocationTriple", NONE},
        {"levelCompleteVideoRewardButton", "earningsType", NONE},
        {"levelCompleteVideoRewardButton", "ignoreDoubleTargetShowTriple", I(0)},
        {"levelCompleteVideoRewardButton", "collectButtonDelayTime", L(0)},
        {"levelCompleteVideoRewardButton", "doubleTripleButtonDelayTime", L(0)},
        {"levelCompleteVideoRewardButton", "resetDoubleIgnoreCount", B(false)},

        {"UpgradeSettings", "costFormat", NONE},
        {"UpgradeSettings", "benefitFormat", NONE},
        {"UpgradeSettings", "upgradeName", NONE},
        {"UpgradeSettings", "cost", SECTION},
        {"UpgradeSettings", "value", SECTION},
        {"UpgradeSettings", "levelCapSettings", SECTION},
        {"UpgradeSettings", "decaySettings", SECTION},
        {"UpgradeSettings", "minTimeAway", L(0)},
        {"UpgradeSettings", "maxTimeAway", L(0)},
        {"UpgradeSettings", "freeUpgradeAfterUpgrading", B(false)},
        {"UpgradeSettings", "order", I(-1)},
        {"UpgradeSettings/cost", "exponential", B(false)},
        {"UpgradeSettings/cost", "quadratic", B(false)},
        {"UpgradeSettings/cost", "initialValue", L(0)},
        {"UpgradeSettings/cost", "increaseValue", F(0.0f)},
        {"UpgradeSettings/cost", "numberOfUpgradesUnaffordableBeforeFreeOffer", I(-1)},
        {"UpgradeSettings/cost", "videoRewardAdLocation", NONE},
        {"UpgradeSettings/cost", "gamesPlayedThisBootBeforeAdsOffered", I(0)},
        {"UpgradeSettings/cost", "adPersistsWhenIgnored", B(false)},
        {"UpgradeSettings/cost", "attemptsWhilstAvailableBeforeUpgradeHint", I(-1)},
        {"UpgradeSettings/cost", "forceUpgradeOnHint", B(true)},
        {"UpgradeSettings/cost", "freeUpgradeAfterUpgradingChance", I(100)},
        {"UpgradeSettings/value", "initialValue", F(0.0f)},
        {"UpgradeSettings/value", "increaseValue", F(0.0f)},
        {"UpgradeSettings/value", "exponential", B(false)},
        {"UpgradeSettings/value", "quadratic", B(false)},
        {"UpgradeSettings/levelCapSettings", "isCapped", B(false)},
        {"UpgradeSettings/levelCapSettings", "cappedInternal", B(false)},
        {"UpgradeSettings/levelCapSettings", "maxLevel", I(0)},
        {"UpgradeSettings/decaySettings", "minValue", F(0.0f)},
        {"UpgradeSettings/decaySettings", "maxValue", F(0.0f)},
        {"UpgradeSettings/decaySettings", "decay", F(0.0f)},
        {"UpgradeSettings/decaySettings", "enabled", B(false)},
    };
    return CASES;
}

// Holds the sparse document and the sparse upgrade record after a round trip: parsed from JSON,
// then written back to tables. Checking the written tables covers fields of different types with
// one generic lookup, and shows which keys a class declares, including those that were never sent.
class GameSettingsDefaultsTest : public SettingsFixture {
protected:
    void SetUp() override {
        // The override replaces the base version, so without this call the base fixture's own
        // preparation would be skipped. It goes first because the lines below already parse
        // settings.
        SettingsFixture::SetUp();
        // Parsing fills the omitted keys with their defaults and GenerateHashTable writes them out
        // again, so a key missing from the sparse JSON can still be found in m_document.
        m_document = Served(SPARSE_DOCUMENT)->GenerateHashTable();
        GameSettings::UpgradeSettings upgrade;
        // The upgrade record has no place in the settings document, so it is parsed directly
        // instead of through Served. Its four parts are sent as empty tables so that they exist
        // and their keys can be looked up.
        upgrade.ParseResponse(DecodeTable(SPARSE_UPGRADE), true);
        m_upgrade = upgrade.GenerateHashTable();
    }

    // The written-back table at a path; null when the path leads nowhere.
    const JsonTable* At(std::string_view path) const {
        // Starting point for the walk. The pointers returned lead into the fixture's own tables,
        // so they are good only while the fixture lives and its tables stay unchanged.
        const JsonTable* table = &m_document;
        // substr clamps its count to the length of the path, so a short path such as "gdpr" or ""
        // simply compares unequal here.
        if (path.substr(0, UPGRADE.size()) == UPGRADE) {
            table = &m_upgrade;
            // Drops the prefix and the slash after it: "UpgradeSettings/cost" becomes "cost". The
            // bare "UpgradeSettings" has 15 characters and no slash, so removing 16 would run past
            // its end, which is undefined for a string_view; min limits it to 15 and leaves an
            // empty path.
            path.remove_prefix(std::min(path.size(), UPGRADE.size() + 1));
        }
        // Null means that no step has been taken yet and the walk still stands at the root table.
        // Once the first step succeeds it points at the value reached so far.
        const JsonValue* node = nullptr;
        // Takes one segment per turn. For "adSettings/interstitialLocationSettings/0" the first
        // turn finds adSettings in the root, the second finds the list inside it, and the third
        // sees that the node is a list and reads "0" as an index.
        while (!path.empty()) {
            const std::size_t slash = path.find('/');
            const std::string_view step = path.substr(0, slash);
            // On the last segment find gives npos, so the whole rest is removed and the loop ends.
            // Otherwise the segment goes together with its slash; adding 1 to npos would wrap to
            // zero and the loop would never finish.
            path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
            if (node && node->IsList()) {
                const JsonList& list = *node->AsList();
                // The step below a list must be a number, as stoul throws on text without leading
                // digits. It takes a std::string, hence the copy of the view.
                const std::size_t index = std::stoul(std::string(step));
                // Checked before indexing, so a row pointing beyond the list gives the null that
                // the tests report as a missing section.
                if (index >= list.Size()) return nullptr;
                node = &list[index];
            } else {
                // The first step searches the root, later ones the node just reached. A node that
                // yields no table ends the walk with null instead of being dereferenced.
                const JsonTable* from = node ? node->AsTable() : table;
                node = from ? from->Find(step) : nullptr;
            }
            if (!node) return nullptr;
        }
        // An empty path skips the loop and leaves node null, so the root itself is returned. That
        // is how the rows with path "" and those with the bare "UpgradeSettings" reach their keys.
        return node ? node->AsTable() : table;
    }

    JsonTable m_document;
    JsonTable m_upgrade;
};

// Adds the row parameter to the fixture in a class of its own, so the tests below can use the
// plain fixture with TEST_F while this one runs once per row.
class DefaultOfKey : public GameSettingsDefaultsTest,
                     public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultOfKey, AKeyTheBackendLeavesOutReadsItsDefault) {
    const DefaultCase& c = GetParam();
    const JsonTable* table = At(c.path);
    // Separates a wrong path from a wrong key: this failure names the path, the one after it says
    // that the section exists but does not write the key.
    ASSERT_NE(table, nullptr) << "no section at " << c.path;
    const JsonValue* value = table->Find(c.key);
    // Needed for NONE rows as well. A key that is written with an empty value gives a non-null
    // pointer, whereas an undeclared one gives null.
    ASSERT_NE(value, nullptr) << "key not declared";
    if (c.expected) {
        EXPECT_EQ(*value, *c.expected);
    } else {
        // A section the document carries, with its own rows.
        EXPECT_TRUE(value->IsTable() || value->IsList()) << *value;
    }
}

// No name generator is passed, so the tests are numbered by row position, and inserting a row
// renumbers those after it. The printed parameter identifies the key more reliably than the number
// does.
INSTANTIATE_TEST_SUITE_P(EveryKey, DefaultOfKey, ::testing::ValuesIn(Cases()));

// Guards the table itself, in both directions: a key added to a class without a row, or a row
// whose key was removed, makes the two sets differ. The paths visited are those the rows name, so
// a new nested section needs rows under its own path besides its SECTION row in the parent.
TEST_F(GameSettingsDefaultsTest, EveryDeclaredKeyHasARowAndNoRowIsUndeclared) {
    // Grouped by path so that each section is fetched once and compared as a whole. Sets ignore
    // order, so the rows need not follow the order in which a table iterates.
    std::map<std::string, std::set<std::string>> rows;
    for (const DefaultCase& c : Cases())
        rows[c.path].insert(c.key);
    for (const auto& [path, keys] : rows) {
        const JsonTable* table = At(path);
        // Ends the test at the first path that leads nowhere, since the loop below dereferences
        // the table.
        ASSERT_NE(table, nullptr) << path;
        std::set<std::string> declared;
        for (const auto& [key, value] : *table)
            declared.insert(std::string(key));
        // Comparing whole sets makes the failure print both, so the extra or missing key can be
        // read off directly.
        EXPECT_EQ(declared, keys) << "at \"" << path << "\"";
    }
}

// Looks at a default-constructed object, with no parsing involved. The defaults checked here
// therefore come from construction, while the table above checks them after a parse and a write.
TEST_F(GameSettingsDefaultsTest, AFreshDocumentHoldsOnlyConsentAndRatings) {
    const GameSettings fresh;
    EXPECT_EQ(fresh.abGroup, "default");
    EXPECT_EQ(fresh.gameID, std::nullopt);
    ASSERT_NE(fresh.gdpr, nullptr);
    EXPECT_EQ(fresh.gdpr->euCountries, ZBGameSettings::GDPR::DefaultEuCountries());
    // The comparison above has the same function on both sides and would pass whatever the list
    // held. The fixed count is what notices an accidental change in its length.
    EXPECT_EQ(fresh.gdpr->euCountries->size(), 29u);
    EXPECT_EQ(fresh.gdpr->showGDPRReminderEveryX, 2);
    EXPECT_EQ(fresh.gdpr->interstitialGlobalCoolDownNoConsentMultiplier, 1.0f);
    ASSERT_NE(fresh.ratingsSettings, nullptr);
    EXPECT_TRUE(fresh.ratingsSettings->native);
    EXPECT_FALSE(fresh.ratingsSettings->enabled);
    EXPECT_EQ(fresh.ratingsSettings->ratingReviewThreshold, 4);
    EXPECT_EQ(fresh.ratingsSettings->showAfterXGames, 2);

    // Each entry is true when its section is absent. Together with gdpr and ratingsSettings, the
    // 19 entries account for the 21 section rows of the document, so a new section belongs here
    // too unless a fresh document is meant to hold it.
    const std::vector<bool> absent = {
        !fresh.gameplaySettings,
        !fresh.levelCompleteVideoRewardButton,
        !fresh.adPlacementProviderWaterfall,
        !fresh.adSettings,
        !fresh.analitycsSamplingSettings,
        !fresh.crossPromotionSettings,
        !fresh.firehoseSettings,
        !fresh.forceConnectionSettings,
        !fresh.idfaSettings,
        !fresh.rovikSettings,
        !fresh.links,
        !fresh.mutationHistorySettings,
        !fresh.pushNotificationInfos,
        !fresh.pushNotificationSettings,
        !fresh.webImageSettings,
        !fresh.tenjinAttributionSettings,
        !fresh.appsFlyerAttributionSettings,
        !fresh.xPromoSettings,
        !fresh.loadGameSettings,
    };
    // The expected vector takes its length from the list, so adding an entry needs no count to be
    // updated. A false in the printed vector gives the position of the section that was
    // unexpectedly present.
    EXPECT_EQ(absent, std::vector<bool>(absent.size(), true));
    // The accessors must cope with a missing ad section: one passes the null on, the other answers
    // 0 instead of reading through it.
    EXPECT_EQ(fresh.GetAdSettings(), nullptr);
    EXPECT_EQ(fresh.GetInterstitialGlobalCoolDown(), 0);
}

// A document replaces the held one as a whole: sections it lacks are absent, whatever the
// built-in document had.
TEST_F(GameSettingsDefaultsTest, ASectionTheDocumentLacksStaysAbsent) {
    auto settings = Served(R"({"gameID": "dunmar", "gameplaySettings": {"baseEarnings": 50}})");
    ASSERT_NE(settings->gameplaySettings, nullptr);
    const GameSettings::GameplaySettings& gameplay = *settings->gameplaySettings;
    // The only gameplay key that was sent. The checks after it show that the other keys take their
    // defaults one by one, for example loopXLevels reading 1, rather than the section being taken
    // all or nothing.
    EXPECT_EQ(gameplay.baseEarnings, 50);
    EXPECT_EQ(gameplay.loopXLevels, 1);
    EXPECT_TRUE(gameplay.skipDrivingGame);
    EXPECT_EQ(gameplay.levelSpeedMutliplier, 1.0f);
    EXPECT_TRUE(gameplay.forceDrivingGameEveryFail);
    EXPECT_EQ(gameplay.repeatLastXLevels, 0);
    // Nested sections follow the rule of the outer ones: not sent means null. The sparse document
    // differs in sending them as empty tables, which is enough to create them.
    EXPECT_EQ(gameplay.prizeBoxSettings, nullptr);
    EXPECT_EQ(gameplay.cosmeticSettings, nullptr);
    EXPECT_EQ(gameplay.progressRewardSettings, nullptr);
    EXPECT_EQ(gameplay.carUpgradeSettings, std::nullopt);
    EXPECT_EQ(settings->levelCompleteVideoRewardButton, nullptr);
    EXPECT_EQ(settings->adSettings, nullptr);
    EXPECT_EQ(settings->loadGameSettings, nullptr);
    // The two sections of a fresh document are still there.
    EXPECT_NE(settings->gdpr, nullptr);
    EXPECT_NE(settings->ratingsSettings, nullptr);
}

// Covers values that are present but unusable: an empty list, nulls for several field types, a
// number where a bool belongs, and a null in place of a whole section.
TEST_F(GameSettingsDefaultsTest, EmptyOrNullValuesKeepTheDefault) {
    auto settings = Served(R"({"gdpr": {"euCountries": [], "showGDPRReminderEveryX": null},
                              "xPromoSettings": {"privacyURL": null},
                              "loadGameSettings": {"timeoutOnSubsequentBoots": null},
                              "adSettings": {"regularBannersEnabled": 1},
                              "gameplaySettings": null})");
    // An empty list does not mean "no countries": the default list stays in force.
    EXPECT_EQ(settings->gdpr->euCountries, ZBGameSettings::GDPR::DefaultEuCountries());
    EXPECT_EQ(settings->gdpr->showGDPRReminderEveryX, 2);
    EXPECT_EQ(settings->xPromoSettings->privacyURL, "");
    // The section was created although its only key is null, so it can be read here, and the field
    // keeps 1000 rather than falling to 0.
    EXPECT_EQ(settings->loadGameSettings->timeoutOnSubsequentBoots, 1000);
    // A number is no bool: the default stands.
    EXPECT_TRUE(settings->adSettings->regularBannersEnabled);
    // Null for a whole section counts as not sent, so the pointer stays null. An empty table would
    // have created the section with its defaults.
    EXPECT_EQ(settings->gameplaySettings, nullptr);
}

}  // namespace
}  // namespace SettingsTest
