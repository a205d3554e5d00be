/*
 * Keeps usage counters and time stamps by reading and rewriting single values in the save-data
 * manager, using a clock the constructor can be given. Initialise attaches the manager and counts
 * the boot, pause and resume calls then close and open sessions, and the getters read the saved
 * values back or derive spans from them. The session start, the paused flag and the plays of this
 * boot live only in memory. Until a manager is attached, saved numbers read as 0 and nothing is
 * written.
 */
#include "core/UseStats/UseStatsManager.h"

#include "core/SaveData/Buckets/BucketUseStats.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Utils/Application.h"

#include <chrono>

namespace ZBCore::Stats {

using SaveData::BucketUseStats;
using Utils::TimeUtils;

// m_now is not empty after this, so Now() calls it unchecked; the body already needs it to start
// the first session.
UseStatsManager::UseStatsManager(std::function<std::int64_t()> now)
    : m_now(now ? std::move(now) : std::function<std::int64_t()>(&TimeUtils::GetEpochTimeMills)) {
    m_sessionStartTime = Now();
}

std::int64_t UseStatsManager::Now() const {
    return m_now();
}

std::int32_t UseStatsManager::SavedInt(const char* key) const {
    return m_saveData ? m_saveData->GetInt(key, {}, 0) : 0;
}

std::int64_t UseStatsManager::SavedLong(const char* key) const {
    return m_saveData ? m_saveData->GetLong(key, {}, 0) : 0;
}

// With a null manager the services are still stored, so events can go out, but no boot is counted.
void UseStatsManager::Initialise(SaveData::SaveDataManager* saveDataManager, Services services) {
    m_saveData = saveDataManager;
    m_services = std::move(services);
    if (m_saveData == nullptr) return;
    SaveData::SaveDataManager& save = *m_saveData;
    const std::string version = Utils::Application::GetApplicationVersion();

    // 0 stands for never saved, so later boots leave the first install time as it is.
    if (save.GetLong(BucketUseStats::STATS_INSTALL_TIME, {}, 0) == 0) {
        save.SetLong(BucketUseStats::STATS_INSTALL_TIME, {}, Now());
    }
    save.SetInt(BucketUseStats::STATS_BOOT_COUNT, {},
                save.GetInt(BucketUseStats::STATS_BOOT_COUNT, {}, 0) + 1);
    // Raised first and perhaps zeroed below: with 4 saved, a boot of the same version gives 5,
    // while a boot of a changed version gives 0 and the one after it 1.
    save.SetInt(BucketUseStats::STATS_BOOT_COUNT_THIS_VERSION, {},
                save.GetInt(BucketUseStats::STATS_BOOT_COUNT_THIS_VERSION, {}, 0) + 1);
    // The first boot of any version, a fresh install included, ends at 0 boots this version.
    if (save.GetString(BucketUseStats::CURRENT_INSTALL_VERSION, {}, "") != version) {
        save.SetInt(BucketUseStats::STATS_SESSION_COUNT_THIS_VERSION, {}, 0);
        save.SetInt(BucketUseStats::STATS_BOOT_COUNT_THIS_VERSION, {}, 0);
        save.SetString(BucketUseStats::CURRENT_INSTALL_VERSION, {}, version);
    }
    // Written only while empty, so it keeps the first version through later updates;
    // GetHasBeenUpdated compares against it.
    if (save.GetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, {}, "").empty()) {
        save.SetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, {}, version);
    }
}

