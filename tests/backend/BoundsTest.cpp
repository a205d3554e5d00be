// What the service stores and logs stays bounded: one player per creation however many come
// at once, capped texts and a per-player quota, a log that neither floods nor grows for ever,
// and rate limits that count peers, not sockets.
#include "backend/Database.h"
#include "backend/Endpoints.h"
#include "backend/LogFile.h"
#include "backend/RateLimiter.h"
#include "backend/Store.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace BackendTest {
namespace {

namespace fs = std::filesystem;
using Backend::Endpoints;

class CreationRaceTest : public ServiceFixture {};

// The retry look-up and the insert are one write: identical creations sent at the same
// instant (a client retrying a lost answer on several connections) make one player.
TEST_F(CreationRaceTest, IdenticalCreationsAtOnceMakeOnePlayerAndOneAnswer) {
    TempDir dir;
    Backend::ServiceOptions options = BaseOptions();
    options.dataDir = dir.Path();
    Restart(options);
    // The body is written once and shared, so the calls are alike to the byte, time included;
    // building it in each thread could give different times. install_id can change after Payload
    // because it is not part of the request_data text.
    ordered_json payload =
        m_client.Payload(m_client.Address("users"), ordered_json::object(), Player{});
    payload["install_id"] = "install-race";
    const std::string body = ClientJson::Write(payload);
    constexpr int CALLS = 20;
    // Sized before the threads start: each writes its own element, so no lock is needed and
    // nothing is reallocated. The joins come before the first read.
    std::vector<HttpResult> results(CALLS);
    std::vector<std::thread> threads;
    for (int i = 0; i < CALLS; ++i) {
        threads.emplace_back(
            [&, i] { results[i] = Http::Request("POST", m_client.Address("users"), body); });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(m_service.Data().Players().size(), 1u);
    // A missing "resources" reads as null on this non-const value, and the next line catches it;
    // otherwise null could equal null in the comparisons below.
    const json first = Inner(results[0])["resources"];
    ASSERT_FALSE(first.is_null()) << results[0].body;
    for (int i = 0; i < CALLS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].status, 200);
        EXPECT_EQ(Inner(results[i])["resources"], first);
    }
}

// A file written before creations were made once may hold several players for one creation;
// it still opens, and a retry finds the first of them.
TEST(StoreMigrationTest, AnOlderFileWithRepeatedCreationsOpensAndKeepsItsPlayers) {
    TempDir dir;
    const std::string path = (dir.Path() / "old.sqlite").string();
    {
        // The block ends this connection's life before Store opens the same path. The index made
        // here is not unique, so 'first' and 'second' can share install 'i' and fingerprint 'f'.
        Backend::Database old;
        old.Open(path);
        old.Exec(R"sql(
CREATE TABLE players (id TEXT PRIMARY KEY, creation_key TEXT NOT NULL, install_id TEXT NOT NULL,
  creation_fingerprint TEXT NOT NULL, locale TEXT NOT NULL, ab_groups TEXT NOT NULL,
  record TEXT NOT NULL);
CREATE INDEX players_by_creation ON players (install_id, creation_fingerprint);
INSERT INTO players VALUES ('first', 'k1', 'i', 'f', 'en', '{}', '{}');
INSERT INTO players VALUES ('second', 'k2', 'i', 'f', 'en', '{}', '{}');
INSERT INTO players VALUES ('other', 'k3', 'i', 'g', 'en', '{}', '{}');
)sql");
    }
    Backend::Store store;
    ASSERT_NO_THROW(store.Open(path));
    // Opening must not drop a player to get rid of the repeated creation.
    EXPECT_EQ(store.Players().size(), 3u);
    EXPECT_EQ(store.FindPlayerByCreation("i", "f")->id, "first");
    EXPECT_EQ(store.FindPlayerByCreation("i", "g")->id, "other");
    // Install "i" with fingerprint "f" is already stored, so InsertPlayer still returns true but
    // sets `existed` and replaces "third" in `row` with the first player's id. A caller has to
    // read the id back from `row`.
    Backend::PlayerRow row;
    row.id = "third";
    row.installId = "i";
    bool existed = false;
    ASSERT_TRUE(store.InsertPlayer(row, "f", {{"coins", 1}}, &existed));
    EXPECT_TRUE(existed);
    EXPECT_EQ(row.id, "first");
    store.Close();
    ASSERT_NO_THROW(store.Open(path));  // and again, once brought up to date
    EXPECT_EQ(store.Players().size(), 3u);
}

