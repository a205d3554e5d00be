/*
 * Drives the analytics manager as the game would and reads back what it uploaded, which session id
 * it made and what its providers received. Settings and saved flags go in first, then Launch or
 * Relaunch creates the manager, since the launch itself may already record and send. Requests()
 * then holds the captured uploads, and Objects() splits a body into its records. Tests that count
 * uploads or records first mark the install record as sent, or it would join the expected ones.
 * Time is the fixture's m_nowMs, which the session test moves by hand.
 */
#include "AnalyticsTestSupport.h"

#include "core/Analytics/AdSchema.h"
#include "core/Analytics/GenericEvent.h"
#include "core/Analytics/PlayerPopupSchema.h"
#include "core/SaveData/Buckets/BucketAnalytics.h"
#include "core/Utils/Encryption.h"
#include "core/Utils/VendorID.h"
#include "platform/device/Device.h"
#include "settings/GameSettingsEvents.h"

#include <functional>
#include <ostream>
#include <set>

namespace AnalyticsTest {
namespace {

using ZBAnalytics::Analytics::AdBannerSchema;
using ZBAnalytics::Analytics::AnalyticsManager;
using ZBAnalytics::Analytics::GenericEvent;
using ZBAnalytics::Analytics::OpenSchema;
using ZBAnalytics::Analytics::PlayerPopupSchema;

// Makes a new record per call, so repeated adds hand the manager distinct objects. It is the
// simple filler event of these tests and uploads as "ad_banner".
std::shared_ptr<AdBannerSchema> Banner() {
    return std::make_shared<AdBannerSchema>("max");
}

// The outer list has one entry per request and the inner one gives its records in order. An empty
// outer list means that no request may be made.
struct UploadCase {
    const char* name;
    std::optional<int> countToSend;  // none: no section once started
    bool live;
    std::function<void(AnalyticsManager&)> play;
    // Per upload, the event types it carries.
    std::vector<std::vector<std::string>> uploads;
};

void PrintTo(const UploadCase& c, std::ostream* os) {
    *os << c.name;
}

// The first rows fix the batching rule: an add sends once the stored records reach the count, and
// a count of 0 acts like 1. The later rows cover suspend, quit and a server that is not live.
const UploadCase UPLOADS[] = {
    {"NineWaitTheTenthSendsAll",
     10,
     true,
     [](AnalyticsManager& m) {
         // Nine is one short of the count of ten and nothing flushes, so the records stay stored.
         for (int i = 0; i < 9; ++i)
             m.AddInstantEvent(Banner());
     },
     {}},
    {"TenInOnePost",
     10,
     true,
     [](AnalyticsManager& m) {
         // The tenth add reaches the count and takes the nine waiting records along in one
         // request.
         for (int i = 0; i < 10; ++i)
             m.AddInstantEvent(Banner());
     },
     {std::vector<std::string>(10, "ad_banner")}},
    {"CountZeroSendsEach",
     0,
     true,
     [](AnalyticsManager& m) {
         m.AddInstantEvent(Banner());
         m.AddInstantEvent(Banner());
     },
     {{"ad_banner"}, {"ad_banner"}}},
    {"NoSectionSendsAtOnce",
     std::nullopt,
     true,
     [](AnalyticsManager& m) { m.AddInstantEvent(Banner()); },
     {{"ad_banner"}}},
    {"SuspendedWaitForThePausesFlush",
     1,
     true,
     [](AnalyticsManager& m) {
         auto popup = std::make_shared<PlayerPopupSchema>("PopupShop");
         m.AddOpenEvent(popup);
         // With a count of 1 each banner would normally go out on its own. Once the suspend has
         // begun they are held, and the pause sends them in one request, followed by the session
         // record and the popup that was still open.
         m.AppSuspendHasBegun(true);
         m.AddInstantEvent(Banner());
         m.AddInstantEvent(Banner());
         m.DoOnApplicationPause(true);
     },
     {{"ad_banner", "ad_banner", "app_session", "player_popup"}}},
    {"QuitSendsOpenRecordsWithoutEnded",
     10,
     true,
     [](AnalyticsManager& m) {
         m.AddOpenEvent(std::make_shared<PlayerPopupSchema>("PopupShop"));
         // A generic event uploads under the name given to it, which is why "level" appears as a
         // type in the expected list.
         auto generic = std::make_shared<GenericEvent>();
         generic->SetEventName("level");
         m.AddOpenEventWithKey(generic);
         m.AppSuspendHasBegun(true);
         // Neither open record is closed by the test; quitting sends both in the order they were
         // opened, and no session record goes with them.
         m.DoOnApplicationQuit();
     },
     {{"player_popup", "level"}}},
    {"TestEnvironmentFlushesWithoutARequest",
     1,
     false,
     [](AnalyticsManager& m) {
         // The add already reaches the count of 1 and the flush asks once more, yet neither may
         // lead to a request when the server is not live.
         m.AddInstantEvent(Banner());
         m.FlushSession();
     },
     {}},
};

class UploadTest : public AnalyticsFixture, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(UploadTest, Uploads) {
    const UploadCase& c = GetParam();
    // The install record has gone in a run before.
    m_facade.save.SetBool(ZBCore::SaveData::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, {}, true);
    // The row without a section still launches with one, using a count of 1, because it tests the
    // section disappearing from a running manager.
    Firehose(m_settings, c.countToSend.value_or(1));
    // Set before Launch, so the manager sees the right environment from its start.
    m_facade.server.live = c.live;
    AnalyticsManager& manager = Launch();
    if (!c.countToSend) {
        // A new document without the section arrives.
        Firehose(m_settings, std::nullopt);
        // Raised after the settings have changed, so that a listener reading them on this event
        // finds the section gone.
        ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    }
    c.play(manager);
    // An ASSERT, because the loop indexes the requests by the expected count.
    ASSERT_EQ(Requests().size(), c.uploads.size());
    for (std::size_t i = 0; i < c.uploads.size(); ++i) {
        const auto& request = *Requests()[i].request;
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.urlOverride, "http://qa.test/zembra-uat-events");
        EXPECT_TRUE(request.forceDoRequest);
        EXPECT_EQ(Requests()[i].groupId, "");
        std::vector<std::string> types;
        for (const auto& o : Objects(request.requestData.argsString)) {
            // The empty default turns a record without a type into a visible mismatch in the
            // comparison below.
            types.push_back(o.value("event_info_type", ""));
        }
        EXPECT_EQ(types, c.uploads[i]) << "upload " << i;
    }
    if (!c.live) {
        // An empty store shows that the flush dropped the records instead of keeping them for a
        // later upload.
        EXPECT_EQ(manager.Firehose()->LocalStorage().RecordCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Manager, UploadTest, ::testing::ValuesIn(UPLOADS),
                         [](const auto& info) { return std::string(info.param.name); });

// Objects back to back, nothing between them.
TEST_F(UploadTest, BodyIsObjectsBackToBack) {
    // A plain TEST_F on a parameterized fixture: it runs once with no row, so GetParam must not be
    // called here.
    m_facade.save.SetBool(ZBCore::SaveData::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, {}, true);
    // A count of 2 makes the second add send both records in one body, the smallest that has a
    // join to look at.
    Firehose(m_settings, 2);
    AnalyticsManager& manager = Launch();
    manager.AddInstantEvent(Banner());
    manager.AddInstantEvent(Banner());
    ASSERT_EQ(Requests().size(), 1u);
    const std::string& body = Requests()[0].request->requestData.argsString;
    EXPECT_EQ(body.front(), '{');
    EXPECT_EQ(body.back(), '}');
    EXPECT_NE(body.find("}{"), std::string::npos);
    EXPECT_EQ(body.find("}, {"), std::string::npos);
}

// The relaunch flag replaces the resume: the paused manager is then followed by a new launch
// instead of being told that the pause is over.
struct SessionCase {
    const char* name;
    std::int64_t resumeAfterMs;
    bool relaunch;
    bool sameId;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class SessionTest : public AnalyticsFixture, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionTest, GameSessionId) {
    const SessionCase& c = GetParam();
    Launch();
    const std::string first = AnalyticsManager::GetGameSessionID();
    // Asks for the vendor id with the same save and device identifier, so the expected hash can be
    // computed here independently.
    const std::string vendor =
        ZBCore::Utils::VendorID::Get(&m_facade.save, Platform::Device::DeviceUniqueIdentifier());
    // The id is the MD5 of the vendor id followed directly by the launch time in milliseconds, so
    // a frozen clock makes it predictable.
    EXPECT_EQ(first, ZBCore::Utils::Encryption::CalculateMD5Hash(vendor + std::to_string(m_nowMs)));
    m_manager->DoOnApplicationPause(true);
    // The clock moves while the game is paused, so the whole step counts as time away.
    m_nowMs += c.resumeAfterMs;
    if (c.relaunch)
        Relaunch();
    else
        m_manager->DoOnApplicationPause(false);
    const std::string second = AnalyticsManager::GetGameSessionID();
    EXPECT_EQ(second == first, c.sameId) << first << " / " << second;
    // A replaced id must be built from the time of the resume or relaunch. Comparing with the full
    // hash catches one that merely differs from the first.
    if (!c.sameId) {
        EXPECT_EQ(second,
                  ZBCore::Utils::Encryption::CalculateMD5Hash(vendor + std::to_string(m_nowMs)));
    }
}

// The limit is inclusive: 120000 ms away keeps the id and 120001 ms replaces it. A relaunch makes
// a new one after just 1000 ms, so the time away does not matter there.
const SessionCase SESSIONS[] = {
    {"ResumeAtTheLimitKeepsIt", 120000, false, true},
    {"ResumeOneMillisecondLaterMakesOne", 120001, false, false},
    {"RelaunchMakesOne", 1000, true, false},
};

INSTANTIATE_TEST_SUITE_P(Manager, SessionTest, ::testing::ValuesIn(SESSIONS),
                         [](const auto& info) { return std::string(info.param.name); });

class ManagerTest : public AnalyticsFixture {};

TEST_F(ManagerTest, KeysCountOnAfterCloses) {
    AnalyticsManager& manager = Launch();
    std::vector<int> keys;
    for (int i = 0; i < 3; ++i) {
        auto generic = std::make_shared<GenericEvent>();
        generic->SetEventName("keyed");
        keys.push_back(manager.AddOpenEventWithKey(generic));
        // Closing before the next open is the point: a key handed out again after its close would
        // give 0, 0, 0 instead of 0, 1, 2.
        manager.CloseOpenEventWithKey(typeid(GenericEvent), keys.back());
    }
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 2}));
}