// With 60000 ms saved and a session begun at 5000, a pause at 35000 saves a total of 90000. A
// repeated pause at 50000 saves 90000 again, because m_paused now keeps the running span out, but
// it does move the finish time to 50000.
void UseStatsManager::DoOnApplicationPause(bool paused) {
    if (paused) {
        if (m_saveData != nullptr) {
            m_saveData->SetLong(BucketUseStats::STATS_SESSION_FINISHED_TIME_STAMP, {}, Now());
            // Taken before m_paused is set, so the session ending now is included.
            m_saveData->SetLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME, {},
                                GetAccumulativeSessionTime());
        }
        // A second pause in a row closes no session: its length would count time in the
        // background and report the session twice.
        if (!m_paused) SendSessionLengthAnalytic();
        m_paused = true;
        return;
    }
    if (m_saveData != nullptr) {
        m_saveData->SetInt(BucketUseStats::STATS_SESSION_COUNT, {},
                           SavedInt(BucketUseStats::STATS_SESSION_COUNT) + 1);
        m_saveData->SetInt(BucketUseStats::STATS_SESSION_COUNT_THIS_VERSION, {},
                           SavedInt(BucketUseStats::STATS_SESSION_COUNT_THIS_VERSION) + 1);
    }
    // Restarting the clock here keeps background time out of the next session's length and out of
    // the foreground total.
    m_sessionStartTime = Now();
    m_paused = false;
}

void UseStatsManager::RecordANewPlay() {
    ++m_gamesPlayedThisBoot;
    if (m_saveData != nullptr) {
        m_saveData->SetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS, {},
                           SavedInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS) + 1);
    }
    // Raised last, so a listener that reads the play counts finds this play already in them.
    if (m_services.newPlayRecorded) m_services.newPlayRecorded();
}

std::int32_t UseStatsManager::GetNumberOfBoots() const {
    return SavedInt(BucketUseStats::STATS_BOOT_COUNT);
}

std::int32_t UseStatsManager::GetNumberOfBootsThisVersion() const {
    return SavedInt(BucketUseStats::STATS_BOOT_COUNT_THIS_VERSION);
}

std::int32_t UseStatsManager::GetNumberOfSessions() const {
    return SavedInt(BucketUseStats::STATS_SESSION_COUNT);
}

std::int32_t UseStatsManager::GetNumberOfSessionsThisVersion() const {
    return SavedInt(BucketUseStats::STATS_SESSION_COUNT_THIS_VERSION);
}

std::int32_t UseStatsManager::GetTotalNumberOfPlays() const {
    return SavedInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS);
}

// This class only reads this counter; none of its methods raises it.
std::int32_t UseStatsManager::GetInterstitialsWatched() const {
    return SavedInt(BucketUseStats::INTERSTITIALS_WATCHED);
}

std::int64_t UseStatsManager::GetInstallTime() const {
    return SavedLong(BucketUseStats::STATS_INSTALL_TIME);
}

std::int64_t UseStatsManager::GetLastSessionFinishedTimeStamp() const {
    return SavedLong(BucketUseStats::STATS_SESSION_FINISHED_TIME_STAMP);
}

// Pausing leaves the session start alone, so this span keeps growing in the background until a
// resume resets it.
std::int64_t UseStatsManager::GetTimeSinceSessionStartTime() const {
    return Now() - m_sessionStartTime;
}

std::int64_t UseStatsManager::GetTimeSinceInstallTime() const {
    return Now() - GetInstallTime();
}

// Without a manager this is 0 even while a session runs.
std::int64_t UseStatsManager::GetAccumulativeSessionTime() const {
    if (m_saveData == nullptr) return 0;
    std::int64_t total = SavedLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME);
    if (!m_paused) total += Now() - m_sessionStartTime;
    return total;
}

std::int64_t UseStatsManager::GetAccumulativeSessionTimeSeconds() const {
    return GetAccumulativeSessionTime() / 1000;
}

// Tests for any difference, not for a newer version: a downgrade counts as an update, and going
// back to the first version gives false again.
bool UseStatsManager::GetHasBeenUpdated() const {
    const std::string original =
        m_saveData ? m_saveData->GetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, {}, "") : "";
    return Utils::Application::GetApplicationVersion() != original;
}

