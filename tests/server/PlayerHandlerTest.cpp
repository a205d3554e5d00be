// The player on the backend: created on the first start, fetched on later ones, the events and
// analytics records in their order, the advertising-id rules, and a failed creation tried again.

#include "tests/server/PlayerTestSupport.h"

#include "core/Utils/AppDelegateLoudspeaker.h"
#include "core/Utils/DeviceSettings.h"
#include "platform/device/Log.h"
#include "server/HTTP/Request.h"
#include "server/JSON.h"
#include "server/Requests/GDPRConsentRecord.h"
#include "core/Ziroduzi/GDPRAccess.h"

#include <gmock/gmock.h>

namespace ServerTest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class PlayerHandlerTest : public PlayerHandlerFixture {};

TEST_F(PlayerHandlerTest, FirstStartCreatesThePlayerKeepsItsKeyAndAnnouncesItOnce) {
    Platform::LogCapture log;
    // Call counts are compared with a value taken before Start, so the check holds whatever the
    // service has already counted.
    const int creationsBefore = Calls("POST /users");
    Start(false);
    // The advertising hash is the last of the four entries. Waiting for an earlier one could
    // compare the journal while it is still growing.
    ASSERT_TRUE(RunUntil([&] { return Journaled("record hashed_ad_id"); }));

    const std::string id = Platform::Prefs::GetString(AuthDetails::AUTH_PLAYER_ID);
    const std::string key = Platform::Prefs::GetString(AuthDetails::AUTH_CREATION_KEY);
    ASSERT_FALSE(id.empty());
    ASSERT_FALSE(key.empty());
    // Analytics knows the player before anyone hears of it; the advertising id is asked for
    // once the record is held, and the device's zero identifier is only logged.
    EXPECT_THAT(m_journal, ElementsAre("user " + id, "record player_created", "NewPlayer " + id,
                                       std::string("record hashed_ad_id ") + ZERO_ID_HASH));
    EXPECT_EQ(Calls("POST /users"), creationsBefore + 1);
    EXPECT_EQ(Calls("PUT /users/" + id), 0);

    // Looks at the backend's own copy: the key kept on the device must be the one the backend
    // holds, since later requests are signed with it.
    const auto stored = m_service.Data().FindPlayer(id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->creationKey, key);
    EXPECT_EQ(m_handler->GetPlayer()->objectID, id);
    // The key signs what follows: a signed request is answered.
    Queue(Get("bank"), "signed");
    ASSERT_TRUE(RunUntil([&] { return Answered("signed"); }));
    EXPECT_EQ(m_callbacks.What(), std::vector<std::string>{"finished:signed"});

    // Scans the whole captured log, which is why the capture is opened before Start: a line
    // written during the creation itself is checked too.
    for (const auto& line : log.Lines())
        EXPECT_THAT(line.message, ::testing::Not(HasSubstr(key))) << "the creation key is secret";
}

TEST_F(PlayerHandlerTest, LaterStartFetchesTheStoredPlayerAndCreatesNone) {
    const int creationsBefore = Calls("POST /users");
    Start(true);
    // A fetched player gives two entries where a created one gives four: there is no "user" entry
    // and no player_created record, and the announcement is GotPlayer instead of NewPlayer.
    ASSERT_TRUE(RunUntil([&] { return Journaled("record hashed_ad_id"); }));
    EXPECT_THAT(m_journal, ElementsAre("GotPlayer " + m_player.id,
                                       std::string("record hashed_ad_id ") + ZERO_ID_HASH));
    EXPECT_EQ(Calls("POST /users"), creationsBefore);
    EXPECT_EQ(CallsAnswered("GET /users/" + m_player.id, 200), 1);
    EXPECT_EQ(m_handler->GetPlayer()->objectID, m_player.id);
}

TEST_F(PlayerHandlerTest, AFetchIsSentAndAnsweredWhileRequestsAreFrozen) {
    MakeServer();
    // The flag has to be set after the server exists and before Initialise asks for the player, so
    // this test builds the handler by hand instead of calling Start. If the fetch obeyed the
    // freeze, GotPlayer would not arrive and the wait would fail.
    m_server->GetAuthDetails().freezeRequests = true;
    m_handler = std::make_unique<PlayerHandler>();
    m_handler->Initialise(*m_server, nullptr, m_clientAB);
    ASSERT_TRUE(RunUntil([&] { return Journaled("GotPlayer"); }));
    EXPECT_EQ(m_journal.front(), "GotPlayer " + m_player.id);
}

