// The settings manager against a recording backend client and a test clock: when it asks for
// the settings and with which cache time-out, what each kind of answer changes, the event, the
// cache write and the settings-received record.

#include "tests/settings/SettingsTestSupport.h"

#include "core/Analytics/GameSettingsReceivedSchema.h"
#include "core/GameCore/ZBLoadGameSettings.h"
#include "core/SaveData/Buckets/BucketUseStats.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IAnalytics.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/device/Log.h"
#include "server/Player.h"
#include "server/Request.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "settings/GameSettingsEvents.h"
#include "settings/GameSettingsManager.h"
#include "support/FakeServer.h"
#include "support/RecordingAnalytics.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace SettingsTest {
namespace {

using ZBAnalytics::Analytics::GameSettingsReceivedSchema;
using ZBCore::Ziroduzi;
using ZBGameSettings::GameSettingsEvents;
using ZBGameSettings::GameSettingsManager;
using ZBServer::ResponseObjectHandler;

// The test clock starts here, in milliseconds. It is far from 0 because 0 is what
// GetLastGameSettingsRequestTime gives when there has been no success for the player.
constexpr std::int64_t T0 = 1'700'000'000'000;

// Runs the manager step by step. A test reads the settings, which may queue a request in m_server,
// then moves m_now and answers through Succeed or Fail. Those call the queued callbacks directly,
// so nothing happens between the steps on its own.
class SettingsManagerTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // Everything is reset before anything is set up, so that no facade, listener or loading
        // time from an earlier test remains.
        Ziroduzi::Reset();
        GameSettingsEvents::Reset();
        ZBGameCore::ZBLoadGameSettings::ResetStatics();
        m_save.Initialise(nullptr);
        // The stored count has to be in place before m_stats starts, which adds this boot to it: 2
        // becomes the 3 that the settings-received record must carry.
        m_save.SetInt(ZBCore::SaveData::BucketUseStats::STATS_BOOT_COUNT, {}, 2);
        m_stats.Initialise(&m_save);  // boot 3
        Ziroduzi::InitialiseCoreZiroduzi(&m_save, &m_stats, {}, nullptr, nullptr, nullptr, nullptr,
                                         {}, nullptr);
        Ziroduzi::InitialiseServerZiroduzi(&m_server, nullptr, nullptr);
        Ziroduzi::InitialiseAnalyticsZiroduzi(nullptr, &m_analytics);
        // Subscribed before the manager starts, so an update announced during Initialise would be
        // counted as well.
        GameSettingsEvents::GameSettingsUpdated.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                                          [this] { ++m_updates; });
        // The clock is set before Initialise so that the manager does not start on real time.
        m_manager.SetClock([this] { return m_now; });
        // Without an interface the manager starts from the document of defaults, so a group such
        // as "served" can only come from an answer.
        m_manager.Initialise({});
    }
    void TearDown() override {
        // The subscription captures this fixture and the facade was given pointers to its members,
        // so both are cleared before the fixture is destroyed.
        GameSettingsEvents::Reset();
        ZBGameCore::ZBLoadGameSettings::ResetStatics();
        Ziroduzi::Reset();
        SettingsFixture::TearDown();
    }

    // A games-settings answer: the document as the backend sends it (a helper object without
    // type or id), or, with `asHit`, as the cache gives it back (the hit "settings").
    std::unique_ptr<ResponseObjectHandler> Answer(std::optional<std::string> abGroup,
                                                  bool asHit = false) {
        JsonTable reply;
        JsonTable records;
        // Without a group the reply keeps its shape but carries no document, which stands for a
        // success that brings no settings.
        if (abGroup) {
            JsonTable document;
            document.Set("abGroup", JsonValue(*abGroup));
            document.Set("gameID", JsonValue("dunmar"));
            // Each answer newer than the last, as the backend stamps them.
            document.Set("updated_on", JsonValue(std::int64_t{++m_version}));
            if (asHit) {
                document.Set("object_id", JsonValue("settings"));
                document.Set("object_type", JsonValue("game"));
            }
            records.Set("settings", JsonValue(std::move(document)));
        }
        JsonList order;
        // The order lists the ids of the hits, so it stays empty when the document travels as a
        // helper object or when there is none.
        if (asHit && abGroup) order.Add(JsonValue("settings"));
        // The records go into hits or into helper_objects, never into both. Here they are copied,
        // and the move below happens only when hits was left empty.
        reply.Set("hits", JsonValue(asHit ? records : JsonTable()));
        reply.Set("order", JsonValue(std::move(order)));
        reply.Set("helper_objects", JsonValue(asHit ? JsonTable() : std::move(records)));
        return std::make_unique<ResponseObjectHandler>(std::move(reply), m_cache);
    }

    // Answers the request queued last. It stays in the list afterwards, so queued.size() counts
    // all requests sent so far. The ASSERT leaves only this helper, and the calling test goes on.
    void Succeed(std::optional<std::string> abGroup = "served") {
        ASSERT_FALSE(m_server.queued.empty());
        m_server.queued.back().finished(*Answer(std::move(abGroup)));
    }
    void Fail() {
        ASSERT_FALSE(m_server.queued.empty());
        m_server.queued.back().error(JsonTable());
    }
    // This is a real read through GetGameSettings, so it can send a request when one is due. Some
    // tests rely on that; in others, mind where it stands relative to a count of requests.
    std::string HeldGroup() { return m_manager.GetGameSettings()->abGroup.value_or("none"); }

    std::int64_t m_now = T0;
    ZBServer::ServerCache m_cache{[this] { return m_now; }};
    ZBCore::SaveData::SaveDataManager m_save;
    ZBCore::Stats::UseStatsManager m_stats;
    TestSupport::FakeServer m_server;
    // The settings-received records kept, in order.
    std::vector<std::shared_ptr<GameSettingsReceivedSchema>> Received() const {
        return m_analytics.Of<GameSettingsReceivedSchema>();
    }

    TestSupport::RecordingAnalytics m_analytics;
    // Declared after the save data, statistics, server and analytics it works with, so it is
    // destroyed before them.
    GameSettingsManager m_manager;
    int m_updates = 0;
    std::int64_t m_version = 0;
};