// The second open record of a type is dropped; the join identifier it drew stays, and the
// kept record carries that one.
TEST_F(ManagerTest, SecondOpenRecordOfATypeIsDroppedItsJoinIdStays) {
    m_facade.save.SetBool(ZBCore::SaveData::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, {}, true);
    AnalyticsManager& manager = Launch();
    auto first = std::make_shared<PlayerPopupSchema>("PopupShop");
    manager.AddOpenEvent(first);
    // Copied rather than referenced, because opening the second popup replaces the entry under the
    // same name. The at() call throws if no identifier was drawn.
    const std::string firstId = OpenSchema::JointKeys().at("PopupShop");
    auto second = std::make_shared<PlayerPopupSchema>("PopupShop");
    manager.AddOpenEvent(second);
    const std::string secondId = OpenSchema::JointKeys().at("PopupShop");
    EXPECT_NE(firstId, secondId);
    // Compares the pointers, so it is the first object itself that stays open and not an equal
    // copy.
    EXPECT_EQ(manager.GetOpenEvent(typeid(PlayerPopupSchema)), first);
    manager.CloseOpenEvent(typeid(PlayerPopupSchema));
    manager.FlushSession();
    ASSERT_EQ(Requests().size(), 1u);
    const auto objects = Objects(Requests()[0].request->requestData.argsString);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["event_join_id"], secondId);
}