// Consent follows every player answer: the record riding along with a fetch reaches the
// consent manager, and an answer without one hands on none.
class ConsentJournal final : public ZBCore::Services::IGDPRManager {
public:
    // The three questions get fixed answers because these tests look only at what is handed to
    // SetConsentRecord.
    bool HasGivenConsent() const override { return false; }
    bool HasAnsweredGDPR() const override { return false; }
    bool DoesGDPRApply() const override { return false; }
    void SetConsentRecord(std::shared_ptr<ZBServer::Requests::GDPRConsentRecord> record) override {
        // Null records are kept as well. That lets a test tell "called with no record" (one null
        // entry) from "not called" (an empty list).
        records.push_back(std::move(record));
    }
    void DoOnApplicationPause(bool) override {}
    std::vector<std::shared_ptr<ZBServer::Requests::GDPRConsentRecord>> records;
};

class PlayerConsentTest : public PlayerHandlerFixture {
protected:
    // What the consent manager is handed after the stored player is fetched.
    std::vector<std::shared_ptr<ZBServer::Requests::GDPRConsentRecord>> FetchWithConsent(
        bool stored) {
        // The manager lives on this function's stack while the global access holds its address.
        // The handler is therefore destroyed and the global pointer cleared before returning, so
        // nothing can call into a dead object.
        ConsentJournal consent;
        ZBCore::Ziroduzi::InitialiseGDPRZiroduzi(&consent);
        if (stored) {
            // EXPECT is used here and for the wait below because the ASSERT macros return without
            // a value and do not compile in a function that returns one. After a failure the
            // function still runs on through its clean-up.
            EXPECT_TRUE(m_service.Data().UpsertConsents(
                m_player.id, {Backend::ConsentElement{"analytics", "accepted", 1}}));
        }
        Start(true);
        EXPECT_TRUE(RunUntil([&] { return Journaled("GotPlayer"); }));
        m_handler.reset();
        ZBCore::Ziroduzi::InitialiseGDPRZiroduzi(nullptr);
        return consent.records;
    }
};

TEST_F(PlayerConsentTest, TheFetchedPlayersConsentRecordReachesTheConsentManager) {
    const auto records = FetchWithConsent(true);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0], nullptr);
}

TEST_F(PlayerConsentTest, AnAnswerWithoutAConsentRecordHandsOnNone) {
    const auto records = FetchWithConsent(false);
    // One call carrying null is required: an answer without consent still reaches the manager, so
    // an empty list would fail here.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], nullptr);
}

// What the device's advertising identifier does to a fetched player whose record holds
// `storedHash`.
struct AdvertisingCase {
    const char* name;
    std::string deviceId;
    // An empty value means the test stores nothing, and the player keeps a record without an
    // advertising hash.
    std::string storedHash;
    bool updated;  // the backend is told the new hash (and GotPlayer follows its answer)
    bool logged;   // the hash is logged to analytics
    // The hash expected in the journal, and in the backend's record when updated is set. It stays
    // empty in the cases that expect neither.
    std::string hash;
};

void PrintTo(const AdvertisingCase& c, std::ostream* os) {
    *os << c.name;
}

class AdvertisingIdTest : public PlayerHandlerFixture,
                          public ::testing::WithParamInterface<AdvertisingCase> {};

