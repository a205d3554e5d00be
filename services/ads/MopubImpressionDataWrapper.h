#pragma once

#include "platform/ads/AdMediationSdk.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZBAds {

// The impression-level data of one format's current ad (interstitial or rewarded), held from
// its load until the next load starts, so every record and upload of a show names that ad.
// Load times are epoch ms and leave out the time the application spent paused after the load
// began. Main thread.
class MopubImpressionDataWrapper {
public:
    using Clock = std::function<std::int64_t()>;

    // A new load: no data, and a unique id of its own, so a show whose load brought no data
    // reports empty values under its own id, never the previous ad's.
    void StartLoad();
    // The first data of a load is kept; false (nothing changed) for any later one.
    bool AdLoaded(const Platform::Ads::ImpressionData& data);
    bool IsLoaded() const { return m_loaded; }
    // The JSON text when loaded, else empty.
    std::string GetJsonRepresenation() const;
    const std::string& GetAdUniqueID() const { return m_adUniqueId; }
    const Platform::Ads::ImpressionData& GetMopubData() const { return m_impressionData; }
    std::int64_t GetLoadDuration() const { return m_loadedTime - m_loadStartTime; }
    void OnPause(bool paused);

    // Epoch ms; the system clock unless a test sets one (null: back to it).
    static void SetClock(Clock clock);

    static constexpr const char* EMPTY_JSON = "emptyJsonRepresentation";

private:
    static std::int64_t Now();

    Platform::Ads::ImpressionData m_impressionData;
    std::int64_t m_loadStartTime = 0;
    std::int64_t m_loadedTime = 0;
    std::int64_t m_lastPauseTime = 0;
    bool m_loaded = false;
    bool m_paused = false;
    std::string m_adUniqueId;
};

}  // namespace ZBAds