// A popup joined without a type has no join-key name: it is still delivered.
TEST_F(ManagerTest, JoinedPopupWithoutTypeIsDelivered) {
    m_facade.save.SetBool(ZBCore::SaveData::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, {}, true);
    AnalyticsManager& manager = Launch();
    // The factory leaves out the popup type that other tests pass, and the test does not close the
    // popup itself before flushing.
    manager.GetOpenOrJoinEvent(typeid(PlayerPopupSchema),
                               [] { return std::make_shared<PlayerPopupSchema>(); });
    manager.FlushSession();
    EXPECT_EQ(SentTypes(), (std::vector<std::string>{"player_popup"}));
}

TEST_F(ManagerTest, NullPlayerIdIsFilledAtSend) {
    m_facade.save.SetBool(ZBCore::SaveData::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, {}, true);
    // Cleared before the launch and set again only after the banner was added, so the record is
    // made without a player id. The value in the upload can then only have been filled in later.
    m_facade.server.playerId.clear();
    AnalyticsManager& manager = Launch();
    manager.AddInstantEvent(Banner());
    m_facade.server.playerId = "player-9";
    manager.FlushSession();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Objects(Requests()[0].request->requestData.argsString)[0]["game_player_id"],
              "player-9");
}

// The flag column is the saved mark after the last launch. It decides whether a later launch still
// owes the record.
struct InstallCase {
    const char* name;
    bool enabled;
    int launches;
    int installRecords;
    bool flag;
};

