/*
 * Answers whether an interstitial may show by comparing the current clocks with the moments at
 * which ads were last shown. Shown events, subscribed to in the constructor, stamp those moments;
 * the location check passes through the general check, which takes its global cooldown from
 * GetInterstitialGlobalCoolDown. Clocks, boots, consent and settings are read through a
 * replaceable set of functions. Stamps and inputs are static, but a checker must be alive for a
 * shown event to be recorded.
 */
#include "services/ads/AdsCheckCanShow.h"

#include "core/Events/AdEvents.h"
#include "core/Utils/TimeUtils.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GDPRAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/engine/Time.h"
#include "settings/GameSettings.h"

namespace ZBAds {

namespace {
using ZBCore::Events::SubscriberId;

// The three subscriptions of one checker, told apart by tag.
SubscriberId Id(const AdsCheckCanShow* self, std::uintptr_t tag) {
    return SubscriberId::Key(self, tag);
}
}  // namespace

AdsCheckCanShow::AdsCheckCanShow() {
    AdEvents::RewardAdShown.Subscribe(
        Id(this, 1), [this](const std::string& location) { UpdateLastRewardAdTime(location); });
    AdEvents::InterstitialAdShown.Subscribe(
        Id(this, 2), [this](const std::string& location) { UpdateLastInterstialAdTime(location); });
    // A promotion shown uses the interstitial handler, so it restarts the global cooldown and that
    // location's own.
    AdEvents::CrossPromotionAdShown.Subscribe(
        Id(this, 3), [this](const std::string& location) { UpdateLastInterstialAdTime(location); });
}

AdsCheckCanShow::~AdsCheckCanShow() {
    AdEvents::RewardAdShown.Unsubscribe(Id(this, 1));
    AdEvents::InterstitialAdShown.Unsubscribe(Id(this, 2));
    AdEvents::CrossPromotionAdShown.Unsubscribe(Id(this, 3));
}

// A location missing from the map has had no recorded interstitial or promotion since launch.
std::map<std::string, std::int64_t>& AdsCheckCanShow::LocationTimes() {
    static std::map<std::string, std::int64_t> s_times;
    return s_times;
}

// Each function looks its service up when called instead of capturing it, so a service that
// appears or goes later is noticed.
AdsCheckCanShow::Inputs AdsCheckCanShow::DefaultInputs() {
    Inputs inputs;
    inputs.epochMillis = [] { return ZBCore::Utils::TimeUtils::GetEpochTimeMills(); };
    inputs.realtimeSinceStartup = [] { return Engine::Time::realtimeSinceStartup(); };
    inputs.numberOfBoots = []() -> std::int32_t {
        auto* core = ZBCore::Ziroduzi::Core();
        auto* stats = core ? core->GetUseStats() : nullptr;
        // Without use stats this counts as the first boot, which makes the first-boot start delay
        // apply as well.
        return stats ? stats->GetNumberOfBoots() : 1;
    };
    inputs.hasAnsweredGDPR = [] {
        auto* gdpr = ZBCore::Ziroduzi::GDPR();
        return gdpr && gdpr->HasAnsweredGDPR();
    };
    inputs.hasGivenConsent = [] {
        auto* gdpr = ZBCore::Ziroduzi::GDPR();
        return gdpr && gdpr->HasGivenConsent();
    };
    inputs.settings = []() -> std::shared_ptr<ZBGameSettings::GameSettings> {
        auto* access = ZBCore::Ziroduzi::GameSettings();
        return access ? access->GetGameSettings() : nullptr;
    };
    return inputs;
}

AdsCheckCanShow::Inputs& AdsCheckCanShow::CurrentInputs() {
    static Inputs s_inputs = DefaultInputs();
    return s_inputs;
}

// Merges onto the defaults, not the current inputs: replacing the clock in one call and the
// settings in the next brings the real clock back. No function is ever left empty, so the checks
// call them untested.
void AdsCheckCanShow::SetInputs(Inputs inputs) {
    Inputs merged = DefaultInputs();
    if (inputs.epochMillis) merged.epochMillis = std::move(inputs.epochMillis);
    if (inputs.realtimeSinceStartup)
        merged.realtimeSinceStartup = std::move(inputs.realtimeSinceStartup);
    if (inputs.numberOfBoots) merged.numberOfBoots = std::move(inputs.numberOfBoots);
    if (inputs.hasAnsweredGDPR) merged.hasAnsweredGDPR = std::move(inputs.hasAnsweredGDPR);
    if (inputs.hasGivenConsent) merged.hasGivenConsent = std::move(inputs.hasGivenConsent);
    if (inputs.settings) merged.settings = std::move(inputs.settings);
    CurrentInputs() = std::move(merged);
}

// Subscriptions of living checkers stay in place; only the shared values go back.
void AdsCheckCanShow::Reset() {
    m_timeSinceLastRewardAd = 0;
    m_timeSinceLastInterstitial = 0;
    LocationTimes().clear();
    CurrentInputs() = DefaultInputs();
}

std::int64_t AdsCheckCanShow::GetInterstitialGlobalCoolDown() const {
    const Inputs& in = CurrentInputs();
    const auto settings = in.settings();
    if (!settings) return 0;
    const std::int64_t coolDown = settings->GetInterstitialGlobalCoolDown();
    // Only an explicit refusal changes the cooldown; a player who has not answered yet keeps the
    // plain one.
    if (in.hasAnsweredGDPR() && !in.hasGivenConsent()) {
        const double multiplier =
            settings->gdpr ? settings->gdpr->interstitialGlobalCoolDownNoConsentMultiplier : 1.0;
        // The fraction is cut off: 30000 with a multiplier of 1.5 gives 45000, and 1001 gives
        // 1501.
        return static_cast<std::int64_t>(static_cast<double>(coolDown) * multiplier);
    }
    return coolDown;
}

bool AdsCheckCanShow::CanShowAnyInterstitial() const {
    const Inputs& in = CurrentInputs();
    const auto settings = in.settings();
    if (!settings || !settings->adSettings) return false;
    const ZBGameSettings::AdSettings& ads = *settings->adSettings;

    const std::int64_t now = in.epochMillis();
    // Seconds become milliseconds to match the delays: 12.5 becomes 12500.
    const auto sinceLaunch = static_cast<std::int64_t>(in.realtimeSinceStartup() * 1000.0f);
    const std::int32_t boots = in.numberOfBoots();

    bool delaysPass = ads.interstitialStartDelay < sinceLaunch;
    // On the first boot both delays must have passed, so the longer one decides.
    if (boots <= 1) delaysPass = delaysPass && ads.firstTimeInterstitialStartDelay < sinceLaunch;
    // Despite its name the member holds the moment of the last ad, not a duration. While it is 0
    // the difference is the whole epoch time, which exceeds any ordinary cooldown.
    const bool rewardPass = now - m_timeSinceLastRewardAd > ads.rewardAdInterstitialCooldown;
    const bool globalPass = now - m_timeSinceLastInterstitial > GetInterstitialGlobalCoolDown();
    return delaysPass && rewardPass && globalPass;
}

bool AdsCheckCanShow::CanShowInterstitialAtLocation(const std::string& location) const {
    const Inputs& in = CurrentInputs();
    const auto settings = in.settings();
    if (!settings || !settings->adSettings) return false;
    if (!CanShowAnyInterstitial()) return false;
    const auto& entries = settings->adSettings->interstitialLocationSettings;
    // The settings work as a list of permitted locations: with no list, or for a location not on
    // it, the answer is no.
    if (!entries || entries->empty()) return false;

    const ZBGameSettings::InterstitialLocation* match = nullptr;
    for (const auto& entry : *entries) {
        // The first entry with exactly this name wins; null or unnamed entries are passed over.
        if (entry && entry->location && *entry->location == location) {
            match = entry.get();
            break;
        }
    }
    if (!match || !match->canShow) return false;

    const auto& times = LocationTimes();
    const auto it = times.find(location);
    if (it == times.end()) return true;
    // With a last show at 1000000 and a cooldown of 60000, 1060000 is still refused and 1060001 is
    // allowed.
    return in.epochMillis() - it->second > match->cooldown;
}

void AdsCheckCanShow::UpdateLastInterstialAdTime(const std::string& location) {
    if (location.empty()) return;
    // One clock reading serves both stamps, so the global and the location cooldown start at the
    // same moment.
    const std::int64_t now = CurrentInputs().epochMillis();
    m_timeSinceLastInterstitial = now;
    LocationTimes()[location] = now;
}

// The location is ignored because the cooldown after a rewarded ad holds everywhere.
void AdsCheckCanShow::UpdateLastRewardAdTime(const std::string&) {
    m_timeSinceLastRewardAd = CurrentInputs().epochMillis();
}

}  // namespace ZBAds