TEST_F(SettingsManagerTest, InitialiseSendsNothingAndTheFirstReadsSendOneRequest) {
    EXPECT_TRUE(m_server.queued.empty());
    // The read does not wait for the backend: it returns the document held now, here the defaults,
    // and queues the request on the side.
    EXPECT_NE(m_manager.GetGameSettings(), nullptr);
    EXPECT_NE(m_manager.GetGameSettings(), nullptr);  // the same frame: it is in flight
    ASSERT_EQ(m_server.queued.size(), 1u);
    const auto& queued = m_server.queued[0];
    EXPECT_EQ(queued.request->method, "GET");
    EXPECT_EQ(queued.request->endpoint, "games-settings");
    EXPECT_TRUE(queued.request->cacheToDisk);
    // This is the id under which the cache gives the document back, as in Answer with asHit set.
    EXPECT_THAT(queued.request->cacheObjectIDs, ::testing::ElementsAre("settings"));
    EXPECT_EQ(queued.groupId, "");
    // There has been no success yet, so no cached copy counts as fresh enough to stand in for the
    // backend.
    EXPECT_EQ(queued.cacheTimeout, 0);
    EXPECT_TRUE(m_manager.IsRequestSent());
}

// One read at a given age of the last success. The name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
struct ScheduleCase {
    const char* name;
    std::int64_t readAfterSuccess;  // ms
    bool sends;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScheduleCase. Without it a failing case is printed as raw bytes.
void PrintTo(const ScheduleCase& c, std::ostream* os) {
    *os << c.name;
}

class RefreshSchedule : public SettingsManagerTest,
                        public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(RefreshSchedule, AReadRequestsOnlyWhenTheLastSuccessIsOverTenMinutesOld) {
    m_manager.GetGameSettings();
    Succeed();
    m_now += GetParam().readAfterSuccess;
    m_manager.GetGameSettings();
    // The limit itself does not count as old: at 600000 ms nothing is sent, at 600001 ms the
    // second request goes out.
    ASSERT_EQ(m_server.queued.size(), GetParam().sends ? 2u : 1u);
    if (GetParam().sends) {
        // Nine minutes in milliseconds, one minute less than the age at which a read asks again.
        EXPECT_EQ(m_server.queued[1].cacheTimeout, 540000);
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, RefreshSchedule,
                         ::testing::Values(ScheduleCase{"AtOnce", 0, false},
                                           ScheduleCase{"NineMinutes", 540000, false},
                                           ScheduleCase{"ExactlyTenMinutes", 600000, false},
                                           ScheduleCase{"OneMillisecondMore", 600001, true},
                                           ScheduleCase{"AnHourLater", 3600000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsManagerTest, AFailureLetsTheNextReadAskAgainUnlessASuccessIsRecent) {
    m_manager.GetGameSettings();
    Fail();
    EXPECT_FALSE(m_manager.IsRequestSent());
    // The clock has not moved since the failure, so there is no waiting time after one. The
    // time-out is still 0 because a failure does not count as a success.
    m_manager.GetGameSettings();
    ASSERT_EQ(m_server.queued.size(), 2u);
    EXPECT_EQ(m_server.queued[1].cacheTimeout, 0);
    Succeed();
    // 700000 ms is past the ten minutes, so the next read sends the third request.
    m_now += 700000;
    m_manager.GetGameSettings();
    Fail();
    m_now += 1000;
    m_manager.GetGameSettings();  // the last success is old: ask again at once
    // The four are the first read, the retry, the read after 700000 ms and the retry after that
    // one failed. HeldGroup below reads again but adds none, since the fourth is in flight.
    EXPECT_EQ(m_server.queued.size(), 4u);
    EXPECT_EQ(HeldGroup(), "served") << "a failure keeps the document";
    EXPECT_EQ(m_updates, 1);
}

TEST_F(SettingsManagerTest, ASuccessReplacesTheDocumentWritesTheCacheAndTellsOnce) {
    // Loading began 4000 ms before T0 and the answer comes 250 ms after it, so the record must
    // report 4250.
    ZBGameCore::ZBLoadGameSettings::LoadingStartTime = T0 - 4000;
    m_manager.GetGameSettings();
    m_now += 250;
    Succeed("from-backend");
    EXPECT_EQ(HeldGroup(), "from-backend");
    EXPECT_TRUE(m_manager.HasSettings());
    // The time kept is that of the answer, not that of the request, which went out at T0.
    EXPECT_EQ(m_manager.GetLastGameSettingsRequestTime(), T0 + 250);
    EXPECT_EQ(m_server.cacheWrites, 1);
    EXPECT_EQ(m_updates, 1);
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_FLOAT_EQ(Received()[0]->GameSettingsDuration(), 4250.0f);
    EXPECT_EQ(Received()[0]->GameBootCount(), 3);
}

// The queue answering a later read with a fresh cached copy: nothing came from the backend, so
// nothing is written, announced or recorded, though the schedule moves on.
TEST_F(SettingsManagerTest, AFreshCachedAnswerTakesTheCopyQuietly) {
    Platform::LogCapture log;
    m_manager.GetGameSettings();
    Succeed("from-backend");
    ASSERT_EQ(Received().size(), 1u);
    m_now += GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY + 1;
    // The hook runs while the request is being queued, so the finished callback is called inside
    // the very read that asked. That read is the one in HeldGroup below.
    m_server.onQueued = [this](TestSupport::FakeServer::Queued& queued) {
        auto cached = Answer("cached", true);
        // This mark is what sets the answer apart from a backend one, as both come through the
        // same finished callback.
        cached->SetFromCache(true);
        queued.finished(*cached);
    };
    EXPECT_EQ(HeldGroup(), "cached");
    EXPECT_FALSE(m_manager.IsRequestSent());
    EXPECT_EQ(m_manager.GetLastGameSettingsRequestTime(), m_now);
    EXPECT_EQ(m_server.cacheWrites, 1) << "only the backend's answer was written";
    EXPECT_EQ(Received().size(), 1u) << "game_settings_received sent again";
    EXPECT_TRUE(log.Contains("took the cached settings"));
    const auto lines = log.Lines();
    // The one line belongs to the first Succeed. A second would mean that the cached copy had been
    // treated as the backend's answer.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const Platform::LogCapture::Line& line) {
                                return line.message.find("took the backend's settings") !=
                                       std::string::npos;
                            }),
              1);
}

TEST_F(SettingsManagerTest, ASuccessWithoutADocumentMovesTheScheduleButAnnouncesNothing) {
    const auto before = m_manager.GetGameSettings();
    Succeed(std::nullopt);
    // This is also a read. Had the empty success not restarted the ten minutes, it would queue a
    // second request, which the count at the end would show.
    EXPECT_EQ(m_manager.GetGameSettings(), before);
    EXPECT_TRUE(m_manager.HasSettings());
    EXPECT_FALSE(m_manager.IsRequestSent());
    EXPECT_EQ(m_server.cacheWrites, 0);
    EXPECT_EQ(m_updates, 0);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(m_server.queued.size(), 1u) << "a success, even empty, restarts the ten minutes";
}

TEST_F(SettingsManagerTest, ACachedCopyIsTakenQuietlyAndTheRequestStaysInFlight) {
    // The cache answers while the request is queued, before the backend does.
    m_server.onQueued = [this](TestSupport::FakeServer::Queued& queued) {
        // This uses the cache callback and not finished, so the manager takes the copy but goes on
        // waiting for the backend.
        queued.cache(*Answer("cached", true));
    };
    EXPECT_EQ(HeldGroup(), "cached") << "the read that asks already gets the cached copy";
    EXPECT_TRUE(m_manager.HasSettings());
    EXPECT_TRUE(m_manager.IsRequestSent());
    EXPECT_EQ(m_updates, 0);
    EXPECT_EQ(m_server.cacheWrites, 0);
    EXPECT_TRUE(Received().empty());
    // With the hook removed, the answers below are only those the test gives itself.
    m_server.onQueued = nullptr;
    // A cached answer without the document keeps the current one.
    m_server.queued[0].cache(*Answer(std::nullopt, true));
    EXPECT_EQ(HeldGroup(), "cached");
    Succeed("live");
    EXPECT_EQ(HeldGroup(), "live");
    EXPECT_EQ(m_updates, 1);
}

TEST_F(SettingsManagerTest, ANewPlayerStartsOverAndAsksAtOnceEvenWithARequestInFlight) {
    m_manager.GetGameSettings();
    Succeed();
    m_now += 700000;
    m_manager.GetGameSettings();  // in flight, time-out 540000
    ASSERT_EQ(m_server.queued.size(), 2u);
    // The request in flight has a time-out of 540000, so a cached copy could still answer it. The
    // new player needs one with 0, hence the third request.
    ZBServer::ServerEvents::SendNewPlayerEvent(std::make_shared<ZBServer::Player>());
    ASSERT_EQ(m_server.queued.size(), 3u);
    EXPECT_EQ(m_server.queued[2].cacheTimeout, 0);
    EXPECT_FALSE(m_manager.HasSettings());
    EXPECT_EQ(m_manager.GetLastGameSettingsRequestTime(), 0);
}

// Another listener of the new-player event may read the settings first: its fresh request for
// this player is the one the manager would send, so no second one shares its answer.
TEST_F(SettingsManagerTest, ANewPlayerAsksNoSecondTimeWhenAFreshRequestForItIsInFlight) {
    m_manager.GetGameSettings();  // first boot: no settings, so nothing cached will do
    ASSERT_EQ(m_server.queued.size(), 1u);
    ASSERT_EQ(m_server.queued[0].cacheTimeout, 0);
    ZBServer::ServerEvents::SendNewPlayerEvent(std::make_shared<ZBServer::Player>());
    EXPECT_EQ(m_server.queued.size(), 1u);
    // This answers the request sent before the event, so starting over for a new player must not
    // make the manager ignore it.
    Succeed();
    EXPECT_TRUE(m_manager.HasSettings());
    EXPECT_EQ(m_updates, 1);
}

TEST_F(SettingsManagerTest, InvalidatedSettingsAreAskedForOnTheNextReadWithTimeOutZero) {
    m_manager.GetGameSettings();
    Succeed();
    // The clock stands still in this test, so the second request can only come from the
    // invalidation and not from the age of the settings.
    m_manager.InvalidateSettings();
    EXPECT_EQ(m_server.queued.size(), 1u) << "invalidating sends nothing";
    m_manager.GetGameSettings();
    ASSERT_EQ(m_server.queued.size(), 2u);
    EXPECT_EQ(m_server.queued[1].cacheTimeout, 0);
}

TEST_F(SettingsManagerTest, TimePausedIsLeftOutOfTheWaitReported) {
    ZBGameCore::ZBLoadGameSettings::LoadingStartTime = T0;
    m_manager.DoOnApplicationPause(false);  // a resume without a pause changes nothing
    m_manager.GetGameSettings();
    m_now += 1000;
    m_manager.DoOnApplicationPause(true);
    m_now += 30000;
    m_manager.DoOnApplicationPause(false);
    m_now += 500;
    Succeed();
    // From T0 to the answer 1000 + 30000 + 500 = 31500 ms pass. Less the 30000 in pause, that
    // leaves the 1500 reported.
    EXPECT_EQ(m_manager.GetTotalTimeInPause(), 30000);
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_FLOAT_EQ(Received()[0]->GameSettingsDuration(), 1500.0f);
}

TEST_F(SettingsManagerTest, WithoutTheLoadingWaitTheReportedDurationIsZero) {
    // LoadingStartTime is as ResetStatics left it, so there is no start to measure from and the
    // 9000 ms must not show up in the record.
    m_manager.GetGameSettings();
    m_now += 9000;
    Succeed();
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0]->GameSettingsDuration(), 0.0f);
}

TEST_F(SettingsManagerTest, WithoutUseStatisticsNoRecordIsSent) {
    // Clears the whole facade and puts back only server and analytics. The record is then left out
    // for want of the statistics, not of a place to send it, while the update is still announced.
    Ziroduzi::Reset();
    Ziroduzi::InitialiseServerZiroduzi(&m_server, nullptr, nullptr);
    Ziroduzi::InitialiseAnalyticsZiroduzi(nullptr, &m_analytics);
    m_manager.GetGameSettings();
    Succeed();
    EXPECT_EQ(m_updates, 1);
    EXPECT_TRUE(Received().empty());
}

}  // namespace
}  // namespace SettingsTest
