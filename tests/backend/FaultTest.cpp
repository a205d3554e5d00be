/*
 * Checks that the service's fault switches make chosen requests go wrong in a chosen way, and
 * leave other requests alone. A switch is added through Faults().Add or a JSON POST to
 * _admin/faults, a request is sent, and the test then compares the answer, the switches still
 * listed and, for uploads, the stored data. A once-only switch leaves the list when it fires,
 * while one set to always stays until it is cleared. Tests that hold answers back send from
 * threads of their own and must clear the switches before joining them. One test drives
 * FaultSwitches directly, without HTTP.
 */
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace BackendTest {
namespace {

using Backend::Fault;
using Backend::FaultKind;

// One row of the fault table: the switch to set and, from the same values, the answer to expect.
struct FaultCase {
    const char* name;
    FaultKind kind;
    // Set in STATUS rows, where it is both the status the switch gives and the one the client must
    // see; 0 in the other rows.
    int status = 0;
    // Set in DELAY rows, where it is both the wait asked for and the least time the request may
    // take.
    int delayMs = 0;
    // Decides what a second request meets: the fault again when true, the normal answer when
    // false.
    bool always = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultTest : public ServiceFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        // The base set-up comes first, since creating the player already needs a client and a
        // running service.
        ServiceFixture::SetUp();
        m_player = m_client.CreatePlayer();
    }

    // True when the answer is the fault's, false when it is the normal bank answer.
    static bool Faulted(const FaultCase& c, const HttpResult& result, long elapsedMs) {
        switch (c.kind) {
            case FaultKind::STATUS: {
                // A different status means the switch did not fire. Once it matches, the body must
                // also repeat the status and carry a text message; a miss there fails the test,
                // but the answer still counts as the fault's.
                if (result.status != c.status) return false;
                const json body = result.Body();
                EXPECT_EQ(body["status"], c.status);
                EXPECT_TRUE(body["message"].is_string());
                return true;
            }
            case FaultKind::EMPTY_BODY:
                return result.status == 200 && result.body.empty();
            case FaultKind::MALFORMED_BODY:
                // The empty body is ruled out first because it does not parse either, and would
                // pass for a malformed one.
                return result.status == 200 && !result.body.empty() && result.Body().is_discarded();
            case FaultKind::FREEZE: {
                const json inner = Inner(result);
                if (inner.is_discarded()) return false;
                // This runs before the mark is looked for, so it holds for the normal answer too:
                // a freeze adds to the bank answer and takes nothing from it.
                EXPECT_EQ(inner["resources"]["order"].size(), 1u) << "still the real answer";
                // Each key is tested before it is indexed: inner is const, and operator[] on a
                // const JSON object requires the key to exist.
                return inner["resources"].contains("extra_data") &&
                       inner["resources"]["extra_data"].contains("freeze_requests");
            }
            case FaultKind::DELAY:
                EXPECT_FALSE(Inner(result).is_discarded());
                // Only a lower bound is checked, so a slow machine cannot make a delayed answer
                // fail.
                return elapsedMs >= c.delayMs;
            case FaultKind::DROP_CONNECTION:
                // No answer at all: the client sees no status.
                return result.status == 0 && !result.error.empty();
            case FaultKind::REDIRECT:
            case FaultKind::HOLD_ANSWER:
                break;  // not in this table: their answers are checked by their own tests
        }
        return false;
    }

    // Times a single GET from before it is sent until its answer is in, then lets Faulted judge
    // both. The steady clock is used because a change of the system time cannot shorten or stretch
    // the span.
    bool SendAndCheck(const FaultCase& c, const std::string& endpoint = "bank") {
        const auto start = std::chrono::steady_clock::now();
        const HttpResult result = m_client.Get(endpoint, m_player);
        const long elapsed =
            static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
        return Faulted(c, result, elapsed);
    }

    Player m_player;
};

// Sends to another endpoint first, then twice to the faulted one, then once more after clearing.
// The first bank request must meet the fault in each case; the second one tells once from always.
TEST_P(FaultTest, FiresOnceOrAlwaysOnItsEndpointOnly) {
    const FaultCase& c = GetParam();
    Fault fault;
    fault.endpoint = "bank";
    fault.kind = c.kind;
    fault.status = c.status;
    fault.delayMs = c.delayMs;
    fault.always = c.always;
    m_service.Faults().Add(fault);

    // This request comes before the first bank one, so a once-only switch that ignored its
    // endpoint would be spent here and missed below.
    EXPECT_EQ(m_client.Get("currencies", m_player).status, 200) << "other endpoints answer";
    EXPECT_TRUE(SendAndCheck(c));
    // A normal answer on a slow machine may also take 300 ms, so a second timing would prove
    // little. The list tells instead: a once-only delay has left it (0), an always one is still
    // there (1).
    if (c.kind == FaultKind::DELAY) {
        EXPECT_EQ(m_service.Faults().List().size(), c.always ? 1u : 0u);
    } else {
        // With a once-only switch Faulted must return false here, and with an always switch it
        // must return true again.
        EXPECT_EQ(SendAndCheck(c), c.always);
    }
    // Needed for the always cases, whose switch would otherwise still change the next answer.
    m_service.Faults().Clear();
    const HttpResult normal = m_client.Get("bank", m_player);
    EXPECT_EQ(normal.status, 200);
    EXPECT_FALSE(Inner(normal)["resources"].contains("extra_data"));
}

// Builds 22 rows: six statuses and five other kinds, each once and always. The names end up as
// test names, so they must be unique and hold only letters, digits and underscores.
std::vector<FaultCase> AllCases() {
    std::vector<FaultCase> cases;
    // The names are written out instead of being built from the number: FaultCase keeps only a
    // pointer, and a string made inside the loop would be gone before the tests are registered.
    static const char* const ONCE_NAMES[] = {"Status202Once", "Status421Once", "Status423Once",
                                             "Status426Once", "Status428Once", "Status503Once"};
    static const char* const ALWAYS_NAMES[] = {"Status202Always", "Status421Always",
                                               "Status423Always", "Status426Always",
                                               "Status428Always", "Status503Always"};
    // Matched by position with both name arrays, so the order and length of all three must change
    // together, along with the loop bound. Index 1, for example, gives Status421Once and
    // Status421Always.
    const int statuses[] = {202, 421, 423, 426, 428, 503};
    for (int i = 0; i < 6; ++i) {
        cases.push_back({ONCE_NAMES[i], FaultKind::STATUS, statuses[i], 0, false});
        cases.push_back({ALWAYS_NAMES[i], FaultKind::STATUS, statuses[i], 0, true});
    }
    cases.push_back({"EmptyBodyOnce", FaultKind::EMPTY_BODY, 0, 0, false});
    cases.push_back({"EmptyBodyAlways", FaultKind::EMPTY_BODY, 0, 0, true});
    cases.push_back({"MalformedBodyOnce", FaultKind::MALFORMED_BODY, 0, 0, false});
    cases.push_back({"MalformedBodyAlways", FaultKind::MALFORMED_BODY, 0, 0, true});
    cases.push_back({"FreezeOnce", FaultKind::FREEZE, 0, 0, false});
    cases.push_back({"FreezeAlways", FaultKind::FREEZE, 0, 0, true});
    cases.push_back({"DelayOnce", FaultKind::DELAY, 0, 300, false});
    cases.push_back({"DelayAlways", FaultKind::DELAY, 0, 300, true});
    cases.push_back({"DropConnectionOnce", FaultKind::DROP_CONNECTION, 0, 0, false});
    cases.push_back({"DropConnectionAlways", FaultKind::DROP_CONNECTION, 0, 0, true});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

class FaultAdminTest : public ServiceFixture {};

TEST_F(FaultAdminTest, SwitchesAreSetListedAndClearedOverHttpFromThisMachine) {
    const Player player = m_client.CreatePlayer();
    const std::string faults = m_client.Address("_admin/faults");
    // The body may be an array, which sets several switches in one call, or a single object as in
    // later tests. The second switch here is limited to GET, so it has no part in the POSTs below.
    HttpResult set = Http::Request(
        "POST", faults,
        R"([{"endpoint": "analytics_events", "kind": "status", "status": 503, "always": true},
            {"endpoint": "*", "method": "GET", "kind": "delay", "delay_ms": 1}])");
    ASSERT_EQ(set.status, 200) << set.body;
    EXPECT_EQ(Http::Request("GET", faults).Body()["faults"].size(), 2u);

    // A faulted answer replaces the handling: nothing is stored.
    const HttpResult refused =
        m_client.Send("POST", "analytics_events", player,
                      Client::Args({{"events", ordered_json::array({{{"event_type", "x"}}})}}));
    EXPECT_EQ(refused.status, 503);
    EXPECT_TRUE(m_service.Data().AnalyticsEvents().empty());

    // This second way to clear, besides DELETE on the list, must remove the always switch too; the
    // same upload then goes through.
    EXPECT_EQ(Http::Request("POST", m_client.Address("_admin/faults/clear")).status, 200);
    EXPECT_TRUE(m_service.Faults().List().empty());
    EXPECT_EQ(m_client
                  .Send("POST", "analytics_events", player,
                        Client::Args({{"events", ordered_json::array({{{"event_type", "x"}}})}}))
                  .status,
              200);

    // Four bodies that must be refused: an unknown kind, a status below 100, a delay that is too
    // long, and an array whose item is not an object. The list is still empty afterwards, so none
    // of them left a switch behind.
    for (const std::string bad : {R"({"kind": "explode"})", R"({"kind": "status", "status": 99})",
                                  R"({"kind": "delay", "delay_ms": 999999})", "[1]"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Http::Request("POST", faults, bad).status, 400);
    }
    EXPECT_TRUE(m_service.Faults().List().empty());
}

// A once-only freeze is there to reach the client in a success answer; a request the
// service refuses anyway must not use it up.
TEST_F(FaultAdminTest, AOnceOnlyFreezeIsNotSpentByARefusedRequest) {
    const Player player = m_client.CreatePlayer();
    Fault freeze;
    freeze.endpoint = "bank";
    freeze.kind = FaultKind::FREEZE;
    m_service.Faults().Add(freeze);

    // Tells whether an answer carries the freeze mark. The discarded check comes first because a
    // refusal need not hold a readable inner document to look into.
    const auto marked = [](const HttpResult& result) {
        const json inner = Inner(result);
        return !inner.is_discarded() && inner["resources"].contains("extra_data") &&
               inner["resources"]["extra_data"].value("freeze_requests", false);
    };
    // The space is added after signing, so the signature no longer fits the data it was made for.
    ordered_json tampered = m_client.Payload(m_client.Address("bank"), Client::Args(), player);
    tampered["request_data"] = tampered["request_data"].get<std::string>() + " ";
    ordered_json unsigned_ = m_client.Payload(m_client.Address("bank"), Client::Args(), player);
    unsigned_.erase("request_data_hash");
    struct Case {
        const char* name;
        HttpResult result;
        long status;
    };
    // The four requests are sent while this array is being filled, so all the answers are in
    // before the loop checks the first. Each is refused at a different point: a wrong signature, a
    // missing one, an unknown player, and a percent escape that cannot be decoded.
    const Case refusals[] = {
        {"WrongSignature", m_client.SendPayload("GET", "bank", tampered), 401},
        {"NoSignature", m_client.SendPayload("GET", "bank", unsigned_), 401},
        {"UnknownPlayer", m_client.Get("bank", Player{"no-such-player", player.key}), 401},
        {"BrokenQuery", Http::Request("GET", m_client.Address("bank?auth_player_id=%zz")), 400},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.status, c.status) << c.result.body;
        EXPECT_FALSE(marked(c.result));
    }
    // After four refusals the switch is still waiting; the first accepted request below takes it
    // and the second gets a plain answer.
    EXPECT_EQ(m_service.Faults().List().size(), 1u);

    EXPECT_TRUE(marked(m_client.Get("bank", player)));
    EXPECT_TRUE(m_service.Faults().List().empty());
    EXPECT_FALSE(marked(m_client.Get("bank", player)));
}

