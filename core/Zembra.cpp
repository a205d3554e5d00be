/*
 * Gives game code one flat set of calls in front of the separate services. A call fetches its
 * service's access at that moment, keeps no copy of it, and forwards the arguments. If the access
 * is missing, the call logs its own name and returns a neutral answer instead of crashing:
 * nothing, null, false, or the caller's default. The ad calls go further and still run the
 * caller's fail or finished callback, because game flow waits on it. Saved values and pop-ups go
 * through the core access, and the calls that return text share one look-up.
 */
#include "core/Zembra.h"

#include "core/Analytics/RewardAdOfferedSchema.h"
#include "core/Debugger.h"
#include "core/ServiceFactories.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "core/Ziroduzi/MarketAccess.h"
#include "core/Ziroduzi/RatingAccess.h"

#include <fmt/format.h>

#include <utility>

using ZBCore::Debugger;
using ZBCore::Ziroduzi;

namespace {

// The access, or null after logging that it was used before start-up made it.
template <class Access>
Access* Need(Access* access, const char* operation) {
    // The name passed in ends up in the log line, so it should match the public method that the
    // game called. The pointer is handed back unchanged, which lets callers test and use it in one
    // if statement.
    if (!access) {
        Debugger::Error(
            fmt::format("Zembra.{}: called before start-up registered its service", operation),
            SharedSystems::CORE);
    }
    return access;
}

// The ads access when its ads manager is alive; otherwise null, after one
// log line, so that the caller answers at once instead of waiting for ever.
Ziroduzi::AdsAccess* LiveAds(const char* operation) {
    // A missing access has already been logged by Need; the second warning is for an access that
    // exists without its manager. Callers see null in both cases and need only one test.
    Ziroduzi::AdsAccess* ads = Need(Ziroduzi::Ads(), operation);
    if (ads && !ads->HasAdsManager()) {
        Debugger::Warning(fmt::format("Zembra.{}: the ads manager is gone", operation),
                          SharedSystems::ADS);
        return nullptr;
    }
    return ads;
}

}  // namespace

ZBCore::Ziroduzi::CoreAccess* Zembra::CoreAccess(const char* operation) {
    return Need(Ziroduzi::Core(), operation);
}

// ---- Ads

void Zembra::EnableBannerAds(bool enabled) {
    // Uses Need and not LiveAds: no callback waits on this call, so nobody has to be answered when
    // the manager is gone.
    if (auto* ads = Need(Ziroduzi::Ads(), "EnableBannerAds")) ads->SetBannerAdsEnabled(enabled);
}

// Ends in one of the two callbacks, either of which may be empty. The ways out are tried in order:
// airplane mode, no ads manager, then the result of the video. Each branch that moves a callback
// away returns at once, so the later ones still find it intact.
void Zembra::ShowRewardAd(const std::string& location, std::function<void()> success,
                          std::function<void()> fail) {
    // Without the core services there is no airplane check; the ads check below logs.
    auto* core = Ziroduzi::Core();
    if (core && core->IsAirplaneMode()) {
        // No ad is asked for; the caller hears of it once the player has read why.
        core->ShowPopUpInfo([fail = std::move(fail)] {
            if (fail) fail();
        });
        return;
    }
    auto* ads = LiveAds("ShowRewardAd");
    if (!ads) {
        // No ads manager: the video fails, at once.
        if (fail) fail();
        return;
    }
    // Both callbacks move into the result handler, which may run long after this call has
    // returned; it holds no reference to this function's locals.
    ads->ShowRewardAd(
        location, [success = std::move(success), fail = std::move(fail)](VideoResult result) {
            // Finished returns straight after the reward. The other results break out of the
            // switch and meet at the fail call below it, so a new result that should not reward
            // only needs a break.
            switch (result) {
                case VideoResult::Finished:
                    if (success) success();
                    return;
                // Nothing is shown for a skipped video; the caller is only told that it failed.
                case VideoResult::Skipped:
                    break;
                case VideoResult::Failed:
                    // The empty first argument is the closing callback: fail is called below
                    // without waiting for the pop-up. The second replaces the pop-up's body text.
                    ShowPopUpInfo({}, GetLocalisedText(NO_AD_TO_SHOW_TEXT));
                    break;
                case VideoResult::FailedNoInternet:
                    // No text is passed, so the pop-up is asked for without a replacement body, as
                    // in airplane mode above.
                    ShowPopUpInfo({});
                    break;
                default:
                    // Not a result the ads service gives: no reward.
                    Debugger::Warning(fmt::format("Zembra.ShowRewardAd: unknown video result {}",
                                                  static_cast<int>(result)),
                                      SharedSystems::ADS);
                    break;
            }
            // The pop-ups above do not hold the caller up.
            if (fail) fail();
        });
}