// Converts the install moment itself, not the time elapsed since it.
TimeUtils::DateTime UseStatsManager::DateTimeSinceInstall() const {
    return TimeUtils::GetDateTimeFromEpochTime(GetInstallTime());
}

// Counts full 24-hour spans: installed at 23:00 and asked at 01:00 the next day, the 2 hours
// divide down to 0 days.
std::int64_t UseStatsManager::NumberOfDaysSinceInstall() const {
    const std::int64_t localNow = TimeUtils::ToLocalFaceValue(Now());
    return (localNow - GetInstallTime()) / TimeUtils::MS_IN_DAYS;
}

// Floors each moment to its day before subtracting, so the time of day drops out: from 23:00 to
// 01:00 the next day gives 1, where NumberOfDaysSinceInstall gives 0.
std::int64_t UseStatsManager::NumberOfDaysSinceInstallIgnoringTime() const {
    using namespace std::chrono;
    const auto day = [](std::int64_t ms) {
        return floor<days>(sys_time<milliseconds>(milliseconds(ms))).time_since_epoch().count();
    };
    return day(TimeUtils::ToLocalFaceValue(Now())) - day(GetInstallTime());
}

void UseStatsManager::NewBestItem(std::optional<VisibleAnalyticItem>& item, std::int32_t layerValue,
                                  std::int32_t sortOrder, std::string_view name) {
    if (!item) item.emplace();
    item->layerValue = layerValue;
    item->sortOrder = sortOrder;
    item->itemName = std::string(name);
}

void UseStatsManager::CompareBestItem(std::optional<VisibleAnalyticItem>& bestItem,
                                      std::int32_t layerValue, std::int32_t sortingOrder,
                                      std::string_view itemName) {
    // The order counts only on equal layers: against a best of layer 2, order 5, a candidate (3,
    // 0) or (2, 6) wins, and (2, 5) or (1, 9) does not.
    if (!bestItem || layerValue > bestItem->layerValue ||
        (layerValue == bestItem->layerValue && sortingOrder > bestItem->sortOrder)) {
        NewBestItem(bestItem, layerValue, sortingOrder, itemName);
    }
}

// Reports the span from m_sessionStartTime to now without ending the session; the start time and
// m_paused stay as they are, so the caller guards against a repeat.
void UseStatsManager::SendSessionLengthAnalytic() {
    const std::int64_t now = Now();
    const std::int64_t length = now - m_sessionStartTime;
    // The limit itself is excluded: 1000 ms sends nothing, 1001 ms is reported.
    if (length <= MIN_REPORTED_SESSION_MS) return;

    std::vector<EventParam> params;
    params.push_back({"start_time", JsonValue(m_sessionStartTime)});
    params.push_back({"end_time", JsonValue(now)});
    params.push_back({"session_length", JsonValue(length)});
    // The first test is needed because calling an empty std::function throws.
    params.push_back({"ad_showing", JsonValue(m_services.isAdShowing && m_services.isAdShowing())});

    std::optional<VisibleAnalyticItem> bestPopUp;
    std::optional<VisibleAnalyticItem> bestScreen;
    if (m_services.canvasChildren) {
        const std::vector<CanvasChild> children = m_services.canvasChildren();
        // Runs from the last sibling to the first. CompareBestItem keeps the first one met on a
        // tie, so the later sibling wins when layer and order are equal.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (!it->active || !it->hasCanvas) continue;
            CompareBestItem(it->isPopUp ? bestPopUp : bestScreen, it->sortingLayerValue,
                            it->sortingOrder, it->name);
        }
    }
    // A name is added only when a child of that kind was found, so receivers must accept events
    // without either parameter.
    if (bestPopUp) params.push_back({"pop_up_name", JsonValue(bestPopUp->itemName)});
    if (bestScreen) params.push_back({"screen_name", JsonValue(bestScreen->itemName)});

    if (m_services.sendEvent) m_services.sendEvent(SESSION_LENGTH_EVENT, params);
}

}  // namespace ZBCore::Stats