// Delayed requests may fill more workers than the server keeps ready; the admin call that
// clears the delay must still be served, and it lets them all go at once.
TEST_F(FaultAdminTest, ClearingTheSwitchesReleasesDelayedRequests) {
    const Player player = m_client.CreatePlayer();
    Fault delay;
    delay.endpoint = "bank";
    delay.kind = FaultKind::DELAY;
    // The longest delay allowed, so that running out by itself cannot be mistaken for being
    // released.
    delay.delayMs = Backend::FaultSwitches::MAX_DELAY_MS;
    delay.always = true;
    m_service.Faults().Add(delay);

    // Every wait below is a bound against a hang, half the delay: only a release beats it.
    constexpr long BOUND_SECONDS = Backend::FaultSwitches::MAX_DELAY_MS / 2000;
    // Well above the number of ready workers: if that were 4, this would send 20 requests. Fewer
    // than the ready workers would leave one free for the admin call and prove nothing.
    constexpr int REQUESTS = 3 * static_cast<int>(Backend::Service::READY_WORKERS) + 8;
    Client client(m_service.BaseUrl());
    // The client gives up after half the delay, so a status of 200 further down can only come from
    // a request that was let go early.
    client.SetTimeout(BOUND_SECONDS);
    // Sized before the threads start: each writes to its own element and the vector never moves,
    // so no lock is needed. The index i is copied into each thread, as the loop goes on changing
    // its own.
    std::vector<HttpResult> results(REQUESTS);
    std::vector<std::thread> threads;
    for (int i = 0; i < REQUESTS; ++i)
        threads.emplace_back([&, i] { results[i] = client.Get("bank", player); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(BOUND_SECONDS);
    // Polls until every request is held. Clearing sooner would let the late ones through
    // undelayed, and the test would not show that held requests are released.
    while (m_service.Faults().Delayed() < REQUESTS && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // An EXPECT and not an ASSERT, here and after the DELETE: returning early would destroy
    // threads that can still be joined, which ends the whole program.
    EXPECT_EQ(m_service.Faults().Delayed(), REQUESTS) << "all are held at once";

    HttpOptions options;
    options.timeoutSeconds = BOUND_SECONDS;
    // Sent with a time limit of its own, so a server with no worker left for it shows up as a
    // failure and not as a hang.
    const HttpResult cleared =
        Http::Request("DELETE", m_client.Address("_admin/faults"), "", options);
    EXPECT_EQ(cleared.status, 200) << cleared.error;
    // The results may be read only after the join, since the threads write them without a lock.
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < REQUESTS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].status, 200) << results[i].error;
    }
    EXPECT_EQ(m_service.Faults().Delayed(), 0);
}

