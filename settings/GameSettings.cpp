/*
 * Binds the keys of the remote settings document and its nested sections to C++ members, and
 * builds, compares and reads such a document. A nested section takes two parts: one mapping in its
 * parent, and an AddMappings of its own for its keys. The key strings are the contract with the
 * backend; the compiler checks the member pointers but not the strings, so a mistyped key still
 * builds and leaves its field at the default. Those defaults are the member initializers in the
 * header, so a new setting needs both a sensible initializer and a mapping here.
 */
#include "settings/GameSettings.h"

namespace ZBGameSettings {

using ZBServer::KeyMapBuilder;

// These two exist before any parsing, so a document without their keys still offers their default
// values; the other section pointers start out null.
GameSettings::GameSettings()
    : gdpr(std::make_unique<GDPR>()), ratingsSettings(std::make_unique<RatingsSettings>()) {}

void GameSettings::AddMappings(KeyMapBuilder<GameSettings>& map) {
    // This function hides the base one of the same name, so without this call the base document's
    // keys would not be bound.
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("gameID", &GameSettings::gameID);
    map.AddMapping("abGroup", &GameSettings::abGroup);
    map.AddMapping("adPlacementProviderWaterfall", &GameSettings::adPlacementProviderWaterfall);
    map.AddMapping("adSettings", &GameSettings::adSettings);
    map.AddMapping("analyticsSampling", &GameSettings::analitycsSamplingSettings);
    map.AddMapping("crossPromotionGlobalSettings", &GameSettings::crossPromotionSettings);
    map.AddMapping("firehoseSettings", &GameSettings::firehoseSettings);
    map.AddMapping("forceConnectionSettings", &GameSettings::forceConnectionSettings);
    map.AddMapping("gdpr", &GameSettings::gdpr);
    map.AddMapping("idfaSettings", &GameSettings::idfaSettings);
    map.AddMapping("rovikSettings", &GameSettings::rovikSettings);
    map.AddMapping("links", &GameSettings::links);
    map.AddMapping("mutationHistorySettings", &GameSettings::mutationHistorySettings);
    map.AddMapping("pushNotificationInfos", &GameSettings::pushNotificationInfos);
    map.AddMapping("pushNotificationSettings", &GameSettings::pushNotificationSettings);
    map.AddMapping("ratingsSettings", &GameSettings::ratingsSettings);
    map.AddMapping("webImageSettings", &GameSettings::webImageSettings);
    map.AddMapping("tenjinAttributionSettings", &GameSettings::tenjinAttributionSettings);
    map.AddMapping("appsFlyerAttributionSettings", &GameSettings::appsFlyerAttributionSettings);
    map.AddMapping("xPromoSettings", &GameSettings::xPromoSettings);
    map.AddMapping("loadGameSettings", &GameSettings::loadGameSettings);
    ProjectAddMappings(map);
}

// Adds to the same map as AddMappings, so these keys sit at the top level of the document beside
// the shared ones, not in a section of their own.
void GameSettings::ProjectAddMappings(KeyMapBuilder<GameSettings>& map) {
    map.AddMapping("gameplaySettings", &GameSettings::gameplaySettings);
    map.AddMapping("levelCompleteVideoRewardButton", &GameSettings::levelCompleteVideoRewardButton);
}

bool GameSettings::IsNewer(const ZBServer::Requests::ServerObjectBase* cacheData) const {
    // Looks at this document's own gameID, not the cached one's. An empty optional compares
    // unequal to a value, so a document without the key is refused just like one for another game.
    // The comparison is exact, including case.
    if (gameID != GAME_SHORT_NAME) return false;
    return ServerObjectDocument::IsNewer(cacheData);
}

// Takes the table by value because it is stamped and then moved into the parser; a caller that
// needs its table afterwards passes a copy.
std::shared_ptr<GameSettings> GameSettings::FromServedDocument(JsonTable document) {
    // Stamped as the backend client stamps the settings it receives.
    document.Set(ServerObjectDocument::OBJECT_TYPE, JsonValue(OBJECT_TYPE));
    // Both stamps go in before ParseResponse, since the parser gets the table only once and this
    // form arrives without them.
    document.Set(ServerObjectDocument::OBJECT_ID, JsonValue(OBJECT_ID));
    auto settings = std::make_shared<GameSettings>();
    settings->ParseResponse(std::move(document), true);
    return settings;
}

// A section that sets the cooldown to 0 gives the same result as no section, so the return value
// alone cannot tell the two apart.
std::int64_t GameSettings::GetInterstitialGlobalCoolDown() const {
    return adSettings ? adSettings->interstitialGlobalCoolDown : 0;
}

// ---- attribution

void GameSettings::AppsFlyerAttributionSettings::AddMappings(
    KeyMapBuilder<AppsFlyerAttributionSettings>& map) {
    using S = AppsFlyerAttributionSettings;
    // This key and sendDataToAppsFlyer have no counterpart in the Tenjin section; the other five
    // are named alike in both but filled separately, so a change to one section does not carry
    // over to the other.
    map.AddMapping("systemDisableAfterHours", &S::systemDisableAfterHours);
    map.AddMapping("attributionWindow", &S::attributionWindow);
    map.AddMapping("conversionMethod", &S::conversionMethod);
    map.AddMapping("conversionTable", &S::conversionTable);
    map.AddMapping("averageRVAdRevenue", &S::averageRVAdRevenue);
    map.AddMapping("averageIntAdRevenue", &S::averageIntAdRevenue);
    // Defaults to false, so a section that leaves the key out keeps sending off.
    map.AddMapping("sendDataToAppsFlyer", &S::sendDataToAppsFlyer);
}

void GameSettings::TenjinAttributionSettings::AddMappings(
    KeyMapBuilder<TenjinAttributionSettings>& map) {
    using S = TenjinAttributionSettings;
    map.AddMapping("attributionWindow", &S::attributionWindow);
    map.AddMapping("conversionMethod", &S::conversionMethod);
    map.AddMapping("conversionTable", &S::conversionTable);
    map.AddMapping("averageRVAdRevenue", &S::averageRVAdRevenue);
    map.AddMapping("averageIntAdRevenue", &S::averageIntAdRevenue);
}

// ---- the game's own sections

void GameSettings::CarUpgradeSettings::AddMappings(KeyMapBuilder<CarUpgradeSettings>& map) {
    map.AddMapping("clientID", &CarUpgradeSettings::clientID);
    map.AddMapping("cost", &CarUpgradeSettings::cost);
    map.AddMapping("isVideoReward", &CarUpgradeSettings::isVideoReward);
}

void GameSettings::CosmeticSettings::AddMappings(KeyMapBuilder<CosmeticSettings>& map) {
    // A list of strings here, while the prize box section uses the same key for a list of
    // integers. The two do not clash because each section has its own map.
    map.AddMapping("cosmeticUnlockOrder", &CosmeticSettings::cosmeticUnlockOrder);
    // A section that leaves out this key and the next gets 3 and 1000. If the whole section is
    // absent there is no object, and so not even these defaults.
    map.AddMapping("unlockEveryLevel", &CosmeticSettings::unlockEveryLevel);
    map.AddMapping("timeBeforeMissOutShown", &CosmeticSettings::timeBeforeMissOutShown);
}

void GameSettings::PrizeBoxSettings::AddMappings(KeyMapBuilder<PrizeBoxSettings>& map) {
    using S = PrizeBoxSettings;
    // The section carries two ordered lists, each with its own repeat count: repeatLastXPrizeOrder
    // for prizeOrder and repeatLastCosmeticUnlockOrder for cosmeticUnlockOrder.
    map.AddMapping("giveKeyEveryX", &S::giveKeyEveryX);
    map.AddMapping("prizeOrder", &S::prizeOrder);
    map.AddMapping("cosmeticUnlockOrder", &S::cosmeticUnlockOrder);
    map.AddMapping("adLocation", &S::adLocation);
    map.AddMapping("timeBeforeNoThanksAppears", &S::timeBeforeNoThanksAppears);
    map.AddMapping("forceCosmeticAfterX", &S::forceCosmeticAfterX);
    map.AddMapping("repeatLastXPrizeOrder", &S::repeatLastXPrizeOrder);
    // Sending the section is not enough to turn it on: without this key it stays false.
    map.AddMapping("enabled", &S::enabled);
    map.AddMapping("repeatLastCosmeticUnlockOrder", &S::repeatLastCosmeticUnlockOrder);
    map.AddMapping("prizeOrderScalar", &S::prizeOrderScalar);
}

void GameSettings::ProgressRewardSettings::AddMappings(KeyMapBuilder<ProgressRewardSettings>& map) {
    using S = ProgressRewardSettings;
    map.AddMapping("progressTowardsRewardDefault", &S::progressTowardsRewardDefault);
    map.AddMapping("progressTowardsRewardOverride", &S::progressTowardsRewardOverride);
    map.AddMapping("fillLerpTime", &S::fillLerpTime);
    // The switch is "isEnabled" here but "enabled" in the prize box section, and the delay keys
    // differ in the same way, so keys cannot be copied from one section to the other.
    map.AddMapping("isEnabled", &S::isEnabled);
    map.AddMapping("useRewardAd", &S::useRewardAd);
    map.AddMapping("adLocation", &S::adLocation);
    map.AddMapping("timeBeforeNoThanksShown", &S::timeBeforeNoThanksShown);
    map.AddMapping("stillLockedContinueTime", &S::stillLockedContinueTime);
}

void GameSettings::GameplaySettings::AddMappings(KeyMapBuilder<GameplaySettings>& map) {
    map.AddMapping("repeatLastXLevels", &GameplaySettings::repeatLastXLevels);
    // The three section members are null until their keys arrive, so a reader has to test
    // gameplaySettings first and then the inner pointer.
    map.AddMapping("prizeBoxSettings", &GameplaySettings::prizeBoxSettings);
    map.AddMapping("cosmeticSettings", &GameplaySettings::cosmeticSettings);
    map.AddMapping("progressRewardSettings", &GameplaySettings::progressRewardSettings);
    GameplayAddMappings(map);
}

void GameSettings::GameplaySettings::GameplayAddMappings(KeyMapBuilder<GameplaySettings>& map) {
    // An empty gameplay section does not mean everything off: loopXLevels and the speed multiplier
    // stay at 1, and skipDrivingGame and forceDrivingGameEveryFail stay true. Turning either flag
    // off takes an explicit false.
    map.AddMapping("loopXLevels", &GameplaySettings::loopXLevels);
    map.AddMapping("skipDrivingGame", &GameplaySettings::skipDrivingGame);
    // Key and member are spelled differently; changing the string to match the member would cut
    // the setting off from the document.
    map.AddMapping("levelSpeedMultiplier", &GameplaySettings::levelSpeedMutliplier);
    map.AddMapping("baseEarnings", &GameplaySettings::baseEarnings);
    map.AddMapping("earningsModifier", &GameplaySettings::earningsModifier);
    map.AddMapping("forceDrivingGameEveryFail", &GameplaySettings::forceDrivingGameEveryFail);
    map.AddMapping("carUpgradeSettings", &GameplaySettings::carUpgradeSettings);
}

void GameSettings::VideoRewardButtonSettings::AddMappings(
    KeyMapBuilder<VideoRewardButtonSettings>& map) {
    using S = VideoRewardButtonSettings;
    // Filled through the top-level key levelCompleteVideoRewardButton, not through the gameplay
    // section. Both ad locations are optional, so one can be given without the other.
    map.AddMapping("adLocationDouble", &S::adLocationDouble);
    map.AddMapping("adLocationTriple", &S::adLocationTriple);
    map.AddMapping("earningsType", &S::earningsType);
    map.AddMapping("ignoreDoubleTargetShowTriple", &S::ignoreDoubleTargetShowTriple);
    map.AddMapping("collectButtonDelayTime", &S::collectButtonDelayTime);
    map.AddMapping("doubleTripleButtonDelayTime", &S::doubleTripleButtonDelayTime);
    map.AddMapping("resetDoubleIgnoreCount", &S::resetDoubleIgnoreCount);
}

// ---- upgrade records

void GameSettings::UpgradeSettings::AddMappings(KeyMapBuilder<UpgradeSettings>& map) {
    using S = UpgradeSettings;
    map.AddMapping("costFormat", &S::costFormat);
    map.AddMapping("benefitFormat", &S::benefitFormat);
    map.AddMapping("upgradeName", &S::upgradeName);
    // The four nested records are held by pointer, so one that is left out stays null rather than
    // becoming a record of defaults.
    map.AddMapping("cost", &S::cost);
    map.AddMapping("value", &S::value);
    map.AddMapping("levelCapSettings", &S::levelCapSettings);
    map.AddMapping("decaySettings", &S::decaySettings);
    map.AddMapping("minTimeAway", &S::minTimeAway);
    map.AddMapping("maxTimeAway", &S::maxTimeAway);
    map.AddMapping("freeUpgradeAfterUpgrading", &S::freeUpgradeAfterUpgrading);
    // Starts at -1, which keeps an order that was left out distinct from an explicit 0.
    map.AddMapping("order", &S::order);
}

void GameSettings::UpgradeSettings::Cost::AddMappings(KeyMapBuilder<Cost>& map) {
    // Two independent flags: a record can set both or neither, and the mapping does not choose
    // between them.
    map.AddMapping("exponential", &Cost::exponential);
    map.AddMapping("quadratic", &Cost::quadratic);
    map.AddMapping("initialValue", &Cost::initialValue);
    map.AddMapping("increaseValue", &Cost::increaseValue);
    // This count and attemptsWhilstAvailableBeforeUpgradeHint start at -1, so an explicit 0
    // differs from a key that was left out.
    map.AddMapping("numberOfUpgradesUnaffordableBeforeFreeOffer",
                   &Cost::numberOfUpgradesUnaffordableBeforeFreeOffer);
    map.AddMapping("videoRewardAdLocation", &Cost::videoRewardAdLocation);
    map.AddMapping("gamesPlayedThisBootBeforeAdsOffered",
                   &Cost::gamesPlayedThisBootBeforeAdsOffered);
    map.AddMapping("adPersistsWhenIgnored", &Cost::adPersistsWhenIgnored);
    map.AddMapping("attemptsWhilstAvailableBeforeUpgradeHint",
                   &Cost::attemptsWhilstAvailableBeforeUpgradeHint);
    map.AddMapping("forceUpgradeOnHint", &Cost::forceUpgradeOnHint);
    // Left out, this stays at 100 and not 0, so a record that wants no chance has to send 0.
    map.AddMapping("freeUpgradeAfterUpgradingChance", &Cost::freeUpgradeAfterUpgradingChance);
}

void GameSettings::UpgradeSettings::Value::AddMappings(KeyMapBuilder<Value>& map) {
    // Shares four key names with Cost, but the initial value is a float here and a 64-bit integer
    // there, so only this record can start at a fraction such as 1.5.
    map.AddMapping("initialValue", &Value::initialValue);
    map.AddMapping("increaseValue", &Value::increaseValue);
    map.AddMapping("exponential", &Value::exponential);
    map.AddMapping("quadratic", &Value::quadratic);
}

void GameSettings::UpgradeSettings::LevelCapSettings::AddMappings(
    KeyMapBuilder<LevelCapSettings>& map) {
    map.AddMapping("isCapped", &LevelCapSettings::isCapped);
    map.AddMapping("cappedInternal", &LevelCapSettings::cappedInternal);
    // Independent of isCapped: a record that sends isCapped as true without this key reads as
    // capped with a maxLevel of 0.
    map.AddMapping("maxLevel", &LevelCapSettings::maxLevel);
}

void GameSettings::UpgradeSettings::DecaySettings::AddMappings(KeyMapBuilder<DecaySettings>& map) {
    map.AddMapping("minValue", &DecaySettings::minValue);
    map.AddMapping("maxValue", &DecaySettings::maxValue);
    map.AddMapping("decay", &DecaySettings::decay);
    // Off unless sent, so a record that gives only the bounds and the decay leaves the flag false.
    map.AddMapping("enabled", &DecaySettings::enabled);
}

}  // namespace ZBGameSettings
