/*
 * Ties the keys of the settings document to the members of each section, one mapping function per
 * record. The key strings are the contract with the backend: a member can be renamed freely, but a
 * changed string leaves the served value unread and the default in place. A member without a
 * mapping keeps its initial value. No ranges are checked here, so code that uses a value has to
 * cope with whatever number was served.
 */
#include "settings/SettingsSections.h"

namespace ZBGameSettings {

// Each list is optional, so an ad kind the backend leaves out stays unset, which is not the same
// as a list served empty.
void AdPlacementProviderWaterfall::AddMappings(KeyMapBuilder<AdPlacementProviderWaterfall>& map) {
    map.AddMapping("interstitial", &AdPlacementProviderWaterfall::interstitial);
    map.AddMapping("playable", &AdPlacementProviderWaterfall::playable);
    map.AddMapping("reward", &AdPlacementProviderWaterfall::reward);
    map.AddMapping("banner", &AdPlacementProviderWaterfall::banner);
}

// An entry that gives only its location is switched off, because canShow starts as false.
void InterstitialLocation::AddMappings(KeyMapBuilder<InterstitialLocation>& map) {
    map.AddMapping("location", &InterstitialLocation::location);
    map.AddMapping("canShow", &InterstitialLocation::canShow);
    map.AddMapping("cooldown", &InterstitialLocation::cooldown);
}

void RewardAdBlockerSettings::AddMappings(KeyMapBuilder<RewardAdBlockerSettings>& map) {
    map.AddMapping("enabled", &RewardAdBlockerSettings::enabled);
    map.AddMapping("duration", &RewardAdBlockerSettings::duration);
    map.AddMapping("overtimeToKill", &RewardAdBlockerSettings::overtimeToKill);
    map.AddMapping("retryInterval", &RewardAdBlockerSettings::retryInterval);
}

void AdSettings::AddMappings(KeyMapBuilder<AdSettings>& map) {
    map.AddMapping("interstitialGlobalCoolDown", &AdSettings::interstitialGlobalCoolDown);
    map.AddMapping("rewardAdInterstitialCooldown", &AdSettings::rewardAdInterstitialCooldown);
    map.AddMapping("firstTimeInterstitialStartDelay", &AdSettings::firstTimeInterstitialStartDelay);
    map.AddMapping("interstitialStartDelay", &AdSettings::interstitialStartDelay);
    map.AddMapping("bannerCountUpTime", &AdSettings::bannerCountUpTime);
    // The two banner switches have opposite defaults: with neither key served, regular banners are
    // on and rectangular ones off.
    map.AddMapping("regularBannersEnabled", &AdSettings::regularBannersEnabled);
    map.AddMapping("rectangularBannersEnabled", &AdSettings::rectangularBannersEnabled);
    // The entries are held by unique_ptr and can be null in principle, so test each one before
    // use, as CoreSettingsOf does with notifications.
    map.AddMapping("interstitialLocationSettings", &AdSettings::interstitialLocationSettings);
    // Without this key the pointer stays null, whereas an empty object gives a blocker that is
    // switched off with its times at 0. Readers have to handle both.
    map.AddMapping("rewardAdBlockerSettings", &AdSettings::rewardAdBlockerSettings);
}

void AnalyticsSamplingSettings::List::AddMappings(KeyMapBuilder<List>& map) {
    // Without this key the flag is false, so an allow list has to be marked as one explicitly.
    map.AddMapping("isWhiteList", &List::isWhiteList);
    map.AddMapping("providers", &List::providers);
    map.AddMapping("events", &List::events);
}

void AnalyticsSamplingSettings::AddMappings(KeyMapBuilder<AnalyticsSamplingSettings>& map) {
    map.AddMapping("rovikMandatoryEvents", &AnalyticsSamplingSettings::rovikMandatoryEvents);
    map.AddMapping("samplingLists", &AnalyticsSamplingSettings::samplingLists);
}

void CrossPromotionSettings::AddMappings(KeyMapBuilder<CrossPromotionSettings>& map) {
    map.AddMapping("maxAdDownloadTime", &CrossPromotionSettings::maxAdDownloadTime);
    // The one key in these mappings that differs from its member's name, so a search for the
    // member alone does not show what the backend sends.
    map.AddMapping("imageBackupDisplayTime",
                   &CrossPromotionSettings::ambientImageBackupDisplayTime);
    map.AddMapping("videoCacheExpireTime", &CrossPromotionSettings::videoCacheExpireTime);
}

void FirehoseSettings::AddMappings(KeyMapBuilder<FirehoseSettings>& map) {
    map.AddMapping("enabled", &FirehoseSettings::enabled);
    // Independent of the switch above: a section that serves only "enabled" as true leaves the
    // count at 0.
    map.AddMapping("countToSend", &FirehoseSettings::countToSend);
    map.AddMapping("apiEndPoint", &FirehoseSettings::apiEndPoint);
}

// CoreSettingsOf copies these four values into the core's view by position, so a member added here
// reaches the core only when it is added there too.
void ForceConnectionSettings::AddMappings(KeyMapBuilder<ForceConnectionSettings>& map) {
    map.AddMapping("showAfterXBoots", &ForceConnectionSettings::showAfterXBoots);
    map.AddMapping("showAfterXSessions", &ForceConnectionSettings::showAfterXSessions);
    map.AddMapping("showAfterXGames", &ForceConnectionSettings::showAfterXGames);
    map.AddMapping("enabled", &ForceConnectionSettings::enabled);
}

// Two-letter ISO country codes, Greece being GR and not EL, so a country compared with them must
// use the same form. The list is wider than EU membership, as CH shows. It is returned by value,
// which gives each GDPR record a copy of its own to change.
std::vector<std::string> GDPR::DefaultEuCountries() {
    return {"GB", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR",
            "DE", "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT", "NL",
            "PL", "PT", "RO", "SK", "SI", "ES", "SE", "CH", "AT"};
}

void GDPR::AddMappings(KeyMapBuilder<GDPR>& map) {
    map.AddMapping("enabled", &GDPR::enabled);
    map.AddMapping("bootsRequired", &GDPR::bootsRequired);
    map.AddMapping("sessionsRequired", &GDPR::sessionsRequired);
    map.AddMapping("allowNoConsent", &GDPR::allowNoConsent);
    // Unlike the other optional lists here, this one starts filled: a missing or null key leaves
    // the 29 default codes, not an unset list.
    map.AddMapping("euCountries", &GDPR::euCountries);
    map.AddMapping("useAltText", &GDPR::useAltText);
    map.AddMapping("nativeRating", &GDPR::nativeRating);
    map.AddMapping("useOneTapGDPRPopUp", &GDPR::useOneTapGDPRPopUp);
    map.AddMapping("showGDPRReminderEveryX", &GDPR::showGDPRReminderEveryX);
    // This flag and the next are independent, so both can be true, and both are false when neither
    // is served. Code that places the reminder needs an answer for each case.
    map.AddMapping("isReminderLocationTopOfScreen", &GDPR::isReminderLocationTopOfScreen);
    map.AddMapping("isReminderLocationMiddleOfScreen", &GDPR::isReminderLocationMiddleOfScreen);
    map.AddMapping("isGDPRReminderAutoClose", &GDPR::isGDPRReminderAutoClose);
    map.AddMapping("gdprAutoCloseTimer", &GDPR::gdprAutoCloseTimer);
    // The default of 1 is neutral for a multiplier: a cooldown of 30000 stays 30000, where 0 would
    // remove it.
    map.AddMapping("interstitialGlobalCoolDownNoConsentMultiplier",
                   &GDPR::interstitialGlobalCoolDownNoConsentMultiplier);
    map.AddMapping("privacyPolicyLink", &GDPR::privacyPolicyLink);
}

// Apart from delayGDPRshow these switches start as true, so a section served empty means a prompt
// that is on, and the backend has to send false to turn a part off.
void ZBIDFASettings::AddMappings(KeyMapBuilder<ZBIDFASettings>& map) {
    map.AddMapping("delayGDPRshow", &ZBIDFASettings::delayGDPRshow);
    map.AddMapping("enabled", &ZBIDFASettings::enabled);
    map.AddMapping("showOnBoot", &ZBIDFASettings::showOnBoot);
    map.AddMapping("softForceAccept", &ZBIDFASettings::softForceAccept);
    map.AddMapping("showSoftMessage", &ZBIDFASettings::showSoftMessage);
    map.AddMapping("useZembraStyleOnSoft", &ZBIDFASettings::useZembraStyleOnSoft);
    map.AddMapping("showOnOldOS", &ZBIDFASettings::showOnOldOS);
}

void RovikSettings::AddMappings(KeyMapBuilder<RovikSettings>& map) {
    map.AddMapping("productCodeForLocaleIOS", &RovikSettings::productCodeForLocaleIOS);
}

// The four addresses have no fallback text, so each has to be tested for presence before it is
// opened.
void Links::AddMappings(KeyMapBuilder<Links>& map) {
    map.AddMapping("appstoreIOSURL", &Links::appstoreIOSURL);
    map.AddMapping("appstoreAndroidURL", &Links::appstoreAndroidURL);
    map.AddMapping("publishingLink", &Links::publishingLink);
    map.AddMapping("publishingBannerURI", &Links::publishingBannerURI);
}

void LoadGameSettings::AddMappings(KeyMapBuilder<LoadGameSettings>& map) {
    // The fallback of 1000 ms is a public constant, so code without a record at hand can use the
    // same number.
    map.AddMapping("timeoutOnSubsequentBoots", &LoadGameSettings::timeoutOnSubsequentBoots);
}

void MutationHistorySettings::AddMappings(KeyMapBuilder<MutationHistorySettings>& map) {
    map.AddMapping("defaultTimeOut", &MutationHistorySettings::defaultTimeOut);
    map.AddMapping("defaultPositiveMutationsCount",
                   &MutationHistorySettings::defaultPositiveMutationsCount);
}

void PushNotificationInfo::AddMappings(KeyMapBuilder<PushNotificationInfo>& map) {
    // A missing time is 0, and CoreSettingsOf passes such an entry on unfiltered. It turns a
    // missing title or message into empty text.
    map.AddMapping("timeInMilliSeconds", &PushNotificationInfo::timeInMilliSeconds);
    map.AddMapping("title", &PushNotificationInfo::title);
    map.AddMapping("message", &PushNotificationInfo::message);
}

void PushNotificationSettings::AddMappings(KeyMapBuilder<PushNotificationSettings>& map) {
    map.AddMapping("registerForNotifications", &PushNotificationSettings::registerForNotifications);
    map.AddMapping("bootsRequired", &PushNotificationSettings::bootsRequired);
    map.AddMapping("sessionsRequired", &PushNotificationSettings::sessionsRequired);
    map.AddMapping("playsRequired", &PushNotificationSettings::playsRequired);
}

// A section that serves only "enabled" as true gives the native prompt with a threshold of 4,
// shown after 2 games.
void RatingsSettings::AddMappings(KeyMapBuilder<RatingsSettings>& map) {
    map.AddMapping("enabled", &RatingsSettings::enabled);
    map.AddMapping("native", &RatingsSettings::native);
    map.AddMapping("ratingReviewThreshold", &RatingsSettings::ratingReviewThreshold);
    map.AddMapping("showAfterXGames", &RatingsSettings::showAfterXGames);
}

void WebImageSettings::AddMappings(KeyMapBuilder<WebImageSettings>& map) {
    // A section without this key reaches the core as a time-out of 0, while a missing section
    // leaves the core's field untouched.
    map.AddMapping("imageCacheTimeout", &WebImageSettings::imageCacheTimeout);
}

void XPromoSettings::AddMappings(KeyMapBuilder<XPromoSettings>& map) {
    map.AddMapping("privacyURL", &XPromoSettings::privacyURL);
    map.AddMapping("testingAdsResetTime", &XPromoSettings::testingAdsResetTime);
    map.AddMapping("systemMemorySize", &XPromoSettings::systemMemorySize);
    // The only member here that can be absent; the others hold a value even when their key is not
    // served.
    map.AddMapping("systemVersion", &XPromoSettings::systemVersion);
    map.AddMapping("interstitialNoFillAllowed", &XPromoSettings::interstitialNoFillAllowed);
    map.AddMapping("rewardNoFillAllowed", &XPromoSettings::rewardNoFillAllowed);
    map.AddMapping("simulationMode", &XPromoSettings::simulationMode);
}

}  // namespace ZBGameSettings
