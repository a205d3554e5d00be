// The loading gate and its settings wait: how many frames the wait lasts on each boot, that it
// reports once whichever of the settings or the time-out comes first, and that the gate says
// the screen closed only when the last registered object goes.

#include "core/Analytics/GameLevelProgressSchema.h"
#include "core/Analytics/GameLoadedSchema.h"
#include "core/GameCore/ZBLoadEvents.h"
#include "core/GameCore/ZBLoadGameSettings.h"
#include "core/GameCore/ZBLoadManager.h"
#include "core/SaveData/Buckets/BucketUseStats.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameCoreAccess.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Time.h"
#include "support/RecordingAnalytics.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/RecordingServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace {

using ZBAnalytics::Analytics::GameLoadedSchema;
using ZBCore::Ziroduzi;
using ZBGameCore::ZBLoadGameSettings;
using ZBGameCore::ZBLoadManager;
using ZBGameCore::Events::ZBLoadEvents;

// The game-loaded records kept, as (boot count, settings received).
std::vector<std::pair<int, bool>> GameLoaded(const TestSupport::RecordingAnalytics& analytics) {
    std::vector<std::pair<int, bool>> found;
    for (const auto& loaded : analytics.Of<GameLoadedSchema>())
        found.emplace_back(loaded->GameBootCount(), loaded->GameSettingsReceived());
    return found;
}

// Runs the real save, use statistics and load manager on a headless host, while analytics only
// records. The tests read two results: the records kept in m_analytics and the frame numbers
// gathered in m_closedOnFrames.
class LoadGateTest : public CoreTest::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Ziroduzi::Reset();
        ZBLoadEvents::Reset();
        ZBLoadGameSettings::ResetStatics();
        ZBLoadGameSettings::SetGameSettingsUpdatedEvent(&m_settingsUpdated);
        // The source reads m_documentTimeout each time it is called, so a test can still set the
        // value after SetUp, as long as it does so before the wait asks for it.
        ZBLoadGameSettings::SetSubsequentBootTimeoutSource([this] { return m_documentTimeout; });
        m_save.Initialise(nullptr);
        ZBLoadEvents::LoadScreenClosedEvent.Subscribe(
            ZBCore::Events::SubscriberId::Key(this),
            [this] { m_closedOnFrames.push_back(Engine::Time::frameCount()); });
    }
    void TearDown() override {
        // The event pointer and the time-out source are static and refer to members of this
        // fixture. They are taken away here, before those members are destroyed, so that nothing
        // static still points into a finished test.
        ZBLoadGameSettings::SetGameSettingsUpdatedEvent(nullptr);
        ZBLoadGameSettings::SetSubsequentBootTimeoutSource({});
        ZBLoadGameSettings::ResetStatics();
        m_settingsUpdated.Clear();
        ZBLoadEvents::Reset();
        Ziroduzi::Reset();
        CoreFixture::TearDown();
    }

    // A boot with that number (this one included) whose wait starts on the next frame.
    ZBLoadGameSettings* StartWait(int boots, bool withUseStats = true) {
        // The saved count is one lower because this boot is added on top of it: StartWait(2) saves
        // 1 and the game-loaded record then says 2. It has to be saved before m_stats is
        // initialised from the same save.
        m_save.SetInt(ZBCore::SaveData::BucketUseStats::STATS_BOOT_COUNT, {}, boots - 1);
        m_stats.Initialise(&m_save);
        // Passing null for the use statistics gives a core without a boot count, which the wait
        // has to cope with.
        Ziroduzi::InitialiseCoreZiroduzi(&m_save, withUseStats ? &m_stats : nullptr, {}, nullptr,
                                         nullptr, nullptr, nullptr, {}, nullptr);
        Ziroduzi::InitialiseGameCoreZiroduzi(&m_load);
        Ziroduzi::InitialiseAnalyticsZiroduzi(nullptr, &m_analytics);
        Engine::GameObject* screen = Engine::GameObject::Create("LoadingScreen");
        return screen->AddComponent<ZBLoadGameSettings>();
    }

    // Steps until the screen is said closed (or `limit` frames); the frame it closed on, or 0.
    std::int64_t RunUntilClosed(int limit = 400) {
        // Ends with the frame in which the first closing was noted. The limit of 400 lies well
        // above the longest wait tested, 151 frames, so a gate that never closes gives a failed
        // comparison and not an endless loop.
        for (int i = 0; i < limit && m_closedOnFrames.empty(); ++i)
            m_host.Step();
        // Zero can stand for "never closed" because the first Step is already frame 1.
        return m_closedOnFrames.empty() ? 0 : m_closedOnFrames.front();
    }

    Engine::HeadlessHost m_host{1.0 / 30.0};
    ZBCore::Events::HubEvent<> m_settingsUpdated;
    // In milliseconds: 3000 is a wait of three seconds. Empty means the document gives no value,
    // which is not the same as 0, a wait that ends on the first frame.
    std::optional<std::int64_t> m_documentTimeout;
    ZBCore::SaveData::SaveDataManager m_save;
    ZBCore::Stats::UseStatsManager m_stats;
    ZBLoadManager m_load;
    TestSupport::RecordingAnalytics m_analytics;
    // One entry for each closed event, so the size tells how often the event came and the values
    // tell when.
    std::vector<std::int64_t> m_closedOnFrames;
};

