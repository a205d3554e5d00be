/*
 * Checks how use statistics are counted, timed and kept across simulated runs of the program. A
 * test boots the manager over a clock it moves by hand, sends pause and resume notices, and
 * restarts to see which values came back from the save data. Whatever has not been saved before a
 * restart is lost, so the order of pause, save and reboot matters. The session event is caught by
 * a hook and compared with the chosen canvas and ad state. The last tests cover day counting in a
 * local time zone and the rule for picking the topmost item.
 */
#include "core/SaveData/Buckets/BucketUseStats.h"
#include "core/UseStats/UseStatsManager.h"
#include "tests/core/SaveData/SaveDataTestSupport.h"
#include "tests/core/TimeZoneGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ZBCore::SaveData::BucketUseStats;
using ZBCore::SaveData::SaveDataManager;
using ZBCore::Stats::UseStatsManager;

// Milliseconds since the epoch, the unit of every time in these tests.
constexpr std::int64_t START = 1629448894865;

// Owns its strings, because the hook receives the event name as a view that need not outlive the
// call.
struct SentEvent {
    std::string name;
    std::vector<std::pair<std::string, JsonValue>> params;
};

// A run of the program: the save-data manager and use statistics over a test clock, with the
// analytics, ads and canvas stand-ins the test sets.
class UseStatsTest : public CoreTest::SaveDataFixture {
protected:
    // Starts a run: loads the save data, then puts a new statistics manager on top. The reference
    // it returns is good only until the next call, which replaces m_stats, so the tests take a new
    // one after each reboot.
    UseStatsManager& BootStats() {
        Boot();
        // The clock reads m_now at each call, so a test moves time simply by changing that member.
        m_stats = std::make_unique<UseStatsManager>([this] { return m_now; });
        UseStatsManager::Services services;
        services.isAdShowing = [this] { return m_adShowing; };
        services.canvasChildren = [this] { return m_canvas; };
        services.sendEvent = [this](std::string_view name,
                                    const std::vector<UseStatsManager::EventParam>& params) {
            SentEvent event{std::string(name), {}};
            for (const auto& p : params)
                event.params.emplace_back(p.name, p.value);
            m_events.push_back(std::move(event));
        };
        services.newPlayRecorded = [this] { ++m_playEvents; };
        m_stats->Initialise(m_manager.get(), std::move(services));
        return *m_stats;
    }
    // Ends the run the way the platform does: the pause notice, then the manager's save.
    UseStatsManager& PauseSaveAndReboot() {
        Pause();
        Restart();
        return BootStats();
    }
    void Pause() {
        // The statistics come first so that the closing session is already in the save data when
        // the manager saves on its own notice. The other way round, a restart would lose that
        // session.
        m_stats->DoOnApplicationPause(true);
        m_manager->DoOnApplicationPause(true);
    }
    void Resume() {
        m_stats->DoOnApplicationPause(false);
        m_manager->DoOnApplicationPause(false);
    }
    // The odd default tells a key that was never written from one that holds an empty string.
    std::string Saved(const char* key) { return m_manager->GetString(key, "", "<absent>"); }

    std::int64_t m_now = START;
    bool m_adShowing = false;
    std::vector<UseStatsManager::CanvasChild> m_canvas;
    std::vector<SentEvent> m_events;
    int m_playEvents = 0;
    std::unique_ptr<UseStatsManager> m_stats;
};

// The first boot gives 1 in total but 0 for the version, so the version count stays one behind: 2
// and 1 on the second boot, 3 and 2 on the third.
TEST_F(UseStatsTest, BootsCountAcrossRestartsAndTheFirstOfAVersionEndsAtZero) {
    UseStatsManager& first = BootStats();
    EXPECT_EQ(first.GetNumberOfBoots(), 1);
    EXPECT_EQ(first.GetNumberOfBootsThisVersion(), 0);
    EXPECT_EQ(first.GetInstallTime(), START);
    EXPECT_EQ(Saved(BucketUseStats::CURRENT_INSTALL_VERSION), "1.1.4.1240");
    EXPECT_EQ(Saved(BucketUseStats::ORIGINAL_INSTALL_VERSION), "1.1.4.1240");
    EXPECT_EQ(first.GetNumberOfSessions(), 0);  // the boot itself counts no session
    EXPECT_FALSE(first.GetHasBeenUpdated());

    m_now += 60000;
    UseStatsManager& second = PauseSaveAndReboot();
    EXPECT_EQ(second.GetNumberOfBoots(), 2);
    EXPECT_EQ(second.GetNumberOfBootsThisVersion(), 1);
    EXPECT_EQ(second.GetInstallTime(), START);

    UseStatsManager& third = PauseSaveAndReboot();
    EXPECT_EQ(third.GetNumberOfBoots(), 3);
    EXPECT_EQ(third.GetNumberOfBootsThisVersion(), 2);
}

