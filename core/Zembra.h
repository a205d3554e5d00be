#pragma once

#include "core/Audio/AudioManager.h"
#include "core/Haptics/HapticsManager.h"
#include "core/Services/IAdsManager.h"
#include "core/Services/IAnalytics.h"
#include "core/Services/IGameSettingsManager.h"
#include "core/Utils/CompositeFormat.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The game's one-line way into the services layer: save values, the settings
// document, localised text, ads, named analytics events, sounds, haptics, the
// rate prompt, the information pop-up, the connection check and special
// offers. Each method fetches one access of the service facade and calls it;
// a few add a small step (the rewarded-ad wrapper, formatted text, a counter
// increment, the rewarded-offer count). It keeps no state.
//
// For use after start-up. Where the access is there but its service is
// missing, the access's default is the answer. Called before the access is
// registered (a caller's error), a method logs it and gives the same default.
//
// Main thread only.
class Zembra {
public:
    using VideoResult = ZBCore::Services::IAdsManager::VideoResult;
    using HapticType = ZBHaptics::HapticsManager::HapticType;
    using ProgressPhase = ZBCore::Services::IAnalyticsHandler::ProgressPhase;
    using ProgressState = ZBCore::Services::IAnalyticsHandler::ProgressState;

    // Localised texts of the rewarded-ad wrapper's pop-up.
    static constexpr const char* NO_AD_TO_SHOW_TEXT = "PopupNoConnection.NoAdToShow";

    Zembra() = delete;

    // Ads.
    static void EnableBannerAds(bool enabled);
    // A rewarded video at `location`. Offline: the information pop-up, and
    // `fail` when it closes. Otherwise the video's result decides: Finished
    // calls `success`; Skipped calls `fail`; Failed shows the pop-up with the
    // no-ad text and FailedNoInternet with its own text, each calling `fail` at
    // once. `success` is required. With no live ads manager: `fail` at once.
    static void ShowRewardAd(const std::string& location, std::function<void()> success,
                             std::function<void()> fail = {});
    // The toolkit's interstitial shortcut: `finished` once the interstitial
    // flow ends, shown or not (at once with no live ads manager).
    static void ShowInterstitialAd(const std::string& location,
                                   std::function<void()> finished = {});

    static std::shared_ptr<ZBGameSettings::GameSettings> GetGameSettings();
    static bool CheckCanPlay(std::function<void()> closeCallback = {});
    static bool IsInAirplaneMode();
    // Always allowed over other pop-ups.
    static bool TryToShowSpecialOfferAtLocation(const std::string& location);

    // The localised text of `key` as a composite format over `formatting`
    // ({0} is the first); a malformed format gives the text unformatted.
    static std::string GetLocalisedText(const std::string& key,
                                        const std::vector<ZBCore::Utils::FormatArg>& formatting);
    static std::string GetLocalisedText(const std::string& key);

    // Analytics.
    static void SendEvent(const std::string& eventName);
    static void SendProgressionEvent(int level, int stage, ProgressPhase phase,
                                     ProgressState progressState, int score = -1);
    // One more rewarded-video offer on the open offered record.
    static void IncreaseRewardAdOfferedCount();

    // Audio: channel 1 is music, 2 sound effects.
    static void PlaySFX(const ZBAudio::AudioClipReference* clipRef, int delay = 0,
                        bool force = true, bool looping = false,
                        std::function<void()> callback = {},
                        int channel = ZBAudio::AudioManager::CHANNEL_SFX, float pitch = 1.0f);
    static void StopSFX(int channel = ZBAudio::AudioManager::CHANNEL_SFX);
    static void PlayMusic(const ZBAudio::AudioClipReference* clipRef, int delay = 0,
                          bool force = true, bool looping = false,
                          std::function<void()> callback = {},
                          int channel = ZBAudio::AudioManager::CHANNEL_MUSIC, float pitch = 1.0f);
    static void PlayOneShotSFX(const ZBAudio::AudioClipReference* clip, float volume = 1.0f,
                               int channel = ZBAudio::AudioManager::CHANNEL_SFX,
                               float pitch = 1.0f);
    static void SetChannelVolume(int channel, float volume);
    static void SetChannelVolumeInTime(int channel, float volume, float time);

    // Haptics.
    static void TriggerHaptics(HapticType type);
    static void TriggerHapticsBurst(int hapticBurstAmount = 15,
                                    float timeBetweenHapticsBurst = 0.1f,
                                    HapticType hapticType = ZBHaptics::HapticsManager::MEDIUM,
                                    bool useRealTime = false);

    // Counts a play in the use statistics.
    static void RecordNewPlay();
    static void ShowRateUs();
    static void ShowPopUpInfo(std::function<void()> closedCallback,
                              std::optional<std::string> overrideBodyText = std::nullopt);

    // Save values, by key and optional sub-key. Writes stay in memory until
    // the next save (Save, or the application pausing or quitting).
    static void Save();
    static std::int32_t GetInt(std::string_view bucketKey, std::int32_t defaultValue,
                               std::string_view subKey = {});
    static void SetInt(std::string_view bucketKey, std::int32_t value,
                       std::string_view subKey = {});
    // Reads with default 0, adds `increment`, writes and returns the sum.
    static std::int32_t IncrementAndSetInt(std::string_view bucketKey, std::string_view subKey = {},
                                           std::int32_t increment = 1);
    static float GetFloat(std::string_view bucketKey, float defaultValue,
                          std::string_view subKey = {});
    static bool GetBool(std::string_view bucketKey, bool defaultValue,
                        std::string_view subKey = {});
    static std::int64_t GetLong(std::string_view bucketKey, std::int64_t defaultValue,
                                std::string_view subKey = {});
    static std::string GetString(std::string_view bucketKey, std::string_view defaultValue,
                                 std::string_view subKey = {});
    static void SetFloat(std::string_view bucketKey, float value, std::string_view subKey = {});
    static void SetBool(std::string_view bucketKey, bool value, std::string_view subKey = {});
    // Kept as decimal text.
    static void SetLong(std::string_view bucketKey, std::int64_t value,
                        std::string_view subKey = {});
    static void SetString(std::string_view bucketKey, std::string_view value,
                          std::string_view subKey = {});
    template <class T>
    static std::vector<T> GetList(std::string_view bucketKey, std::string_view subKey = {}) {
        auto* core = CoreAccess("GetList");
        return core ? core->GetList<T>(bucketKey, subKey) : std::vector<T>();
    }
    template <class T>
    static void SetList(std::string_view bucketKey, const std::vector<T>& value,
                        std::string_view subKey = {}) {
        if (auto* core = CoreAccess("SetList")) core->SetList<T>(bucketKey, value, subKey);
    }
    template <class K, class V>
    static std::map<K, V> GetDictionary(std::string_view bucketKey, std::string_view subKey = {}) {
        auto* core = CoreAccess("GetDictionary");
        return core ? core->GetDictionary<K, V>(bucketKey, subKey) : std::map<K, V>();
    }
    template <class K, class V>
    static void SetDictionary(std::string_view bucketKey, const std::map<K, V>& value,
                              std::string_view subKey = {}) {
        if (auto* core = CoreAccess("SetDictionary"))
            core->SetDictionary<K, V>(bucketKey, value, subKey);
    }

private:
    // The core access, or null with a log line naming the operation.
    static ZBCore::Ziroduzi::CoreAccess* CoreAccess(const char* operation);
};