TEST_P(AdvertisingIdTest, FollowsTheIdentifiersHash) {
    const AdvertisingCase& c = GetParam();
    // The stored hash is written through a separate backend client before the handler exists. This
    // must come before updatesBefore is read, otherwise the set-up's own PUT would be counted as
    // one sent by the handler.
    if (!c.storedHash.empty()) {
        const auto stored =
            m_client.Send("PUT", "users/" + m_player.id, m_player,
                          BackendTest::Client::Args({{"advertising_id", c.storedHash}}));
        ASSERT_EQ(stored.status, 200) << stored.body;
    }
    // Set before Start, because the handler asks the device for its identifier as soon as the
    // player record is held.
    SetAdvertisingIdentifier(c.deviceId);
    const int updatesBefore = Calls("PUT /users/" + m_player.id);
    Start(true);
    ASSERT_TRUE(RunUntil([&] { return Journaled("GotPlayer"); }));
    // The journal adds " ad <hash>" only when the fetched player has one, so the first entry shows
    // the hash as it stood before any update.
    const std::string got =
        "GotPlayer " + m_player.id + (c.storedHash.empty() ? std::string() : " ad " + c.storedHash);
    if (c.updated) {
        // An update makes three entries: GotPlayer with the old state, the logged hash, then a
        // second GotPlayer from the answer to the PUT. Waiting for the third also ensures that the
        // backend has stored the hash before its record is read.
        ASSERT_TRUE(RunUntil([&] { return m_journal.size() == 3; }));
        EXPECT_THAT(m_journal, ElementsAre(got, "record hashed_ad_id " + c.hash,
                                           "GotPlayer " + m_player.id + " ad " + c.hash));
        EXPECT_EQ(m_service.Data().FindPlayer(m_player.id)->record.value("advertising_id", ""),
                  c.hash);
    } else {
        // No event marks that nothing happened, so a fixed time has to pass before the short
        // journal counts as final.
        RunFor(0.5);  // the device has answered by now
        if (c.logged) {
            EXPECT_THAT(m_journal, ElementsAre(got, "record hashed_ad_id " + c.hash));
        } else {
            EXPECT_THAT(m_journal, ElementsAre(got));
        }
    }
    EXPECT_EQ(Calls("PUT /users/" + m_player.id), updatesBefore + (c.updated ? 1 : 0));
}

// Sending and logging are decided separately. The all-zero identifier is logged but not sent. An
// identifier whose hash equals the stored one does neither, also when it is written in lower case,
// so letter case must not affect the hash. A hash that differs from the stored one, or that has
// none to compare with, is both sent and logged.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdvertisingIdTest,
    ::testing::Values(AdvertisingCase{.name = "AllZeroIsOnlyLogged",
                                      .deviceId = "00000000-0000-0000-0000-000000000000",
                                      .storedHash = "",
                                      .updated = false,
                                      .logged = true,
                                      .hash = "9F89C84A559F573636A47FF8DAED0D33"},
                      AdvertisingCase{.name = "SameHashSendsAndLogsNothing",
                                      .deviceId = "38400000-8CF0-11BD-B23E-10B96E40000D",
                                      .storedHash = "5D828FDA92C6368A00C39FF119E97587",
                                      .updated = false,
                                      .logged = false,
                                      .hash = ""},
                      AdvertisingCase{.name = "LetterCaseDoesNotMakeANewHash",
                                      .deviceId = "38400000-8cf0-11bd-b23e-10b96e40000d",
                                      .storedHash = "5D828FDA92C6368A00C39FF119E97587",
                                      .updated = false,
                                      .logged = false,
                                      .hash = ""},
                      AdvertisingCase{.name = "ChangedHashIsSentAndLogged",
                                      .deviceId = "38400000-8CF0-11BD-B23E-10B96E40000D",
                                      .storedHash = "7AFFC68FCF21A36A867E360971007CB3",
                                      .updated = true,
                                      .logged = true,
                                      .hash = "5D828FDA92C6368A00C39FF119E97587"},
                      AdvertisingCase{.name = "NewHashOnARecordWithoutOne",
                                      .deviceId = "38400000-8CF0-11BD-B23E-10B96E40000D",
                                      .storedHash = "",
                                      .updated = true,
                                      .logged = true,
                                      .hash = "5D828FDA92C6368A00C39FF119E97587"}),
    [](const ::testing::TestParamInfo<AdvertisingCase>& info) {
        // GoogleTest builds the test's name from this text, so it must be unique within the suite
        // and hold only letters, digits or underscores.
        return std::string(info.param.name);
    });

TEST_F(PlayerHandlerTest, WithoutAPlayerRecordTheAdvertisingHashIsStillLogged) {
    // This handler is never initialised and so holds no player. The identifier is passed in
    // directly, and the single journal entry shows that logging does not depend on a player, while
    // no GotPlayer follows.
    PlayerHandler handler;
    handler.GotAdvertisingIdentifier("38400000-8CF0-11BD-B23E-10B96E40000D", true, "");
    EXPECT_THAT(m_journal, ElementsAre("record hashed_ad_id 5D828FDA92C6368A00C39FF119E97587"));
}