TEST_F(UseStatsTest, AKilledRunKeepsOnlyWhatWasSaved) {
    BootStats();
    m_manager->Save();
    // The first boot's count of 1 is saved. The second boot counts to 2 but is lost, so the third
    // reads 1 again and also arrives at 2.
    Restart();  // killed: no pause notice after the boot's save
    BootStats();
    Restart();  // killed before any save
    EXPECT_EQ(BootStats().GetNumberOfBoots(), 2);
}

TEST_F(UseStatsTest, FirstBootAfterAnUpdateRestartsTheVersionCounters) {
    SaveDataManager& save = Boot();
    // Written through the save-data manager alone, with no statistics running, to leave behind the
    // state of an older version.
    save.SetInt(BucketUseStats::STATS_BOOT_COUNT, "", 5);
    save.SetInt(BucketUseStats::STATS_BOOT_COUNT_THIS_VERSION, "", 3);
    save.SetInt(BucketUseStats::STATS_SESSION_COUNT, "", 9);
    save.SetInt(BucketUseStats::STATS_SESSION_COUNT_THIS_VERSION, "", 4);
    save.SetString(BucketUseStats::CURRENT_INSTALL_VERSION, "", "1.1.3.1100");
    save.SetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, "", "1.0.0.900");
    save.SetLong(BucketUseStats::STATS_INSTALL_TIME, "", 1000);
    save.Save();
    Restart();

    UseStatsManager& stats = BootStats();
    // The total goes from 5 to 6, while the version's boots drop from 3 to 0 and its sessions from
    // 4 to 0. Total sessions, install time and original version are carried over, and that
    // original version differs from the current one.
    EXPECT_EQ(stats.GetNumberOfBoots(), 6);
    EXPECT_EQ(stats.GetNumberOfBootsThisVersion(), 0);
    EXPECT_EQ(stats.GetNumberOfSessions(), 9);
    EXPECT_EQ(stats.GetNumberOfSessionsThisVersion(), 0);
    EXPECT_EQ(Saved(BucketUseStats::CURRENT_INSTALL_VERSION), "1.1.4.1240");
    EXPECT_EQ(Saved(BucketUseStats::ORIGINAL_INSTALL_VERSION), "1.0.0.900");
    EXPECT_EQ(stats.GetInstallTime(), 1000);
    EXPECT_TRUE(stats.GetHasBeenUpdated());
}

TEST_F(UseStatsTest, ResumeCountsASessionAndPauseClosesIt) {
    UseStatsManager& stats = BootStats();
    m_now = START + 500;
    Resume();
    // The resume 500 ms after the boot counts the first session and also moves the session's start
    // to that moment.
    EXPECT_EQ(stats.GetNumberOfSessions(), 1);
    EXPECT_EQ(stats.GetNumberOfSessionsThisVersion(), 1);
    EXPECT_EQ(stats.GetSessionStartTime(), START + 500);

    m_now += 900;
    EXPECT_EQ(stats.GetAccumulativeSessionTime(), 900);  // the running session counts
    Pause();
    // The finish is the start at 500 plus 900 ms of running.
    EXPECT_EQ(stats.GetLastSessionFinishedTimeStamp(), START + 1400);
    EXPECT_EQ(stats.GetAccumulativeSessionTime(), 900);
    EXPECT_TRUE(m_events.empty()) << "a 900 ms session sends nothing";

    m_now += 5000;  // time in the background counts for nothing
    EXPECT_EQ(stats.GetAccumulativeSessionTime(), 900);
    Resume();
    m_now += 1000;
    // The limit is strict: a session of exactly 1000 ms adds its time, 900 + 1000 = 1900, but
    // sends no event. The 1001 ms further down is the shortest that does.
    Pause();
    EXPECT_TRUE(m_events.empty()) << "1000 ms is still too short";
    EXPECT_EQ(stats.GetAccumulativeSessionTime(), 1900);

    // Two pauses in a row: the second adds no time and reports no session.
    m_now += 700;
    // The session is already closed, so only the finish time stamp moves; the 700 ms are not
    // added.
    Pause();
    EXPECT_EQ(stats.GetAccumulativeSessionTime(), 1900);
    EXPECT_EQ(stats.GetLastSessionFinishedTimeStamp(), m_now);
    EXPECT_TRUE(m_events.empty());

    Resume();
    m_now += 1001;
    Pause();
    ASSERT_EQ(m_events.size(), 1u);
    // The third parameter is the session length. The total is now 900 + 1000 + 1001 = 2901 ms, and
    // whole seconds cut that to 2.
    EXPECT_EQ(m_events[0].params[2].second, JsonValue(std::int64_t{1001}));
    EXPECT_EQ(stats.GetAccumulativeSessionTimeSeconds(), 2);  // 2901 ms

    UseStatsManager& next = PauseSaveAndReboot();
    // Three resumes make three sessions; the reboot adds none. Its time does count, though: 250 ms
    // after the boot the total is 2901 + 250 = 3151.
    EXPECT_EQ(next.GetNumberOfSessions(), 3);
    EXPECT_EQ(next.GetAccumulativeSessionTime(), 2901);
    m_now += 250;
    EXPECT_EQ(next.GetAccumulativeSessionTime(), 3151) << "the boot's own session runs";
}