// The initialisers give endpoint, method, kind, status, delay in milliseconds and always, in that
// order. An empty method matches any method, and "*" any endpoint.
TEST(FaultSwitchesTest, DelaysAddUpAndTheFirstAnsweringSwitchWins) {
    Backend::FaultSwitches switches;
    switches.Add({"*", "", FaultKind::DELAY, 0, 10, true});
    switches.Add({"bank", "POST", FaultKind::STATUS, 428, 0, false});
    switches.Add({"bank", "", FaultKind::STATUS, 503, 0, false});
    switches.Add({"bank", "", FaultKind::DELAY, 0, 5, false});
    switches.Add({"bank", "", FaultKind::STATUS, 423, 0, false});

    // Take both plans the answer and uses up the once-only switches it picks. Here the delays give
    // 10 + 5 = 15; the 428 is passed over because it is for POST, the 503 comes next, and the 423
    // behind it stays unspent.
    Backend::FaultPlan plan = switches.Take("GET", "bank");
    EXPECT_EQ(plan.delayMs, 15);
    ASSERT_TRUE(plan.answer.has_value());
    EXPECT_EQ(plan.answer->status, 503);

    // The 5 ms delay and the 503 were used up by the first call, so 10 ms remain and the 423 has
    // its turn.
    plan = switches.Take("GET", "bank");
    EXPECT_EQ(plan.delayMs, 10);
    ASSERT_TRUE(plan.answer.has_value());
    EXPECT_EQ(plan.answer->status, 423);

    plan = switches.Take("GET", "users");
    EXPECT_FALSE(plan.answer.has_value());
    EXPECT_EQ(switches.List().size(), 2u) << "the delay for all and the POST-only switch remain";
}

}  // namespace
}  // namespace BackendTest

