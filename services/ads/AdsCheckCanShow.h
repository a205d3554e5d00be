#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ZBGameSettings {
class GameSettings;
}

namespace ZBAds {

// Interstitial pacing: whether an interstitial may show at a location now. In order: start
// delays from the launch of the process (a longer one on the first boot), a cooldown after the
// last rewarded ad, a global cooldown after the last interstitial (longer once consent was
// refused), and the per-location rules of the remote settings. Every comparison is strict. The
// times live in memory only, shared by every checker, and start at 0 each launch.
class AdsCheckCanShow {
public:
    // Where the decision's inputs come from; tests replace them.
    struct Inputs {
        std::function<std::int64_t()> epochMillis;
        std::function<float()> realtimeSinceStartup;
        std::function<std::int32_t()> numberOfBoots;
        std::function<bool()> hasAnsweredGDPR;
        std::function<bool()> hasGivenConsent;
        std::function<std::shared_ptr<ZBGameSettings::GameSettings>()> settings;
    };

    // Subscribes to the rewarded, interstitial and promotion shown events.
    AdsCheckCanShow();
    ~AdsCheckCanShow();
    AdsCheckCanShow(const AdsCheckCanShow&) = delete;
    AdsCheckCanShow& operator=(const AdsCheckCanShow&) = delete;

    bool CanShowInterstitialAtLocation(const std::string& location) const;
    bool CanShowAnyInterstitial() const;
    std::int64_t GetInterstitialGlobalCoolDown() const;

    // An empty location refreshes nothing.
    void UpdateLastInterstialAdTime(const std::string& location);
    void UpdateLastRewardAdTime(const std::string& location);

    // The real clocks, the use stats, the consent access and the settings access.
    static Inputs DefaultInputs();
    // Fields left empty keep the real source.
    static void SetInputs(Inputs inputs);
    // Launch state again: times 0, no location times, real inputs (tests).
    static void Reset();

private:
    static inline std::int64_t m_timeSinceLastRewardAd = 0;
    static inline std::int64_t m_timeSinceLastInterstitial = 0;
    static std::map<std::string, std::int64_t>& LocationTimes();
    static Inputs& CurrentInputs();
};

}  // namespace ZBAds