// A shortcut set in the service factories takes over the whole call. It is asked before the ads
// access, so it works without an ads manager, and from then on it alone has to call finished.
void Zembra::ShowInterstitialAd(const std::string& location, std::function<void()> finished) {
    const auto& shortcut = ZBCore::ServiceFactories::Get().showInterstitialShortcut;
    if (shortcut) {
        shortcut(location, std::move(finished));
        return;
    }
    auto* ads = LiveAds("ShowInterstitialAd");
    if (!ads) {
        // No ads manager: the attempt is over, at once.
        if (finished) finished();
        return;
    }
    ads->ShowInterstitialAd(location, std::move(finished));
}

// ---- Settings, connection, store

std::shared_ptr<ZBGameSettings::GameSettings> Zembra::GetGameSettings() {
    auto* settings = Need(Ziroduzi::GameSettings(), "GetGameSettings");
    return settings ? settings->GetGameSettings() : nullptr;
}

// Without the core services the answer is true: a missing service does not keep the player out of
// the game. In that case closeCallback is dropped without being called.
bool Zembra::CheckCanPlay(std::function<void()> closeCallback) {
    auto* core = CoreAccess("CheckCanPlay");
    return core ? core->CheckForConnectionToPlay(std::move(closeCallback)) : true;
}

// False without the core services, so a caller cannot tell "not in airplane mode" from "not known"
// except by the log.
bool Zembra::IsInAirplaneMode() {
    auto* core = CoreAccess("IsInAirplaneMode");
    return core && core->IsAirplaneMode();
}

// False also covers a missing market access, so a caller can go on as if no offer was shown.
bool Zembra::TryToShowSpecialOfferAtLocation(const std::string& location) {
    auto* market = Need(Ziroduzi::Market(), "TryToShowSpecialOfferAtLocation");
    return market && market->TryToShowSpecialOfferAtLocation(location, true);
}

// ---- Localised text

std::string Zembra::GetLocalisedText(const std::string& key,
                                     const std::vector<ZBCore::Utils::FormatArg>& formatting) {
    // The plain look-up comes first, so a missing service's KEY_NOT_FOUND text passes through the
    // formatting too. It is kept in a local because it is also the answer when formatting fails.
    std::string text = GetLocalisedText(key);
    std::optional<std::string> formatted = ZBCore::Utils::FormatComposite(text, formatting);
    if (!formatted) {
        Debugger::Warning(fmt::format("Zembra.GetLocalisedText: the text of \"{}\" is not a "
                                      "format for {} argument(s); shown unformatted",
                                      key, formatting.size()),
                          SharedSystems::TEXT_MANAGER);
        return text;
    }
    // The move is needed: returning *formatted by itself would copy the string, as it is part of
    // the optional and not a local variable.
    return std::move(*formatted);
}

// Does not fail: without the localisation service the caller gets the KEY_NOT_FOUND text, which
// can be shown like another string.
std::string Zembra::GetLocalisedText(const std::string& key) {
    auto* localisation = Need(Ziroduzi::Localisation(), "GetLocalisedText");
    return localisation ? localisation->GetLocalisedString(key)
                        : ZBLocalisation::TextManager::KEY_NOT_FOUND;
}