void PrintTo(const InstallCase& c, std::ostream* os) {
    *os << c.name;
}

class InstallTest : public AnalyticsFixture, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallTest, InstallRecord) {
    const InstallCase& c = GetParam();
    // A count of 0 sends each record at once, so an install record made during a launch shows up
    // in the requests without a flush.
    Firehose(m_settings, 0, c.enabled);
    for (int i = 0; i < c.launches; ++i)
        Relaunch();
    // Unanswered batches go again at each launch, as stored: count each body once.
    std::set<std::string> bodies;
    for (const auto& q : Requests())
        bodies.insert(q.request->requestData.argsString);
    int installs = 0;
    for (const auto& body : bodies) {
        // The comparison adds 1 or 0, so the total covers the records in the distinct bodies and
        // not the number of requests.
        for (const auto& o : Objects(body))
            installs += o["event_info_type"] == "player_install";
    }
    EXPECT_EQ(installs, c.installRecords);
    EXPECT_EQ(m_facade.save.GetBool(ZBCore::SaveData::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT),
              c.flag);
}

// Three launches give one record because the first sets the flag. With the section disabled
// nothing is sent and the flag stays false, which leaves the record for a launch with the section
// enabled.
const InstallCase INSTALLS[] = {
    {"OnePerInstall", true, 3, 1, true},
    {"SectionDisabledLeavesTheFlagFalse", false, 2, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Manager, InstallTest, ::testing::ValuesIn(INSTALLS),
                         [](const auto& info) { return std::string(info.param.name); });

// A provider that throws is skipped for that call; the others still run.
TEST_F(ManagerTest, AThrowingProviderIsSkipped) {
    struct Throwing final : ZBAnalytics::Analytics::BaseProvider {
        void LogEventInternal(ZBAnalytics::Analytics::BaseSchema&) override {
            throw std::runtime_error("boom");
        }
    };
    Firehose(m_settings, std::nullopt);
    AnalyticsManager& manager = Launch();
    // Registered ahead of the debug provider, so that one has to receive the event although an
    // earlier one threw.
    manager.RegisterProvider(std::make_unique<Throwing>());
    auto debug = std::make_unique<ZBAnalytics::Analytics::DebugProvider>();
    // Taken before the move, since ownership passes to the manager. The pointer is good for as
    // long as the manager keeps the provider.
    auto* kept = debug.get();
    manager.RegisterProvider(std::move(debug));
    manager.AddInstantEvent(Banner());
    EXPECT_EQ(kept->EventList().size(), 1u);
}

TEST_F(ManagerTest, DebugProviderKeepsTheLastThousand) {
    ZBAnalytics::Analytics::DebugProvider debug;
    // Of 1005 events the oldest five, max-0 to max-4, are dropped, so the list runs from max-5 to
    // max-1004. Each banner is a local gone at the end of its pass, so the list must hold its own
    // copy of the content.
    for (int i = 0; i < 1005; ++i) {
        AdBannerSchema banner("max-" + std::to_string(i));
        debug.LogEvent(banner);
    }
    ASSERT_EQ(debug.EventList().size(), 1000u);
    EXPECT_EQ(debug.EventList().front().GetString("app_ad_context"), "max-5");
    EXPECT_EQ(debug.EventList().back().GetString("app_ad_context"), "max-1004");
}

}  // namespace
}  // namespace AnalyticsTest