TEST_F(UseStatsTest, SessionLengthEventNamesTheTopPopUpAndScreen) {
    UseStatsManager& stats = BootStats();
    Resume();
    m_adShowing = true;
    // Screens and pop-ups compete separately. Hidden and NoCanvas have the highest values but are
    // passed over, one for being inactive and the other for having no canvas. PopUpHigh wins by
    // layer 3 against 2, in spite of the other's order of 50.
    m_canvas = {
        {.name = "ScreenLow", .sortingOrder = 5},
        {.name = "ScreenTop", .sortingLayerValue = 1, .sortingOrder = 2},
        {.name = "ScreenTie",
         .sortingLayerValue = 1,
         .sortingOrder = 2},  // a full tie: the later sibling, met first, stays
        {.name = "Hidden", .active = false, .sortingLayerValue = 9, .sortingOrder = 9},
        {.name = "NoCanvas", .hasCanvas = false, .sortingLayerValue = 9, .sortingOrder = 9},
        {.name = "PopUpHigh", .sortingLayerValue = 3, .isPopUp = true},
        {.name = "PopUpLower", .sortingLayerValue = 2, .sortingOrder = 50, .isPopUp = true},
    };
    m_now += 4000;
    Pause();
    ASSERT_EQ(m_events.size(), 1u);
    const SentEvent& event = m_events[0];
    EXPECT_EQ(event.name, "session_length");
    const std::vector<std::pair<std::string, JsonValue>> expected = {
        {"start_time", JsonValue(START)},
        {"end_time", JsonValue(START + 4000)},
        {"session_length", JsonValue(std::int64_t{4000})},
        {"ad_showing", JsonValue(true)},
        {"pop_up_name", JsonValue("PopUpHigh")},
        {"screen_name", JsonValue("ScreenTie")},
    };
    // The parameters are compared as a list, so their order counts as well as their values.
    EXPECT_EQ(event.params, expected);
    EXPECT_EQ(stats.GetTimeSinceSessionStartTime(), 4000);
}

TEST_F(UseStatsTest, SessionLengthEventWithoutCanvasOrAds) {
    m_stats = std::make_unique<UseStatsManager>([this] { return m_now; });
    std::vector<std::pair<std::string, JsonValue>> params;
    // Only the event hook is set. Without an ad hook the flag is sent as false, and without canvas
    // children the pop-up and screen names are left out altogether.
    UseStatsManager::Services services;
    services.sendEvent = [&params](std::string_view,
                                   const std::vector<UseStatsManager::EventParam>& sent) {
        for (const auto& p : sent)
            params.emplace_back(p.name, p.value);
    };
    m_stats->Initialise(&Boot(), std::move(services));
    // No resume comes first: the session that began with the boot is the one measured, and its
    // 2000 ms are long enough to be sent.
    m_now += 2000;
    m_stats->DoOnApplicationPause(true);
    const std::vector<std::pair<std::string, JsonValue>> expected = {
        {"start_time", JsonValue(START)},
        {"end_time", JsonValue(START + 2000)},
        {"session_length", JsonValue(std::int64_t{2000})},
        {"ad_showing", JsonValue(false)}};
    EXPECT_EQ(params, expected);
}