// ---- Analytics

void Zembra::SendEvent(const std::string& eventName) {
    if (auto* analytics = Need(Ziroduzi::Analytics(), "SendEvent")) analytics->SendEvent(eventName);
}

void Zembra::SendProgressionEvent(int level, int stage, ProgressPhase phase,
                                  ProgressState progressState, int score) {
    if (auto* analytics = Need(Ziroduzi::Analytics(), "SendProgressionEvent"))
        analytics->SendProgressionEvent(level, stage, phase, progressState, score);
}

// Reads the count from the event record and writes it back one higher, so 2 becomes 3. With no
// analytics access or no record, the offer is not counted.
void Zembra::IncreaseRewardAdOfferedCount() {
    auto* analytics = Need(Ziroduzi::Analytics(), "IncreaseRewardAdOfferedCount");
    if (!analytics) return;
    auto record = analytics->GetOrJoinEvent<ZBAnalytics::Analytics::RewardAdOfferedSchema>();
    if (record) record->SetOfferedCount(record->OfferedCount() + 1);
}

// ---- Audio

void Zembra::PlaySFX(const ZBAudio::AudioClipReference* clipRef, int delay, bool force,
                     bool looping, std::function<void()> callback, int channel, float pitch) {
    if (auto* audio = Need(Ziroduzi::Audio(), "PlaySFX"))
        audio->PlaySFX(clipRef, delay, force, looping, std::move(callback), channel, pitch);
}

// Passes only the channel number on; nothing here checks what is playing on that channel.
void Zembra::StopSFX(int channel) {
    if (auto* audio = Need(Ziroduzi::Audio(), "StopSFX")) audio->Stop(channel);
}

void Zembra::PlayMusic(const ZBAudio::AudioClipReference* clipRef, int delay, bool force,
                       bool looping, std::function<void()> callback, int channel, float pitch) {
    if (auto* audio = Need(Ziroduzi::Audio(), "PlayMusic"))
        audio->PlayMusic(clipRef, delay, force, looping, std::move(callback), channel, pitch);
}

void Zembra::PlayOneShotSFX(const ZBAudio::AudioClipReference* clip, float volume, int channel,
                            float pitch) {
    if (auto* audio = Need(Ziroduzi::Audio(), "PlayOneShotSFX"))
        audio->PlayOneShotSFX(clip, volume, channel, pitch);
}

void Zembra::SetChannelVolume(int channel, float volume) {
    if (auto* audio = Need(Ziroduzi::Audio(), "SetChannelVolume"))
        audio->SetChannelVolume(channel, volume);
}

void Zembra::SetChannelVolumeInTime(int channel, float volume, float time) {
    if (auto* audio = Need(Ziroduzi::Audio(), "SetChannelVolumeInTime"))
        audio->SetChannelVolumeInTime(channel, volume, time);
}

// ---- Haptics

void Zembra::TriggerHaptics(HapticType type) {
    if (auto* haptics = Need(Ziroduzi::Haptics(), "TriggerHaptics")) haptics->Trigger(type);
}

void Zembra::TriggerHapticsBurst(int hapticBurstAmount, float timeBetweenHapticsBurst,
                                 HapticType hapticType, bool useRealTime) {
    if (auto* haptics = Need(Ziroduzi::Haptics(), "TriggerHapticsBurst"))
        haptics->TriggerBurst(hapticBurstAmount, timeBetweenHapticsBurst, hapticType, useRealTime);
}

// ---- Use statistics, rating, pop-up

void Zembra::RecordNewPlay() {
    auto* core = CoreAccess("RecordNewPlay");
    if (!core) return;
    if (auto* stats = Need(core->GetUseStats(), "RecordNewPlay")) stats->RecordANewPlay();
}

void Zembra::ShowRateUs() {
    if (auto* rating = Need(Ziroduzi::Rating(), "ShowRateUs")) rating->TryShowRatingPopUp();
}

