#pragma once

#include "core/Utils/TimeUtils.h"
#include "core/json/JsonValue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBCore::SaveData {
class SaveDataManager;
}

namespace ZBCore::Stats {

// How the player uses the application: boots, sessions, plays, interstitials watched, install
// time, foreground time and the versions installed. The counters live in the bucket
// "BUCKET_USE_STATS"; this object writes them to the save-data manager's memory and the manager's
// own pause and quit handling, later in the same fan-out, puts them on disk.
//
// Life cycle (driven by the start-up object):
//   1. Construction starts the first session clock.
//   2. Initialise(saveDataManager, services) counts the boot (the boot counts no session).
//   3. DoOnApplicationPause(true) closes the session: finish time and foreground time saved,
//      the "session_length" event sent (not again on a second pause in a row).
//      DoOnApplicationPause(false) counts a new session.
//
// What it needs of other services comes in as Services, each optional; the start-up object
// fills them from the service facade. Main thread only.
class UseStatsManager {
public:
    static constexpr const char* TRIGGER_TYPE_SESSION_COUNT = "session_count";
    static constexpr const char* TRIGGER_TYPE_BOOT_COUNT = "boot_count";
    static constexpr const char* TRIGGER_TYPE_TIME_SINCE_INSTALL = "time_since_install";
    static constexpr const char* TRIGGER_TYPE_TIME_SINCE_SESSION_START = "time_since_session_start";
    static constexpr const char* TRIGGER_TYPE_TIME_SINCE_LAST_OFFER = "time_since_last_offer";

    static constexpr const char* SESSION_LENGTH_EVENT = "session_length";
    // Sessions this short or shorter send no session-length event.
    static constexpr std::int64_t MIN_REPORTED_SESSION_MS = 1000;

    struct VisibleAnalyticItem {
        std::int32_t layerValue = 0;
        std::int32_t sortOrder = 0;
        std::string itemName;
    };

    // One direct child of the core canvas, as the session-length event looks at it.
    struct CanvasChild {
        std::string name;
        bool active = true;
        // A canvas on the child or its nearest ancestor; without one the child is skipped.
        bool hasCanvas = true;
        std::int32_t sortingLayerValue = 0;
        std::int32_t sortingOrder = 0;
        bool isPopUp = false;  // carries a pop-up component
    };

    struct EventParam {
        std::string name;
        JsonValue value;
    };

    struct Services {
        // Whether an ad is showing (the ads access); empty: false.
        std::function<bool()> isAdShowing;
        // The core canvas's direct children in sibling order; empty: no canvas.
        std::function<std::vector<CanvasChild>()> canvasChildren;
        // Sends a named event through the analytics dispatcher; empty: no dispatcher, nothing
        // is sent.
        std::function<void(std::string_view eventName, const std::vector<EventParam>& params)>
            sendEvent;
        // Raised after a play is counted (the core hub's new-play-recorded event).
        std::function<void()> newPlayRecorded;
    };

    // `now` gives epoch milliseconds; empty: TimeUtils::GetEpochTimeMills.
    explicit UseStatsManager(std::function<std::int64_t()> now = {});

    void Initialise(SaveData::SaveDataManager* saveDataManager, Services services = {});
    void DoOnApplicationPause(bool paused);
    void RecordANewPlay();

    std::int32_t GetNumberOfBoots() const;
    std::int32_t GetNumberOfBootsThisVersion() const;
    std::int32_t GetNumberOfSessions() const;
    std::int32_t GetNumberOfSessionsThisVersion() const;
    std::int32_t GetTotalNumberOfPlays() const;
    std::int32_t GetInterstitialsWatched() const;
    std::int64_t GetInstallTime() const;
    std::int64_t GetLastSessionFinishedTimeStamp() const;
    std::int64_t GetSessionStartTime() const { return m_sessionStartTime; }
    std::int32_t GetNumberOfPlaysThisBoot() const { return m_gamesPlayedThisBoot; }
    std::int64_t GetTimeSinceSessionStartTime() const;
    std::int64_t GetTimeSinceInstallTime() const;
    // Saved foreground time plus, while not paused, the running session; ms.
    std::int64_t GetAccumulativeSessionTime() const;
    std::int64_t GetAccumulativeSessionTimeSeconds() const;
    // The running version differs from the first one installed (or that is unknown).
    bool GetHasBeenUpdated() const;
    // The install moment as a UTC date and time.
    Utils::TimeUtils::DateTime DateTimeSinceInstall() const;
    // Whole days from the install moment (UTC) to the local date and time now, both at face
    // value.
    std::int64_t NumberOfDaysSinceInstall() const;
    // Days from the install moment's UTC calendar date to today's local calendar date.
    std::int64_t NumberOfDaysSinceInstallIgnoringTime() const;

    void SendSessionLengthAnalytic();

    static void NewBestItem(std::optional<VisibleAnalyticItem>& item, std::int32_t layerValue,
                            std::int32_t sortOrder, std::string_view name);
    // Takes the candidate when there is no best yet, when its layer is higher, or on the same
    // layer with a higher order; on a full tie the first one met stays.
    static void CompareBestItem(std::optional<VisibleAnalyticItem>& bestItem,
                                std::int32_t layerValue, std::int32_t sortingOrder,
                                std::string_view itemName);

private:
    std::int64_t Now() const;
    std::int32_t SavedInt(const char* key) const;
    std::int64_t SavedLong(const char* key) const;

    std::function<std::int64_t()> m_now;
    SaveData::SaveDataManager* m_saveData = nullptr;
    Services m_services;
    std::int32_t m_gamesPlayedThisBoot = 0;
    std::int64_t m_sessionStartTime = 0;
    bool m_paused = false;
};

}  // namespace ZBCore::Stats