TEST_F(PlayerHandlerTest, ATrackingAnswerAsksForTheIdentifierAgainAndANewOneIsSent) {
    Start(true);
    ASSERT_TRUE(RunUntil([&] { return Journaled("record hashed_ad_id"); }));
    // The identifier changes only after the first one was handled, so the handler can learn of it
    // only by asking the device again, which the tracking event below makes it do.
    SetAdvertisingIdentifier("38400000-8CF0-11BD-B23E-10B96E40000D");
    ZBCore::Utils::DeviceSettings::SendIDFAReceivedEvent(true);
    // Two entries are there from the start, GotPlayer and the zero hash. The new identifier adds
    // its logged hash at index 2 and the update's GotPlayer at index 3.
    ASSERT_TRUE(RunUntil([&] { return m_journal.size() == 4; }));
    EXPECT_EQ(m_journal[2], "record hashed_ad_id 5D828FDA92C6368A00C39FF119E97587");
    EXPECT_EQ(m_journal[3], "GotPlayer " + m_player.id + " ad 5D828FDA92C6368A00C39FF119E97587");
}

TEST_F(PlayerHandlerTest, ANewPushTokenIsSentOnceTheRecordIsHeldAndTheSameOneIsNot) {
    // Raised before Start has made the handler. The zero PUT count below shows that this token is
    // not caught up on later.
    ZBCore::Utils::AppDelegateLoudspeaker::RegisteredForRemoteNotifications.Raise("early");
    Start(true);
    ASSERT_TRUE(RunUntil([&] { return Journaled("record hashed_ad_id"); }));
    EXPECT_EQ(Calls("PUT /users/" + m_player.id), 0) << "no record was held for the first token";

    ZBCore::Utils::AppDelegateLoudspeaker::RegisteredForRemoteNotifications.Raise("token-1");
    // The start leaves two entries, so a third means the update was answered and the player held
    // by the handler has been refreshed.
    ASSERT_TRUE(RunUntil([&] { return m_journal.size() == 3; }));
    EXPECT_EQ(m_handler->GetPlayer()->pushNotificationToken, "token-1");
    ZBCore::Utils::AppDelegateLoudspeaker::RegisteredForRemoteNotifications.Raise("token-1");
    // Gives a wrongly repeated update time to go out. The total must stay at the one PUT that the
    // first "token-1" caused.
    RunFor(0.6);
    EXPECT_EQ(Calls("PUT /users/" + m_player.id), 1);
}

TEST_F(PlayerHandlerTest, SegmentIdsOfAnAnswerReachTheCreationRecord) {
    PlayerHandler handler;
    handler.Initialise(MakeServer(), nullptr, m_clientAB);
    JsonList ids;
    ids.Add(JsonValue("s1"));
    ids.Add(JsonValue("s2"));
    JsonTable extra;
    extra.Set("segment_ids", JsonValue(std::move(ids)));
    // The ids arrive through the event for an answer's extra data, so the test raises it directly
    // and needs no backend answer that carries segments.
    ServerEvents::SendExtraDataEvent(extra);
    EXPECT_EQ(handler.GetSegmentIDs(), (std::vector<std::string>{"s1", "s2"}));
    // A table without "segment_ids" means "no news", not "no segments", so the two ids must
    // survive it.
    ServerEvents::SendExtraDataEvent(JsonTable{});
    EXPECT_EQ(handler.GetSegmentIDs().size(), 2u) << "an answer without segments keeps them";
}

// ---- the users requests on the wire ------------------------------------------------------------