// Without the core services no pop-up appears and closedCallback is not called. ShowRewardAd does
// not rely on it here: it passes an empty callback and calls fail itself.
void Zembra::ShowPopUpInfo(std::function<void()> closedCallback,
                           std::optional<std::string> overrideBodyText) {
    if (auto* core = CoreAccess("ShowPopUpInfo"))
        core->ShowPopUpInfo(std::move(closedCallback), std::move(overrideBodyText));
}

// ---- Save values

void Zembra::Save() {
    if (auto* core = CoreAccess("Save")) core->SaveBucketData();
}

// Without the core services the caller gets its own default back; only the log tells this from a
// stored value that happens to equal it. The other getters below follow the same rule.
std::int32_t Zembra::GetInt(std::string_view bucketKey, std::int32_t defaultValue,
                            std::string_view subKey) {
    auto* core = CoreAccess("GetInt");
    return core ? core->GetInt(bucketKey, defaultValue, subKey) : defaultValue;
}

// Without the core services the value is dropped after the log line, and the caller is not told.
// The other setters below behave the same way.
void Zembra::SetInt(std::string_view bucketKey, std::int32_t value, std::string_view subKey) {
    if (auto* core = CoreAccess("SetInt")) core->SetInt(bucketKey, value, subKey);
}

// A plain read followed by a write, with 0 as the start for a counter that has no value. The sum
// is made in unsigned arithmetic, where wrapping is defined: 2147483647 plus 1 gives -2147483648,
// and 5 plus -2 still gives 3. Without the core services nothing is stored, yet the result is the
// increment, since the read gave 0.
std::int32_t Zembra::IncrementAndSetInt(std::string_view bucketKey, std::string_view subKey,
                                        std::int32_t increment) {
    // A counter at the top of the range wraps round instead of overflowing.
    const auto sum =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(GetInt(bucketKey, 0, subKey)) +
                                  static_cast<std::uint32_t>(increment));
    SetInt(bucketKey, sum, subKey);
    return sum;
}

float Zembra::GetFloat(std::string_view bucketKey, float defaultValue, std::string_view subKey) {
    auto* core = CoreAccess("GetFloat");
    return core ? core->GetFloat(bucketKey, defaultValue, subKey) : defaultValue;
}

bool Zembra::GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey) {
    auto* core = CoreAccess("GetBool");
    return core ? core->GetBool(bucketKey, defaultValue, subKey) : defaultValue;
}

std::int64_t Zembra::GetLong(std::string_view bucketKey, std::int64_t defaultValue,
                             std::string_view subKey) {
    auto* core = CoreAccess("GetLong");
    return core ? core->GetLong(bucketKey, defaultValue, subKey) : defaultValue;
}

// The default arrives as a view but is returned as a string of its own, so the result stays valid
// after the text behind the view is gone.
std::string Zembra::GetString(std::string_view bucketKey, std::string_view defaultValue,
                              std::string_view subKey) {
    auto* core = CoreAccess("GetString");
    return core ? core->GetString(bucketKey, defaultValue, subKey) : std::string(defaultValue);
}

void Zembra::SetFloat(std::string_view bucketKey, float value, std::string_view subKey) {
    if (auto* core = CoreAccess("SetFloat")) core->SetFloat(bucketKey, value, subKey);
}

void Zembra::SetBool(std::string_view bucketKey, bool value, std::string_view subKey) {
    if (auto* core = CoreAccess("SetBool")) core->SetBool(bucketKey, value, subKey);
}

void Zembra::SetLong(std::string_view bucketKey, std::int64_t value, std::string_view subKey) {
    if (auto* core = CoreAccess("SetLong")) core->SetLong(bucketKey, value, subKey);
}

void Zembra::SetString(std::string_view bucketKey, std::string_view value,
                       std::string_view subKey) {
    if (auto* core = CoreAccess("SetString")) core->SetString(bucketKey, value, subKey);
}