namespace BackendTest {
namespace {

// A switch no request can meet would be listed and never fire.
TEST_F(FaultAdminTest, SwitchesThatCouldNeverFireAreRefused) {
    // A switch is refused when its endpoint is unknown, when the endpoint does not take the
    // method, or when the method is not in capitals. The last three rows are accepted; the final
    // one names no endpoint at all.
    const std::string faults = m_client.Address("_admin/faults");
    struct Case {
        const char* fault;
        long status;
    };
    const Case cases[] = {
        {R"({"endpoint": "no-such-endpoint", "kind": "status", "status": 503})", 400},
        {R"({"endpoint": "bank", "method": "POST", "kind": "status", "status": 503})", 400},
        {R"({"endpoint": "*", "method": "get", "kind": "delay", "delay_ms": 1})", 400},
        {R"({"endpoint": "users", "method": "PUT", "kind": "status", "status": 503})", 200},
        {R"({"endpoint": "xpromo/query", "kind": "drop_connection"})", 200},
        {R"({"method": "POST", "kind": "freeze_requests"})", 200},
    };
    // Counts the accepted switches, so the list is checked after each call and must run 0, 0, 0,
    // 1, 2, 3. A refused switch that was stored anyway shows up at its own row.
    std::size_t added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const HttpResult result = Http::Request("POST", faults, c.fault);
        EXPECT_EQ(result.status, c.status) << result.body;
        if (c.status == 200) ++added;
        EXPECT_EQ(m_service.Faults().List().size(), added);
    }
}

// The row of the switch table the client sees as status 0: no answer at all.
TEST_F(FaultAdminTest, ADroppedConnectionIsSetOverHttpOnceOrAlways) {
    const Player player = m_client.CreatePlayer();
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always ? "always" : "once");
        // The "always" member is left out of the once-only body, which also checks that a switch
        // fires once by default.
        const std::string fault = std::string(R"({"endpoint": "bank", "kind": "drop_connection")") +
                                  (always ? R"(, "always": true})" : "}");
        ASSERT_EQ(Http::Request("POST", m_client.Address("_admin/faults"), fault).status, 200);
        EXPECT_EQ(m_client.Get("currencies", player).status, 200);
        const HttpResult dropped = m_client.Get("bank", player);
        EXPECT_EQ(dropped.status, 0);
        EXPECT_TRUE(dropped.body.empty());
        // The second request tells the two rounds apart: the once-only switch is spent and the
        // bank answers, while the other drops the connection again.
        EXPECT_EQ(m_client.Get("bank", player).status, always ? 0 : 200);
        m_service.Faults().Clear();
    }
}