// Undoes form escaping: "+" is a space, "%XX" a byte.
std::string FormUnescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // An escape is decoded only if two characters follow the percent sign; a cut-off one
            // at the end is copied as it stands. For "a%20b+c", "20" is read as hexadecimal 32, a
            // space, i skips both digits, and the result is "a b c". The two characters must be
            // hexadecimal digits, since std::stoi throws if it can read no number.
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(
                static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The signed request data's arguments of an exchange, as JSON text: a GET carries the request
// data in its query, anything else in its JSON body.
std::string SentArgs(const HTTP::Request& request) {
    std::string requestData;
    if (request.method == "GET") {
        const std::size_t query = request.uri.find('?');
        // The bracketed texts returned here and below are not valid JSON, so they cannot equal an
        // expected argument list, and a failure message shows which step found nothing.
        if (query == std::string::npos) return "(no query)";
        std::string_view rest = std::string_view(request.uri).substr(query + 1);
        while (!rest.empty()) {
            // find gives npos for the last pair, and min turns that into the end of the text. With
            // "a=1&request_data=x" end is 3 and four characters go, the "&" included; then end is
            // 14 and the second min removes just those 14, as remove_prefix must not go past the
            // end.
            const std::size_t end = std::min(rest.find('&'), rest.size());
            const std::string_view pair = rest.substr(0, end);
            // rfind with position 0 tests only the start of the pair, so a longer name that merely
            // ends in "request_data" does not match.
            if (pair.rfind("request_data=", 0) == 0)
                requestData = FormUnescape(pair.substr(std::string_view("request_data=").size()));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    } else if (request.m_bodyRaw) {
        bool success = false;
        const JsonValue body = JSON::JsonDecode(
            std::string(request.m_bodyRaw->begin(), request.m_bodyRaw->end()), success);
        if (success && body.IsTable())
            requestData = std::string(body.AsTable()->GetString("request_data"));
    }
    bool success = false;
    const JsonValue data = JSON::JsonDecode(requestData, success);
    // args points into data, so it may be used only while data is alive; the return below encodes
    // it into a string of its own.
    const JsonValue* args = success && data.IsTable() ? data.AsTable()->Find("args") : nullptr;
    return args ? JSON::JsonEncode(*args).value_or("(unencodable)") : "(no args)";
}

// Tells the test which trigger to set up: the start alone, an identifier set before it, or a push
// token raised after it.
enum class UsersCall { FETCH, ADVERTISING_ID, PUSH_TOKEN };

// One users request the handler makes for a stored player, and the arguments it must carry
// ("<id>" stands for the player's id).
struct WireCase {
    const char* name;
    UsersCall call;
    const char* method;
    std::string args;
};

void PrintTo(const WireCase& c, std::ostream* os) {
    *os << c.name;
}

// Notes the method, path and arguments of each exchange as its answer comes in, so a test can
// compare what was really sent instead of what the handler meant to send.
class UsersRequestOnTheWireTest : public PlayerHandlerFixture,
                                  public ::testing::WithParamInterface<WireCase> {
protected:
    struct Sent {
        std::string method;
        std::string path;
        std::string args;
    };
    // Every exchange of the client, as its answer comes in.
    void RecordExchanges() {
        m_server->SetResponseInterceptor([this](HTTP::Request& request) {
            const std::string base = m_service.BaseUrl();
            std::string path = request.uri.substr(0, request.uri.find('?'));
            // Cuts the service's base address off, so the path compares as "users/<id>" wherever
            // the service listens.
            if (path.rfind(base, 0) == 0) path = path.substr(base.size());
            m_sent.push_back(Sent{request.method, path, SentArgs(request)});
        });
    }
    std::vector<Sent> m_sent;
};

TEST_P(UsersRequestOnTheWireTest, CarriesTheBaseArgumentsAndOnlyItsOwn) {
    const WireCase& c = GetParam();
    if (c.call == UsersCall::ADVERTISING_ID)
        SetAdvertisingIdentifier("38400000-8CF0-11BD-B23E-10B96E40000D");
    Start(true);
    // The interceptor is set on m_server and so comes after Start, but before the first RunUntil,
    // so that the answer to the initial fetch is recorded too.
    RecordExchanges();
    ASSERT_TRUE(RunUntil([&] { return Journaled("record hashed_ad_id"); }));
    // The token is raised only after the start has run its course, because a token that comes
    // before a record is held is not sent.
    if (c.call == UsersCall::PUSH_TOKEN)
        ZBCore::Utils::AppDelegateLoudspeaker::RegisteredForRemoteNotifications.Raise("token-1");
    if (c.call != UsersCall::FETCH) {
        ASSERT_TRUE(RunUntil([&] { return m_journal.size() == 3; })) << "the update's answer";
    }

    std::vector<std::string> args;
    // The fetch and the updates share one path, so the method tells them apart. ElementsAre with a
    // single value then also demands that the request went out exactly once.
    for (const Sent& sent : m_sent) {
        if (sent.method == c.method && sent.path == "users/" + m_player.id)
            args.push_back(sent.args);
    }
    std::string expected = c.args;
    // Only the fetch has the placeholder, as it lists the id among its arguments; the updates name
    // the player in the path. The 4 is the length of "<id>".
    if (const std::size_t at = expected.find("<id>"); at != std::string::npos)
        expected.replace(at, 4, m_player.id);
    EXPECT_THAT(args, ElementsAre(expected));
}

// The arguments are compared as text, so their order counts: limit and sort_by come first, then
// the one argument of the call. An update that also sent another field of the player would fail.
INSTANTIATE_TEST_SUITE_P(
    Calls, UsersRequestOnTheWireTest,
    ::testing::Values(
        WireCase{"Fetch", UsersCall::FETCH, "GET",
                 R"({"limit":1000, "sort_by":"new", "player_ids":["<id>"]})"},
        WireCase{"AdvertisingIdUpdate", UsersCall::ADVERTISING_ID, "PUT",
                 R"({"limit":1000, "sort_by":"new", )"
                 R"("advertising_id":"5D828FDA92C6368A00C39FF119E97587"})"},
        WireCase{"PushTokenUpdate", UsersCall::PUSH_TOKEN, "PUT",
                 R"({"limit":1000, "sort_by":"new", "push_notification_token":"token-1"})"}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

// ---- a failed creation --------------------------------------------------------------------------

TEST_F(PlayerHandlerTest, AFailedCreationIsReportedAndTriedAgainAfterAGrowingBackOff) {
    Platform::LogCapture log;
    // Each fault spoils one creation, so the first two attempts get status 500 and the third goes
    // through.
    AddFault(R"({"endpoint": "users", "method": "POST", "kind": "status", "status": 500})");
    AddFault(R"({"endpoint": "users", "method": "POST", "kind": "status", "status": 500})");
    const int creationsBefore = Calls("POST /users");
    Start(false);
    PlayerServer& players = *m_handler->GetPlayerServer();

    ASSERT_TRUE(RunUntil([&] { return players.GetCreationFailures() == 1; }));
    EXPECT_TRUE(log.Contains("NewPlayerError code: 500, status: "));
    EXPECT_TRUE(log.Contains("Exception: NewPlayerError"));
    // The back-off is measured against m_now, which the test moves by hand, so the difference can
    // be compared with the constant exactly.
    EXPECT_DOUBLE_EQ(players.GetNextCreationTime() - m_now, PlayerServer::CREATE_RETRY_SECONDS);
    // Lets the handler run in real time while m_now stays before the due time; the call count must
    // not rise.
    RunFor(1.2);
    EXPECT_EQ(Calls("POST /users"), creationsBefore + 1) << "sent before its back-off ran out";
    EXPECT_TRUE(Platform::Prefs::GetString(AuthDetails::AUTH_PLAYER_ID).empty());

    m_now += PlayerServer::CREATE_RETRY_SECONDS;
    ASSERT_TRUE(RunUntil([&] { return players.GetCreationFailures() == 2; }));
    // The wait grows with the failures: one CREATE_RETRY_SECONDS after the first, two after the
    // second. The clock has to move by the doubled amount below before the third attempt goes out.
    EXPECT_DOUBLE_EQ(players.GetNextCreationTime() - m_now, 2 * PlayerServer::CREATE_RETRY_SECONDS);

    m_now += 2 * PlayerServer::CREATE_RETRY_SECONDS;
    ASSERT_TRUE(RunUntil([&] { return Journaled("NewPlayer"); }));
    const std::string id = Platform::Prefs::GetString(AuthDetails::AUTH_PLAYER_ID);
    // Index 2 follows the "user" and player_created entries. That those two lead the journal shows
    // the failed attempts left nothing in it.
    EXPECT_EQ(m_journal[2], "NewPlayer " + id);
    EXPECT_EQ(
        std::count_if(m_journal.begin(), m_journal.end(),
                      [](const std::string& line) { return line.rfind("NewPlayer", 0) == 0; }),
        1);
    EXPECT_EQ(Calls("POST /users"), creationsBefore + 3);
    // Success clears the count, so a later failure would start again from the shortest wait.
    EXPECT_EQ(players.GetCreationFailures(), 0);
}

}  // namespace
}  // namespace ServerTest
