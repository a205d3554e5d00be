/*
 * Checks how named events travel from the AnalyticsHandler to its providers, and what becomes of
 * those that cannot be uploaded yet. The first half is a table of dispatcher cases: an event may
 * reach the social SDK, the backend cache, both or neither, depending on sampling lists, the
 * recording preference and the enabled switch. The second half follows the backend path: a flush
 * that cannot upload writes a numbered page file and stores a count in the preferences, and a
 * settings update later sends the pages in order and deletes them. The last test replaces the
 * providers with local ones to check that one failing does not stop the next.
 */
#include "NamedEventsTestSupport.h"

#include "services/analytics/AnalyticLocalStorage.h"

#include <functional>
#include <ostream>

namespace {

using namespace NamedEventsTest;
using ZBAnalytics::Analytics::AnalyticLocalStorage;
using ZBAnalytics::Analytics::AnalyticsHandler;
using Param = AnalyticsHandler::Param;

// One dispatcher case: set up the process, start the dispatcher, act, check.
struct DispatchCase {
    const char* name;
    // Takes the base class because DispatcherTest is declared further down. The casts inside the
    // cases are valid since Holds passes a DispatcherTest.
    std::function<void(Fixture&)> check;
};

void PrintTo(const DispatchCase& c, std::ostream* os) {
    *os << c.name;
}

// The using lines make the fixture's members public, so that the lambdas of the table, which are
// not members, can reach them.
class DispatcherTest : public Fixture, public ::testing::WithParamInterface<DispatchCase> {
public:
    using Fixture::LogLinesWith;
    using Fixture::m_handler;
    using Fixture::m_server;
    using Fixture::m_settings;
    using Fixture::Rovik;
    using Fixture::SocialEvents;
    using Fixture::Start;
    using Fixture::UploadedTypes;
    // Sends the cache up as one upload (a player and user id exist).
    void FlushWithPlayer() {
        // Both ids are needed: the queue refuses an upload while the server has no player, and the
        // handler needs a user id of its own. Setting them only here lets events gather in the
        // cache first.
        m_server.playerId = "player-1";
        m_handler->SetUserId("player-1");
        m_handler->FlushSession();
    }
};

const DispatchCase DISPATCH_CASES[] = {
    {"TextsAreCleanedNumbersAndBooleansKept",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         // The slash, the hyphen and the space each become an underscore. The social log lists
         // parameters by name, so t comes last although it was passed first.
         t.Start().SendEvent("e", {Param("t", std::string("a/b-c d")), Param("n", std::int32_t{5}),
                                   Param("b", true)});
         EXPECT_EQ(t.SocialEvents(), std::vector<std::string>{"e {b=true, n=5, t=a_b_c_d}"});
         t.FlushWithPlayer();
         const auto uploads = t.Uploads();
         ASSERT_EQ(uploads.size(), 1u);
         // The upload is a list of events; this takes the parameter table of the first. The number
         // and the boolean must arrive as such, not as text.
         const JsonTable& params = *(*uploads[0].begin()).AsTable()->Find("parameters")->AsTable();
         EXPECT_EQ(*params.Find("t"), JsonValue("a_b_c_d"));
         EXPECT_EQ(*params.Find("n"), JsonValue(std::int32_t{5}));
         EXPECT_EQ(*params.Find("b"), JsonValue(true));
     }},
    {"OneParameterFormCleansItsValue",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         t.Start().SendEvent("e", "p", "x y");
         EXPECT_EQ(t.SocialEvents(), std::vector<std::string>{"e {p=x_y}"});
     }},
    {"RepeatedParamNameLogsAndSendsNothing",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         // A repeated name rejects the whole event. Neither value wins, and nothing is cached for
         // a later flush.
         t.Start().SendEvent("e", {Param("a", std::int32_t{1}), Param("a", std::int32_t{2})});
         EXPECT_EQ(t.LogLinesWith("Analytic event e with Param array contained errors. "), 1u);
         EXPECT_TRUE(t.SocialEvents().empty());
         t.FlushWithPlayer();
         EXPECT_TRUE(t.m_server.queued.empty());
     }},
    {"RovikWhiteListSendsOtherNamesOnlyToTheSocialSdk",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         // True makes this a white list for the named providers. It is set before Start, which
         // reads the settings; later changes wait for a settings update.
         Sampling(t.m_settings, true, {"Rovik"}, {"a"});
         t.Start().SendEvent("b");
         t.m_handler->SendEvent("a");
         EXPECT_EQ(t.SocialEvents(), (std::vector<std::string>{"b {}", "a {}"}));
         t.FlushWithPlayer();
         // The list holds back "b" from the backend only; the social SDK received both names
         // above.
         EXPECT_EQ(t.UploadedTypes(), std::vector<std::vector<std::string>>{{"a"}});
     }},
    {"LaterSamplingEntryReplacesTheList",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         Sampling(t.m_settings, true, {"Rovik"}, {"a"});
         // The second entry for the same provider is not merged with the first, so "a" is no
         // longer allowed.
         Sampling(t.m_settings, true, {"Rovik"}, {"b"});
         t.Start().SendEvent("a");
         t.m_handler->SendEvent("b");
         t.FlushWithPlayer();
         EXPECT_EQ(t.UploadedTypes(), std::vector<std::vector<std::string>>{{"b"}});
     }},
    {"BlackListKeepsTheNameFromTheSocialSdk",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         // False makes it a black list: "a" is withheld and a name not on it, such as "c", passes.
         Sampling(t.m_settings, false, {"Facebook"}, {"a"});
         t.Start().SendEvent("a");
         t.m_handler->SendEvent("c");
         EXPECT_EQ(t.SocialEvents(), std::vector<std::string>{"c {}"});
     }},
    {"SamplingArrivesWithTheNextSettingsUpdate",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         t.Start();
         Sampling(t.m_settings, true, {"Facebook"}, {"a"});
         // The new list is in the settings but has not been read yet, so this "b" still goes out.
         // After the update the second "b" is held back and "a" passes, which leaves one "b" and
         // one "a".
         t.m_handler->SendEvent("b");
         ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
         t.m_handler->SendEvent("b");
         t.m_handler->SendEvent("a");
         EXPECT_EQ(t.SocialEvents(), (std::vector<std::string>{"b {}", "a {}"}));
     }},
    {"RecordingOffCachesOnlyTheMandatoryEvents",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         // Stored before Start, so the dispatcher begins with recording off.
         Platform::Prefs::SetInt(AnalyticsHandler::PREF_RECORDANALYTICS, 0);
         Mandatory(t.m_settings, {"m"});
         t.Start().SendEvent("x");
         t.m_handler->SendEvent("m");
         t.FlushWithPlayer();
         EXPECT_EQ(t.UploadedTypes(), std::vector<std::vector<std::string>>{{"m"}});
         // The preference limits only the backend cache; the social SDK still gets both events.
         EXPECT_EQ(t.SocialEvents(), (std::vector<std::string>{"x {}", "m {}"}));
     }},
    {"SwitchingRecordingBackOnStoresThePreference",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         Platform::Prefs::SetInt(AnalyticsHandler::PREF_RECORDANALYTICS, 0);
         t.Start().SetPlayerRecordRovikAnalytics(true);
         // The default of -1 tells a stored 1 apart from a missing value. The upload below shows
         // that the change also works at once, without a restart.
         EXPECT_EQ(Platform::Prefs::GetInt(AnalyticsHandler::PREF_RECORDANALYTICS, -1), 1);
         t.m_handler->SendEvent("x");
         t.FlushWithPlayer();
         EXPECT_EQ(t.UploadedTypes(), std::vector<std::vector<std::string>>{{"x"}});
     }},
    {"DisabledSendsNothing",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         // The switch covers both kinds of call, named events and progression events, so three
         // destinations are checked.
         t.Start().EnableEvents(false);
         t.m_handler->SendEvent("x");
         t.m_handler->SendProgressionEvent(1, 1, AnalyticsHandler::LEVEL_PROGRESS,
                                           AnalyticsHandler::START, 1);
         t.FlushWithPlayer();
         EXPECT_TRUE(t.SocialEvents().empty());
         EXPECT_TRUE(t.m_server.queued.empty());
         EXPECT_EQ(
             Platform::AnalyticsSdks::AnalyticsServiceStandIn().log().Count("AddProgressionEvent"),
             0);
     }},
    {"UninitialisedSocialSdkGetsNothing",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         Platform::AnalyticsSdks::Script script;
         // With -1 the social SDK stays uninitialised for this case; the script must be in place
         // before Start.
         script.socialInitAfterFrames = -1;
         Platform::AnalyticsSdks::SetScript(script);
         t.Start().SendEvent("x");
         t.m_handler->SendAdEvent("ad");
         EXPECT_TRUE(t.SocialEvents().empty());
         EXPECT_EQ(Platform::AnalyticsSdks::SocialStandIn().log().Count("ActivateApp"), 0);
         t.FlushWithPlayer();
         // The backend does not depend on the social SDK, so "x" still goes up. The ad event is
         // not among the uploaded types.
         EXPECT_EQ(t.UploadedTypes(), std::vector<std::vector<std::string>>{{"x"}});
     }},
    {"SocialSdkUpActivatesTheApp",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         t.Start();
         // The counterpart of the case above: with the default script the SDK comes up and is
         // activated exactly once.
         EXPECT_EQ(Platform::AnalyticsSdks::SocialStandIn().log().Count("ActivateApp"), 1);
     }},
    {"ProgressionWithoutScore",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         // A score of -1 means no score, so the call has four arguments and no fifth. The numbers
         // become names: 3 and 2 turn into Level_3 and Stage_2.
         t.Start().SendProgressionEvent(3, 2, AnalyticsHandler::FIGHT_WITH_BOSS,
                                        AnalyticsHandler::COMPLETE, -1);
         const auto* call =
             Platform::AnalyticsSdks::AnalyticsServiceStandIn().log().Last("AddProgressionEvent");
         ASSERT_NE(call, nullptr);
         EXPECT_EQ(call->args,
                   (std::vector<std::string>{"Complete", "Level_3", "Stage_2", "Fight_With_Boss"}));
     }},
    {"ProgressionWithScoreZero",
     [](Fixture& f) {
         auto& t = static_cast<DispatcherTest&>(f);
         // Zero is a real score and must be passed on as "0"; a check for a non-zero score would
         // lose it.
         t.Start().SendProgressionEvent(1, 4, AnalyticsHandler::LEVEL_PROGRESS,
                                        AnalyticsHandler::FAIL, 0);
         const auto* call =
             Platform::AnalyticsSdks::AnalyticsServiceStandIn().log().Last("AddProgressionEvent");
         ASSERT_NE(call, nullptr);
         EXPECT_EQ(call->args,
                   (std::vector<std::string>{"Fail", "Level_1", "Stage_4", "Level_Progress", "0"}));
         // Progression is not a named event: it never reaches the backend cache.
         EXPECT_EQ(t.Rovik().cachedCount(), 0u);
     }},
};