// An admin call is taken only in JSON (a web page may POST a form or plain text anywhere without
// asking; JSON it may not) and only when it names this machine as its host (a page served under
// another name that resolves to this machine sends its own name as Host). Each call goes out
// with one header, over one switch already set.
struct AdminHeaderCase {
    const char* name;
    const char* path;    // "_admin/faults" adds a switch, "_admin/faults/clear" clears them all
    const char* header;  // "{port}" stands for the service's port
    long status;
    long listStatus;  // of a GET of the list with the same header
};

void PrintTo(const AdminHeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class AdminHeaderTest : public ServiceFixture,
                        public ::testing::WithParamInterface<AdminHeaderCase> {};

// Makes one admin call with the header of the row, then reads the list with the same header. The
// list is also checked directly, so a refused call that still changed something is caught.
TEST_P(AdminHeaderTest, TakesTheCallOrRefusesItWithNothingChanged) {
    const AdminHeaderCase& c = GetParam();
    Fault set;
    set.endpoint = "currencies";
    set.kind = FaultKind::STATUS;
    set.status = 503;
    // Added directly and not over HTTP, so the starting switch is there whatever the header rules
    // do.
    m_service.Faults().Add(set);
    std::string header = c.header;
    // The port is known only once the service runs, so the table holds a placeholder. The 6 is the
    // length of "{port}"; rows without it are sent as they stand.
    if (const auto at = header.find("{port}"); at != std::string::npos)
        header.replace(at, 6, std::to_string(m_service.Port()));
    HttpOptions options;
    options.headers = {header};

    const std::string fault = R"({"endpoint": "bank", "kind": "status", "status": 503})";
    const bool adds = std::string(c.path) == "_admin/faults";
    const HttpResult result =
        Http::Request("POST", m_client.Address(c.path), adds ? fault : "", options);
    EXPECT_EQ(result.status, c.status) << result.body;
    if (c.status != 200) {
        EXPECT_EQ(result.Body()["status"], c.status);
    }
    // The list starts at one switch: a refused call leaves 1, an accepted add makes it 2, and an
    // accepted clear would leave 0.
    const std::size_t listed = c.status != 200 ? 1u : adds ? 2u : 0u;
    EXPECT_EQ(m_service.Faults().List().size(), listed);
    // A GET has no body to judge, so a wrong content type does not matter here and gets 200, while
    // a wrong host is refused with 403 for reading as well.
    EXPECT_EQ(Http::Request("GET", m_client.Address("_admin/faults"), "", options).status,
              c.listStatus);
}

// Some rows differ from a good value only at the end: "application/jsonp" begins like the JSON
// type, and one host begins with 127.0.0.1. A comparison of the beginning alone would take both,
// so the whole type and the whole host name must match.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdminHeaderTest,
    ::testing::Values(
        AdminHeaderCase{"Json", "_admin/faults", "Content-Type: application/json", 200, 200},
        AdminHeaderCase{"JsonWithCharset", "_admin/faults",
                        "Content-Type: application/json; charset=utf-8", 200, 200},
        AdminHeaderCase{"JsonInCapitals", "_admin/faults", "Content-Type: Application/JSON", 200,
                        200},
        AdminHeaderCase{"PlainText", "_admin/faults", "Content-Type: text/plain", 415, 200},
        AdminHeaderCase{"Form", "_admin/faults",
                        "Content-Type: application/x-www-form-urlencoded", 415, 200},
        AdminHeaderCase{"JsonP", "_admin/faults", "Content-Type: application/jsonp", 415, 200},
        AdminHeaderCase{"NoContentType", "_admin/faults", "Content-Type:", 415, 200},
        AdminHeaderCase{"ClearAsAForm", "_admin/faults/clear",
                        "Content-Type: application/x-www-form-urlencoded", 415, 200},
        AdminHeaderCase{"AnotherHost", "_admin/faults", "Host: evil.example", 403, 403},
        AdminHeaderCase{"AnotherHostWithThePort", "_admin/faults", "Host: evil.example:{port}",
                        403, 403},
        AdminHeaderCase{"AnotherHostStartingWithTheAddress", "_admin/faults",
                        "Host: 127.0.0.1.evil.example:{port}", 403, 403},
        AdminHeaderCase{"TheAddress", "_admin/faults", "Host: 127.0.0.1:{port}", 200, 200},
        AdminHeaderCase{"Localhost", "_admin/faults", "Host: localhost:{port}", 200, 200}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace BackendTest

namespace BackendTest {
namespace {

TEST_F(FaultAdminTest, ARedirectSendsTheCallerElsewhereAndAppliesNothing) {
    Backend::ServiceOptions options = BaseOptions();
    options.logRequests = true;
    // Restarted with request logging on, for the log line checked below. This comes before the
    // player and the switch are made, so both belong to the service that answers.
    Restart(options);
    const Player player = m_client.CreatePlayer();
    const std::string faults = m_client.Address("_admin/faults");
    ASSERT_EQ(Http::Request("POST", faults,
                            R"({"endpoint": "analytics_events", "kind": "redirect",
                                "location": "http://127.0.0.1:1/elsewhere"})")
                  .status,
              200);
    const ordered_json events =
        Client::Args({{"events", ordered_json::array({{{"event_type", "x"}}})}});
    // The client reports the 302 itself and does not go on to the location, so nothing needs to
    // listen there.
    const HttpResult moved = m_client.Send("POST", "analytics_events", player, events);
    EXPECT_EQ(moved.status, 302);
    EXPECT_TRUE(m_service.Data().AnalyticsEvents().empty());
    EXPECT_TRUE(LogContains("POST /analytics_events -> 302 (fault)"));

    // A redirect needs a location that is a string and an http address, not a file one;
    // after_apply must be a real boolean, and the text "yes" is refused.
    for (const std::string bad :
         {R"({"kind": "redirect"})", R"({"kind": "redirect", "location": "file:///etc/passwd"})",
          R"({"kind": "redirect", "location": 5})",
          R"({"kind": "delay", "delay_ms": 1, "after_apply": "yes"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Http::Request("POST", faults, bad).status, 400);
    }
}

// The service takes the request and only its answer is held back: what a client sees when an
// answer is lost after the backend applied the request.
TEST_F(FaultAdminTest, ADelayAfterApplyingHoldsTheAnswerOfARequestAlreadyApplied) {
    Backend::ServiceOptions options = BaseOptions();
    options.logRequests = true;
    Restart(options);
    const Player player = m_client.CreatePlayer();
    ASSERT_EQ(Http::Request("POST", m_client.Address("_admin/faults"),
                            R"({"endpoint": "analytics_events", "kind": "delay",
                                "delay_ms": 20000, "after_apply": true})")
                  .status,
              200);
    // Written by the sender thread and read only after the join, so it needs no lock.
    HttpResult answer;
    std::thread sender([&] {
        answer =
            m_client.Send("POST", "analytics_events", player,
                          Client::Args({{"events", ordered_json::array({{{"event_type", "x"}}})}}));
    });
    bool applied = false;
    // Looks up to 500 times, 10 ms apart, so for about 5 seconds. That is far less than the 20
    // second delay, so a stored event seen here was applied while its answer was still held back.
    for (int i = 0; i < 500 && !applied; ++i) {
        applied = m_service.Data().AnalyticsEvents().size() == 1;
        if (!applied) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An EXPECT, so that a failure still reaches the clear and the join below; leaving with the
    // sender running would end the program.
    EXPECT_TRUE(applied);
    EXPECT_EQ(m_service.Faults().Delayed(), 1) << "the answer is held";
    // Clearing lets the held answer go at once. Without it the join would wait out the rest of the
    // delay, or the client's own time limit.
    m_service.Faults().Clear();
    sender.join();
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(LogContains("POST /analytics_events -> 200 (delayed)"));
}

}  // namespace
}  // namespace BackendTest