struct WaitCase {
    const char* name;
    int boots;
    std::optional<std::int64_t> documentTimeout;
    double frameTime;
    // Example: 2.5 s in frames of 1/60 s is 150 frames, and the small remainder moves the end to
    // frame 151. Frames of 1 s count as only 1/30 s each, so that wait still needs 76 frames and
    // not three.
    std::int64_t closesOnFrame;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsWaitFrames : public LoadGateTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SettingsWaitFrames, WithoutSettingsTheWaitRunsOutOnItsFrame) {
    const WaitCase& c = GetParam();
    // The time-out and the frame length are both set before StartWait, so the wait runs under them
    // from its first frame.
    m_documentTimeout = c.documentTimeout;
    m_host.SetDeltaTime(c.frameTime);
    StartWait(c.boots);
    EXPECT_EQ(RunUntilClosed(), c.closesOnFrame);
    EXPECT_THAT(GameLoaded(m_analytics), ::testing::ElementsAre(std::pair(c.boots, false)));
    EXPECT_GE(ZBLoadGameSettings::LoadingStartTime, 0);
}

// 2.5 s, 1 s and 3 s of frames each counted as (float) 1/30 s; a remainder of about a
// millionth of a second after 75 frames makes the first boot's wait end on the 76th.
INSTANTIATE_TEST_SUITE_P(
    Boots, SettingsWaitFrames,
    ::testing::Values(WaitCase{"FirstBoot", 1, std::nullopt, 1.0 / 30.0, 76},
                      WaitCase{"FirstBootIgnoresTheDocument", 1, 3000, 1.0 / 30.0, 76},
                      WaitCase{"FirstBootStalledFramesCountAsOneThirtieth", 1, std::nullopt, 1.0,
                               76},
                      WaitCase{"SecondBootWithoutTheSection", 2, std::nullopt, 1.0 / 30.0, 30},
                      WaitCase{"SecondBootWithTheDocumentsThreeSeconds", 2, 3000, 1.0 / 30.0, 91},
                      WaitCase{"ShortFramesCountWhatTheyTook", 1, std::nullopt, 1.0 / 60.0, 151}),
    [](const auto& info) { return std::string(info.param.name); });

// Ten frames are far short of the 76 a first boot waits, so a closing at this point can only come
// from the settings.
TEST_F(LoadGateTest, SettingsArrivingEndTheWaitAtOnceWithOneReport) {
    ZBLoadGameSettings* wait = StartWait(1);
    for (int i = 0; i < 10; ++i)
        m_host.Step();
    EXPECT_TRUE(m_closedOnFrames.empty());
    // Raised between two steps, so the handler runs while the frame count is still 10. The closing
    // is noted on frame 10 without another Step.
    m_settingsUpdated.Raise();
    EXPECT_THAT(m_closedOnFrames, ::testing::ElementsAre(10));
    EXPECT_TRUE(wait->hasReported());
    // Neither a later update nor the countdown reports again.
    m_settingsUpdated.Raise();
    // Ten frames plus these hundred go past frame 76, where the countdown would have ended.
    for (int i = 0; i < 100; ++i)
        m_host.Step();
    EXPECT_THAT(GameLoaded(m_analytics), ::testing::ElementsAre(std::pair(1, true)));
    EXPECT_EQ(m_closedOnFrames.size(), 1u);
}

TEST_F(LoadGateTest, ACoverStillRegisteredKeepsTheScreenAndTheWaitStillReportsOnce) {
    int cover = 0;
    StartWait(1);
    // The gate tells objects apart by address alone, so a local int is enough to act as a cover.
    // It is a second registration beside the wait's own.
    m_load.AddObject(&cover);
    for (int i = 0; i < 5; ++i)
        m_host.Step();
    m_settingsUpdated.Raise();
    // 205 frames in all, so the time-out would have had its turn as well.
    for (int i = 0; i < 200; ++i)
        m_host.Step();
    // The time-out that follows the settings sends no second record.
    EXPECT_THAT(GameLoaded(m_analytics), ::testing::ElementsAre(std::pair(1, true)));
    EXPECT_TRUE(m_closedOnFrames.empty());
    // The wait has taken its own registration back and only the cover is left. Removing the cover
    // is then what closes the screen, at once and without a frame in between.
    EXPECT_EQ(m_load.registeredCount(), 1u);
    m_load.UnregisterObject(&cover);
    EXPECT_EQ(m_closedOnFrames.size(), 1u);
}