TEST_P(DispatcherTest, Holds) {
    // An ASSERT in a case leaves only its lambda, so nothing that relies on it may follow here.
    GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Dispatch, DispatcherTest, ::testing::ValuesIn(DISPATCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the backend provider and its pages

class RovikPagesTest : public Fixture {
protected:
    static std::filesystem::path Page(int n) { return AnalyticLocalStorage::PagePath(n); }
    // Flushing after each event keeps them apart. While no upload is possible, each round leaves
    // one page with one event, named page0, page1 and so on from the start of each call.
    void Flushes(int count) {
        for (int i = 0; i < count; ++i) {
            m_handler->SendEvent("page" + std::to_string(i));
            m_handler->FlushSession();
        }
    }
};

TEST_F(RovikPagesTest, TheThirtiethEventSendsOneUploadOfThirtyInOrder) {
    m_server.playerId = "p";
    Start("p");
    // 29 events stay in the cache; the 30th sends them without a flush, so the limit is reached by
    // count alone.
    for (int i = 0; i < 29; ++i)
        m_handler->SendEvent("e");
    EXPECT_TRUE(m_server.queued.empty());
    m_handler->SendEvent("e");
    ASSERT_EQ(m_server.queued.size(), 1u);
    EXPECT_EQ(m_server.queued[0].Endpoint(), "analytics_events");
    const JsonList events = Uploads()[0];
    ASSERT_EQ(events.Size(), 30u);
    int order = 0;
    for (const JsonValue& e : events) {
        const JsonTable& table = *e.AsTable();
        // The order field starts at 0 and rises by one, so the 30 events carry 0 to 29.
        EXPECT_EQ(*table.Find("order"), JsonValue(std::int32_t{order++}));
        // An event without parameters still has the key, holding null.
        EXPECT_TRUE(table.Find("parameters")->IsNull());
        EXPECT_TRUE(table.Find("device_time_ms")->IsInt64());
        EXPECT_TRUE(table.Find("cumulative_session_time")->IsInt64());
    }
    EXPECT_EQ(Rovik().cachedCount(), 0u);
}

TEST_F(RovikPagesTest, PagesWaitForAPlayerThenGoUpInOrderAndAreDeleted) {
    // Started without a user id, so each flush goes to a page.
    Start();
    Flushes(3);
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(std::filesystem::exists(Page(n))) << n;
    // The stored count is one past the highest page: pages 0, 1 and 2 give 3.
    EXPECT_EQ(Platform::Prefs::GetInt(AnalyticLocalStorage::PREFS_KEY, -1), 3);

    // The queue would refuse every upload without a player: none is tried, nothing is lost.
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    // Zero refusals shows that no upload was attempted, which is different from one that was tried
    // and turned down.
    EXPECT_EQ(m_server.refused, 0);
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(std::filesystem::exists(Page(n))) << n;

    m_server.playerId = "p";
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    // Each page becomes an upload of its own; pages are not joined.
    EXPECT_EQ(UploadedTypes(),
              (std::vector<std::vector<std::string>>{{"page0"}, {"page1"}, {"page2"}}));
    for (int n = 0; n < 3; ++n)
        EXPECT_FALSE(std::filesystem::exists(Page(n))) << n;
    // With no pages left the count returns to 0.
    EXPECT_EQ(Platform::Prefs::GetInt(AnalyticLocalStorage::PREFS_KEY, -1), 0);
}

TEST_F(RovikPagesTest, ARefusedUploadKeepsItsPageAndTheLaterOnes) {
    Start();
    Flushes(2);
    m_server.playerId = "p";
    // A player exists now, so the upload is really tried and then turned down.
    m_refuseAll = true;
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    // One refusal for two pages: sending stops at the first failure, so a later page cannot
    // overtake an earlier one.
    EXPECT_EQ(m_server.refused, 1);
    EXPECT_TRUE(std::filesystem::exists(Page(0)));
    EXPECT_TRUE(std::filesystem::exists(Page(1)));
    EXPECT_EQ(Platform::Prefs::GetInt(AnalyticLocalStorage::PREFS_KEY, -1), 2);
    m_refuseAll = false;
    // Nothing was deleted or renumbered, so the next update sends both pages in their first order.
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_EQ(UploadedTypes(), (std::vector<std::vector<std::string>>{{"page0"}, {"page1"}}));
}

TEST_F(RovikPagesTest, ABatchTheQueueRefusesBecomesAPage) {
    Start("p");  // a user id, but the queue has no player yet
    m_handler->SendEvent("kept");
    m_handler->FlushSession();
    // Here the handler has a user id and therefore tries the upload; the refused batch must end up
    // on disk and not be lost.
    EXPECT_EQ(m_server.refused, 1);
    EXPECT_TRUE(std::filesystem::exists(Page(0)));
}

// Damaged and left-over pages, each in a fresh data folder.
struct PageCase {
    const char* name;
    // Runs after SetUp but before Start, so the dispatcher finds these files as if an earlier run
    // had left them.
    std::function<void()> before;  // files and count on disk before the launch
    std::function<void(RovikPagesTest&)> check;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

// Opens the protected helpers to the lambdas of the table, as DispatcherTest does.
class DamagedPagesTest : public RovikPagesTest, public ::testing::WithParamInterface<PageCase> {
public:
    using RovikPagesTest::Flushes;
    using RovikPagesTest::LogLinesWith;
    using RovikPagesTest::m_server;
    using RovikPagesTest::Page;
    using RovikPagesTest::ReadFile;
    using RovikPagesTest::UploadedTypes;
    using RovikPagesTest::WriteFile;
};

const PageCase PAGE_CASES[] = {
    {"NonArrayPageIsDeletedAndLogged",
     [] {
         // Valid JSON, but an object where a list is expected. The good page after it checks that
         // a damaged one does not block the rest.
         Fixture::WriteFile(AnalyticLocalStorage::PagePath(0), "{\"not\": \"a list\"}");
         Fixture::WriteFile(AnalyticLocalStorage::PagePath(1), "[{\"event_type\": \"fine\"}]");
         // A count of 2 tells the store that pages 0 and 1 exist.
         Platform::Prefs::SetInt(AnalyticLocalStorage::PREFS_KEY, 2);
     },
     [](RovikPagesTest& f) {
         auto& t = static_cast<DamagedPagesTest&>(f);
         t.m_server.playerId = "p";
         ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
         EXPECT_EQ(t.LogLinesWith("analytics page 0 is not a list of events: deleted"), 1u);
         EXPECT_EQ(t.UploadedTypes(), std::vector<std::vector<std::string>>{{"fine"}});
         EXPECT_FALSE(std::filesystem::exists(t.Page(0)));
         EXPECT_FALSE(std::filesystem::exists(t.Page(1)));
     }},
    {"EmptyPageIsDeletedWithoutAnUpload",
     [] {
         Fixture::WriteFile(AnalyticLocalStorage::PagePath(0), "");
         Platform::Prefs::SetInt(AnalyticLocalStorage::PREFS_KEY, 1);
     },
     [](RovikPagesTest& f) {
         auto& t = static_cast<DamagedPagesTest&>(f);
         t.m_server.playerId = "p";
         ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
         // A page with no content has nothing to send, so it is removed without an empty request.
         EXPECT_TRUE(t.m_server.queued.empty());
         EXPECT_FALSE(std::filesystem::exists(t.Page(0)));
     }},
    {"PageWhoseCountWasNeverStoredSurvivesTheNextFlush",
     [] {
         // The run stopped between writing page 0 and storing the count 1.
         Fixture::WriteFile(AnalyticLocalStorage::PagePath(0), "[{\"event_type\": \"before\"}]");
     },
     [](RovikPagesTest& f) {
         auto& t = static_cast<DamagedPagesTest&>(f);
         // With no stored count the next number would seem to be 0, which is taken. The flush must
         // pass over the existing file and write page 1, and the count then becomes 2.
         t.Flushes(1);
         EXPECT_EQ(Fixture::ReadFile(t.Page(0)), "[{\"event_type\": \"before\"}]");
         EXPECT_TRUE(std::filesystem::exists(t.Page(1)));
         EXPECT_EQ(Platform::Prefs::GetInt(AnalyticLocalStorage::PREFS_KEY, -1), 2);
         t.m_server.playerId = "p";
         ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
         // The rescued page goes up first. Here "page0" is the event's name from Flushes, and it
         // lies in page 1.
         EXPECT_EQ(t.UploadedTypes(),
                   (std::vector<std::vector<std::string>>{{"before"}, {"page0"}}));
     }},
    {"TheHundredAndFirstPageRemovesTheOldest",
     [] {
         // Fills the store to its limit with pages 0 to MAX_PAGES - 1, so that one more flush has
         // to push one out.
         for (int n = 0; n < AnalyticLocalStorage::MAX_PAGES; ++n)
             Fixture::WriteFile(AnalyticLocalStorage::PagePath(n),
                                "[{\"event_type\": \"old" + std::to_string(n) + "\"}]");
         Platform::Prefs::SetInt(AnalyticLocalStorage::PREFS_KEY, AnalyticLocalStorage::MAX_PAGES);
     },
     [](RovikPagesTest& f) {
         auto& t = static_cast<DamagedPagesTest&>(f);
         t.Flushes(1);
         EXPECT_FALSE(std::filesystem::exists(t.Page(0)));
         EXPECT_TRUE(std::filesystem::exists(t.Page(1)));
         // Pages keep their numbers when the oldest is removed: the new one takes the number
         // MAX_PAGES and the range moves up by one.
         EXPECT_TRUE(std::filesystem::exists(t.Page(AnalyticLocalStorage::MAX_PAGES)));
         EXPECT_EQ(t.LogLinesWith("dropped the oldest, page 0"), 1u);
         t.m_server.playerId = "p";
         ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
         const auto uploads = t.UploadedTypes();
         // The total stays at MAX_PAGES: "old0" is gone, "old1" leads, and the event just flushed
         // comes last.
         ASSERT_EQ(uploads.size(), static_cast<std::size_t>(AnalyticLocalStorage::MAX_PAGES));
         EXPECT_EQ(uploads.front(), std::vector<std::string>{"old1"});
         EXPECT_EQ(uploads.back(), std::vector<std::string>{"page0"});
     }},
};

TEST_P(DamagedPagesTest, Holds) {
    // The order matters: the files must be there before the dispatcher starts.
    GetParam().before();
    Start();
    GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Pages, DamagedPagesTest, ::testing::ValuesIn(PAGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A dispatcher started again drops its old providers; their page store must stop listening,
// or the next settings update reaches a destroyed object (and uploads each page twice).
TEST_F(RovikPagesTest, AReplacedProvidersPagesStopListening) {
    Start();
    // Starting the same handler again replaces the providers made by Start.
    m_handler->Initialize(std::nullopt);
    m_handler->ChangePlayerID(std::nullopt);
    Flushes(1);
    m_server.playerId = "p";
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    // Exactly one upload is expected; a listener left from the first start would send the same
    // page again or touch freed memory.
    EXPECT_EQ(UploadedTypes(), std::vector<std::vector<std::string>>{{"page0"}});
}

// A provider that throws does not keep the event from the next one.
TEST_F(RovikPagesTest, AThrowingProviderIsSkipped) {
    // Throws from the call that delivers an event, the point at which the dispatcher has to catch
    // and carry on.
    struct Throwing final : ZBAnalytics::Analytics::Provider {
        Throwing() : Provider("Throwing") {}
        void LogEventInternal(const std::string&, const JsonTable*) override {
            throw std::runtime_error("boom");
        }
    };
    struct Counting final : ZBAnalytics::Analytics::Provider {
        // Counts through a reference, because the handler owns the provider and the test keeps no
        // pointer to it.
        explicit Counting(int& n) : Provider("Counting"), m_n(n) {}
        void LogEventInternal(const std::string&, const JsonTable*) override { ++m_n; }
        int& m_n;
    };
    int count = 0;
    // The handler takes a function that builds the list, so the test can choose the providers
    // while the handler owns them.
    m_handler = std::make_unique<AnalyticsHandler>([&count] {
        std::vector<std::unique_ptr<ZBAnalytics::Analytics::Provider>> list;
        // The throwing provider must come first; in second place it could not keep the event from
        // the counting one.
        list.push_back(std::make_unique<Throwing>());
        list.push_back(std::make_unique<Counting>(count));
        return list;
    });
    m_handler->Initialize(std::nullopt);
    m_handler->SendEvent("x");
    EXPECT_EQ(count, 1);
}

}  // namespace