class StoredTextTest : public ServiceFixture {
protected:
    // The base set-up runs first, as CreatePlayer needs a running service. Tests of this class
    // that call Restart make players of their own and leave m_player alone.
    void SetUp() override {
        ServiceFixture::SetUp();
        m_player = m_client.CreatePlayer();
    }
    // Uploads a queue of one bank entry. An upload meant to be applied needs an `index` not used
    // before, since a repeated one is a resend.
    HttpResult Journal(const std::string& description, int index = 1) {
        const ordered_json entry = {{"mutation_index", index},
                                    {"object_type", "bank"},
                                    {"parameters",
                                     {{"type", "transaction"},
                                      {"amount", 1},
                                      {"currency_code", "coins"},
                                      {"description", description}}}};
        return m_client.Send("POST", "partial-online-data", m_player,
                             Client::Args({{"queue", ordered_json::array({entry})}}));
    }
    HttpResult Analytics(const ordered_json& event) {
        return m_client.Send("POST", "analytics_events", m_player,
                             Client::Args({{"events", ordered_json::array({event})}}));
    }
    HttpResult Impression(const std::string& field, const std::string& value) {
        return m_client.Send("POST", "mopub-impressions", m_player, Client::Args({{field, value}}));
    }
    Player m_player;
};

// Texts a signed call stores are capped one by one.
TEST_F(StoredTextTest, TextsPastTheirCapsAreRefusedAndAtTheCapStored) {
    struct Case {
        const char* name;
        std::function<HttpResult(std::size_t extra)> send;
        std::size_t cap{};
    };
    const Case cases[] = {
        {"JournalDescription",
         [&](std::size_t n) {
             // Static, so the index goes on between calls: the upload past the cap and the one at
             // the cap get different numbers, and neither passes for a repeat of the other.
             static int index = 0;
             return Journal(std::string(Endpoints::MAX_DESCRIPTION_LENGTH + n, 'd'), ++index);
         }},
        {"EventType",
         [&](std::size_t n) {
             return Analytics(
                 {{"event_type", std::string(Endpoints::MAX_EVENT_TYPE_LENGTH + n, 't')}});
         }},
        {"EventParameters",
         [&](std::size_t n) {
             // {"p":"..."} is 8 bytes around the text.
             return Analytics(
                 {{"event_type", "e"},
                  {"parameters",
                   {{"p", std::string(Endpoints::MAX_EVENT_PARAMETERS_BYTES - 8 + n, 'p')}}}});
         }},
        {"ImpressionVendor",
         [&](std::size_t n) {
             return Impression("vendor_id",
                               std::string(Endpoints::MAX_IMPRESSION_FIELD_LENGTH + n, 'v'));
         }},
        {"ImpressionIldr",
         [&](std::size_t n) {
             return Impression("ildr_response",
                               std::string(Endpoints::MAX_ILDR_RESPONSE_BYTES + n, 'i'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Trying the cap plus one and then the cap itself pins the limit exactly: a check off by
        // one in either direction fails one of the two.
        const HttpResult over = c.send(1);
        EXPECT_EQ(over.status, 400) << over.body.substr(0, 200);
        const HttpResult at = c.send(0);
        EXPECT_EQ(at.status, 200) << at.body.substr(0, 200);
    }
}

// Each stored text is small, but a player sending them without end meets its quota.
TEST_F(StoredTextTest, APlayerPastItsStorageQuotaIsAnswered413) {
    // Set on the running service, so m_player stays valid. 65536 bytes hold six events of about
    // 10000, and the bounds of 5 to 7 below leave room for overhead; the 20 rounds end the loop if
    // no refusal comes.
    m_service.Data().SetStorageQuota(64 * 1024);
    const ordered_json event = {{"event_type", "e"},
                                {"parameters", {{"p", std::string(10000, 'p')}}}};
    int stored = 0;
    HttpResult last;
    for (int i = 0; i < 20; ++i) {
        last = Analytics(event);
        if (last.status != 200) break;
        ++stored;
    }
    EXPECT_EQ(last.status, 413) << last.body;
    EXPECT_GE(stored, 5);
    EXPECT_LE(stored, 7);
    // A refused upload must leave no row behind.
    EXPECT_EQ(m_service.Data().AnalyticsEvents().size(), static_cast<std::size_t>(stored));
    const Player other = m_client.CreatePlayer("install-other");
    EXPECT_EQ(m_client
                  .Send("POST", "analytics_events", other,
                        Client::Args({{"events", ordered_json::array({event})}}))
                  .status,
              200)
        << "another player has a quota of its own";
}

// A player costs one unsigned call, so the quota follows the address players are made for:
// new players from there meet the quota the first ones used up, creations too; a player made
// from elsewhere stores as before.
TEST_F(StoredTextTest, ThePlayersOfOneAddressShareOneQuota) {
    Backend::ServiceOptions options = BaseOptions();
    options.addressStorageBytes = 64 * 1024;
    Restart(options);
    const ordered_json event = {{"event_type", "e"},
                                {"parameters", {{"p", std::string(10000, 'p')}}}};
    const auto store = [&](const Player& player) {
        return m_client.Send("POST", "analytics_events", player,
                             Client::Args({{"events", ordered_json::array({event})}}));
    };
    const Player first = m_client.CreatePlayer("install-first");
    const Player second = m_client.CreatePlayer("install-second");
    int stored = 0;
    HttpResult last;
    // `last` is assigned inside the condition, so after the loop it holds the refusal, which
    // `stored` does not count.
    while (stored < 20 && (last = store(first)).status == 200)
        ++stored;
    EXPECT_EQ(last.status, 413) << last.body;
    EXPECT_GE(stored, 5);
    EXPECT_LE(stored, 7);
    EXPECT_EQ(store(second).status, 413) << "the second player's own quota is untouched";
    // What is left is too little for another player.
    const ordered_json small = {{"event_type", "e"},
                                {"parameters", {{"p", std::string(400, 'p')}}}};
    // Events of 400 characters use up the space too small for one of 10000. `stored` carries on
    // from the first loop, and the EXPECT_LT at the end shows that a refusal, not the bound of
    // 200, stopped this one.
    while (stored < 200 && m_client.Send("POST", "analytics_events", second,
                                         Client::Args({{"events", ordered_json::array({small})}}))
                                   .status == 200) {
        ++stored;
    }
    Client again(m_service.BaseUrl());
    // Sent without CreatePlayer, which would record a test failure on the 413 expected here.
    const HttpResult creation = Http::Request(
        "POST", again.Address("users"),
        ClientJson::Write(again.Payload(again.Address("users"), ordered_json::object(), Player{})));
    EXPECT_EQ(creation.status, 413) << creation.body;

    Client elsewhere(m_service.BaseUrl());
    elsewhere.SetSource("127.0.0.2");
    const Player other = elsewhere.CreatePlayer("install-elsewhere");
    EXPECT_EQ(store(other).status, 200) << "another address has a quota of its own";
    // The one extra event came from the other address; the refused uploads added none.
    EXPECT_EQ(m_service.Data().AnalyticsEvents().size(), static_cast<std::size_t>(stored) + 1);
    EXPECT_LT(stored, 200);
}

// Past the database's budget a call that would store more, a creation included, is answered
// 507; reads still go.
TEST_F(StoredTextTest, AFullDatabaseIsAnswered507) {
    Backend::ServiceOptions options = BaseOptions();
    // The budget builds on the size the running database already has, so that is read before
    // Restart. 256 KiB leave room for about 21 events of 12000 characters (262144 / 12000 = 21.8),
    // well under the loop's bound of 100.
    options.databaseBytes = m_service.Data().DatabaseBytes() + 256 * 1024;
    Restart(options);
    const Player player = m_client.CreatePlayer("install-full");
    const ordered_json event = {{"event_type", "e"},
                                {"parameters", {{"p", std::string(12000, 'p')}}}};
    HttpResult last;
    int stored = 0;
    while (stored < 100 &&
           (last = m_client.Send("POST", "analytics_events", player,
                                 Client::Args({{"events", ordered_json::array({event})}})))
                   .status == 200) {
        ++stored;
    }
    EXPECT_EQ(last.status, 507) << last.body;
    EXPECT_GE(stored, 5);
    EXPECT_LE(m_service.Data().DatabaseBytes(), options.databaseBytes + 64 * 1024);
    // Small events fill the space left over by the large ones, so the creation that follows finds
    // no room. The loop ends at the first refusal.
    const ordered_json small = {{"event_type", "e"}};
    for (int i = 0;
         i < 1000 && m_client.Send("POST", "analytics_events", player,
                                   Client::Args({{"events", ordered_json::array({small})}}))
                             .status == 200;
         ++i) {
    }
    EXPECT_EQ(Http::Request("POST", m_client.Address("users"),
                            ClientJson::Write(m_client.Payload(m_client.Address("users"),
                                                               ordered_json::object(), Player{})))
                  .status,
              507);
    EXPECT_EQ(m_client.Get("bank", player).status, 200);
}

// Entries that change nothing are told once per upload, for those applied now only: a
// client re-sending its journal does not add a line each time.
TEST_F(StoredTextTest, UnknownJournalEntriesGiveOneLinePerUploadAndNoneOnAResend) {
    // Even entries pair the coins currency with the type "gift", odd ones the type "transaction"
    // with an unknown currency. Both ways of changing nothing are thus in one queue, and the log
    // line must count them together as 50.
    ordered_json queue = ordered_json::array();
    for (int i = 1; i <= 50; ++i) {
        queue.push_back({{"mutation_index", i},
                         {"object_type", "bank"},
                         {"parameters",
                          {{"type", i % 2 == 0 ? "gift" : "transaction"},
                           {"amount", 1},
                           {"currency_code", i % 2 == 0 ? "coins" : "no-such-currency"}}}});
    }
    const auto countLines = [&] {
        int lines = 0;
        for (const std::string& line : LogLines())
            lines += line.find("acknowledged without a change") != std::string::npos ? 1 : 0;
        return lines;
    };
    // Each Send makes a fresh request id, so what marks the second and third uploads as resends is
    // their unchanged mutation_index values, 1 to 50.
    for (int send = 0; send < 3; ++send) {
        EXPECT_EQ(
            m_client.Send("POST", "partial-online-data", m_player, Client::Args({{"queue", queue}}))
                .status,
            200);
    }
    EXPECT_EQ(countLines(), 1);
    EXPECT_TRUE(LogContains("50 journal entries acknowledged without a change"));
}

TEST(LoggerTest, WarningsPastTheRatePerSecondAreCountedNotWritten) {
    std::vector<std::string> lines;
    Backend::Logger log([&](std::string_view line) { lines.emplace_back(line); });
    for (int i = 0; i < 1000; ++i)
        log.Warn("flood");
    log.Info("info lines are not held back");
    // The extra line is the info one, which does not count against the rate for warnings.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(Backend::Logger::WARNINGS_PER_SECOND) + 1);
    // Waits past the one-second window, so the next warning gets through, with the tally of those
    // held back written just before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    log.Warn("after");
    ASSERT_GE(lines.size(), 2u);
    // 980 is 1000 less the 20 written, so this text has to change along with WARNINGS_PER_SECOND.
    EXPECT_NE(lines[lines.size() - 2].find("980 more warnings not shown"), std::string::npos)
        << lines[lines.size() - 2];
    EXPECT_NE(lines.back().find("after"), std::string::npos);
}

TEST(LogFileTest, PastItsSizeTheFileIsRenamedAndBegunAgain) {
    TempDir dir;
    const fs::path path = dir.Path() / "backend.log";
    Backend::LogFile file;
    ASSERT_TRUE(file.Open(path, 10000));
    const std::string line(99, 'x');  // 100 bytes with its line feed
    // A thousand lines of 100 bytes make 100000, ten times the cap, so the file is renamed several
    // times and each new backend.log.1 takes the place of the last.
    for (int i = 0; i < 1000; ++i)
        file.Write(line);
    EXPECT_LE(fs::file_size(path), 10000u);
    ASSERT_TRUE(fs::exists(dir.Path() / "backend.log.1"));
    EXPECT_LE(fs::file_size(dir.Path() / "backend.log.1"), 10000u);
    EXPECT_FALSE(fs::exists(dir.Path() / "backend.log.2"));
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    // A whole first line shows that the switch to a new file falls between two lines, not inside
    // one.
    EXPECT_EQ(first, line);
}

TEST(RateLimiterTest, PeersAreCountedByAddressAndIpv6ByItsSlash64) {
    struct Case {
        const char* address;
        const char* key;
    };
    // An IPv4 address is its own key, also when written as IPv4-mapped IPv6. Other IPv6 addresses
    // are cut to their first four groups, so the two 2001:db8:1:2 hosts share a key, while
    // loopback ::1 stays whole.
    for (const Case& c :
         {Case{"203.0.113.7", "203.0.113.7"}, Case{"2001:db8:1:2:aaaa::1", "2001:db8:1:2::/64"},
          Case{"2001:db8:1:2:bbbb:cccc:dddd:eeee", "2001:db8:1:2::/64"},
          Case{"2001:db8:1:3::1", "2001:db8:1:3::/64"}, Case{"::ffff:203.0.113.7", "203.0.113.7"},
          Case{"::1", "::1"}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(Backend::RateLimiter::AddressKey(c.address), c.key);
    }

    Backend::RateLimits limits;
    limits.callBurst = 2;
    // At a millionth of a call per minute nothing is refilled during the test, so the burst of 2
    // alone decides.
    limits.callsPerMinute = 1e-6;
    Backend::RateLimiter limiter(limits);
    std::chrono::seconds retry{0};
    EXPECT_TRUE(limiter.Allow("2001:db8::1", 1, retry));
    EXPECT_TRUE(limiter.Allow("2001:db8::2", 1, retry));
    EXPECT_FALSE(limiter.Allow("2001:db8::3", 1, retry)) << "one /64 shares one ration";
    EXPECT_GT(retry.count(), 0);
    // The fourth group is 1 here instead of 0, which makes it another /64 with its own ration.
    EXPECT_TRUE(limiter.Allow("2001:db8:0:1::1", 1, retry));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(limiter.Allow("127.0.0.1", 1, retry)) << "this machine is not limited";

    // Without the exemption, loopback meets the same burst: two calls pass and the third is
    // refused.
    limits.exemptLoopback = false;
    Backend::RateLimiter strict(limits);
    EXPECT_TRUE(strict.Allow("127.0.0.1", 1, retry));
    EXPECT_TRUE(strict.Allow("127.0.0.1", 1, retry));
    EXPECT_FALSE(strict.Allow("127.0.0.1", 1, retry));
    // Switched off, the limiter lets ten calls through where the burst of 2 would have stopped the
    // third.
    limits.enabled = false;
    Backend::RateLimiter off(limits);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(off.Allow("203.0.113.7", 1, retry));
}

}  // namespace
}  // namespace BackendTest