TEST_F(UseStatsTest, PlaysAreCountedForTheBootAndForEver) {
    UseStatsManager& stats = BootStats();
    stats.RecordANewPlay();
    stats.RecordANewPlay();
    EXPECT_EQ(stats.GetNumberOfPlaysThisBoot(), 2);
    EXPECT_EQ(stats.GetTotalNumberOfPlays(), 2);
    EXPECT_EQ(m_playEvents, 2);
    // Written straight to the save data, to show that the statistics of the next run read this
    // value from there.
    m_manager->SetInt(BucketUseStats::INTERSTITIALS_WATCHED, "", 4);

    UseStatsManager& next = PauseSaveAndReboot();
    next.RecordANewPlay();
    // The count for the boot starts again at 1, while the total continues from the saved 2 to 3.
    EXPECT_EQ(next.GetNumberOfPlaysThisBoot(), 1);
    EXPECT_EQ(next.GetTotalNumberOfPlays(), 3);
    EXPECT_EQ(next.GetInterstitialsWatched(), 4);
}

TEST_F(UseStatsTest, WithoutASaveDataManagerEveryCounterIsZero) {
    UseStatsManager stats([this] { return m_now; });
    stats.Initialise(nullptr);
    m_now += 5000;
    stats.DoOnApplicationPause(false);
    stats.RecordANewPlay();
    stats.DoOnApplicationPause(true);
    // The counters kept in the save data read zero when there is none, and the calls above must
    // cope with that and with no hooks. The plays of this boot live in memory, so that one still
    // reaches 1.
    EXPECT_EQ(stats.GetNumberOfBoots(), 0);
    EXPECT_EQ(stats.GetNumberOfSessions(), 0);
    EXPECT_EQ(stats.GetTotalNumberOfPlays(), 0);
    EXPECT_EQ(stats.GetInstallTime(), 0);
    EXPECT_EQ(stats.GetAccumulativeSessionTime(), 0);
    EXPECT_EQ(stats.GetNumberOfPlaysThisBoot(), 1);
}

TEST_F(UseStatsTest, DaysSinceInstallAgainstLocalTime) {
    // In this notation the sign is reversed: minus 5:30 means five and a half hours ahead of UTC.
    CoreTest::TimeZoneGuard zone("IST-5:30");
    m_now = 1629489600000;  // 2021-08-20 20:00 UTC: the install
    UseStatsManager& stats = BootStats();
    m_now = 1629658800000;  // 2021-08-22 19:00 UTC, 2021-08-23 00:30 local
    // The plain difference is 47 hours. The day count sets the local clock against the UTC install
    // time, so 5.5 hours are added: 52.5 hours hold two full days. Ignoring the time of day leaves
    // the calendar dates, three apart.
    EXPECT_EQ(stats.GetTimeSinceInstallTime(), 169200000);
    EXPECT_EQ(stats.NumberOfDaysSinceInstall(), 2);              // 2 days 4.5 hours
    EXPECT_EQ(stats.NumberOfDaysSinceInstallIgnoringTime(), 3);  // 20th to the 23rd
    EXPECT_EQ(ZBCore::Utils::TimeUtils::ConvertDateTimeToEpochTime(stats.DateTimeSinceInstall()),
              1629489600000);
}

TEST_F(UseStatsTest, BestItemTakesHigherLayersThenHigherOrders) {
    std::optional<UseStatsManager::VisibleAnalyticItem> best;
    // The first item is taken because best is still empty. After that layer 0 loses despite order
    // 99, an equal pair keeps the earlier item, order 6 beats 5 on the same layer, and layer 2
    // wins even with order -5.
    UseStatsManager::CompareBestItem(best, 1, 5, "a");
    UseStatsManager::CompareBestItem(best, 0, 99, "lower layer");
    UseStatsManager::CompareBestItem(best, 1, 5, "tie");
    EXPECT_EQ(best->itemName, "a");
    UseStatsManager::CompareBestItem(best, 1, 6, "higher order");
    EXPECT_EQ(best->itemName, "higher order");
    UseStatsManager::CompareBestItem(best, 2, -5, "higher layer");
    EXPECT_EQ(best->itemName, "higher layer");
    EXPECT_EQ(best->sortOrder, -5);
}

}  // namespace