// The reverse order of the settings test: the record is sent with false on frame 76, and the
// settings that follow neither change it nor add another.
TEST_F(LoadGateTest, TheTimeOutComesFirstAndLaterSettingsSendNothing) {
    StartWait(1);
    EXPECT_EQ(RunUntilClosed(), 76);
    m_settingsUpdated.Raise();
    EXPECT_THAT(GameLoaded(m_analytics), ::testing::ElementsAre(std::pair(1, false)));
    EXPECT_EQ(m_closedOnFrames.size(), 1u);
}

TEST_F(LoadGateTest, WithoutUseStatisticsNothingIsRecordedButTheScreenCloses) {
    StartWait(1, false);
    // No boot count reads as a first boot.
    EXPECT_EQ(RunUntilClosed(), 76);
    EXPECT_TRUE(GameLoaded(m_analytics).empty());
}

TEST_F(LoadGateTest, ADocumentAskingForNoWaitEndsItOnTheFirstFrame) {
    // A second boot is used because a first boot ignores the document. Without a value this boot
    // would close on frame 30; with 0 it closes on frame 1.
    m_documentTimeout = 0;
    StartWait(2);
    EXPECT_EQ(RunUntilClosed(), 1);
    EXPECT_THAT(GameLoaded(m_analytics), ::testing::ElementsAre(std::pair(2, false)));
}

TEST_F(LoadGateTest, ADestroyedWaitStopsListening) {
    ZBLoadGameSettings* wait = StartWait(1);
    // One frame lets the wait start, so that it is destroyed while it is running. The Step after
    // Destroy lets the removal take effect before the settings event is raised.
    m_host.Step();
    Engine::GameObject::Destroy(&wait->gameObject());
    m_host.Step();
    m_settingsUpdated.Raise();
    EXPECT_TRUE(GameLoaded(m_analytics).empty());
}

TEST_F(LoadGateTest, TheClosedEventComesOnlyWithTheChangeToNothingRegistered) {
    // No wait is started here, so the registrations below are the only ones and the count begins
    // at nothing.
    Ziroduzi::InitialiseGameCoreZiroduzi(&m_load);
    int a = 0, b = 0, stranger = 0;
    m_load.UnregisterObject(&stranger);  // nothing was registered: no change
    EXPECT_TRUE(m_closedOnFrames.empty());
    m_load.AddObject(&a);
    m_load.AddObject(&b);
    // With b still registered this is no change to nothing, and removing an object that was never
    // added must not count as one either.
    m_load.UnregisterObject(&a);
    m_load.UnregisterObject(&stranger);
    EXPECT_TRUE(m_closedOnFrames.empty());
    m_load.UnregisterObject(&b);
    // The first removal of b empties the gate and sends the event. The second one, and the
    // stranger after it, find nothing registered and must not send it again.
    m_load.UnregisterObject(&b);
    m_load.UnregisterObject(&stranger);
    EXPECT_EQ(m_closedOnFrames.size(), 1u);
}

// Progress reports go to both pipelines: the progression event and the typed record.
TEST_F(LoadGateTest, ProgressReportsCarryTheTypedLevelRecord) {
    StartWait(1);
    auto& progress = Ziroduzi::GameCore()->ProgressManager();
    progress.StartStage();
    progress.CompleteStage(2, 10);
    progress.FailStage(-1, 4);
    using Schema = ZBAnalytics::Analytics::GameLevelProgressSchema;
    std::vector<std::string> seen;
    for (const auto& record : m_analytics.records) {
        // The recorder keeps records of all types in one list, so the cast picks out the level
        // records and keeps their order.
        if (auto level = std::dynamic_pointer_cast<Schema>(record)) {
            seen.push_back(std::to_string(level->Level()) + "/" + std::to_string(level->Stage()) +
                           " " + level->StageContext());
        }
    }
    // The completion is still recorded under level 0, the level that was played; the failure after
    // it is recorded under level 1.
    EXPECT_THAT(seen, ::testing::ElementsAre("0/0 start", "0/0 complete", "1/4 fail"));
}

}  // namespace
