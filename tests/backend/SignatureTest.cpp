/*
 * Checks which signed calls the service accepts and which it refuses. The tests build a payload
 * with m_client.Payload, which holds request_data as text and its signature in request_data_hash,
 * then change one part and send it with SendPayload. Unchanged calls must be answered; altered,
 * wrongly signed or outdated ones must be refused and leave the store as it was. A change to
 * request_data needs a new signature if the test is about the content, or the signature check
 * would refuse it first. The last tests cover the time that a signed call carries.
 */
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace BackendTest {
namespace {

// Gives each test a fresh player, whose key signs the calls, and one valid analytics event to
// send.
class SignatureTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        m_player = m_client.CreatePlayer();
    }

    ordered_json EventArgs() const {
        // The extra pair of braces makes an array that holds a single object. Other tests search
        // the signed text for level_complete, so that value must stay in step with them.
        return Client::Args({{"events", ordered_json::array({{{"cumulative_session_time", 5},
                                                              {"event_type", "level_complete"},
                                                              {"parameters", {{"level", 3}}},
                                                              {"device_time_ms", 1700000000123},
                                                              {"order", 1}}})}});
    }

    Player m_player;
};

struct SignedCase {
    const char* name;
    const char* method;
    std::string endpoint;  // "{id}" is replaced by the player id
    // Used for GET only, where the signed text travels in the query. Send is not given it, so it
    // has no effect on the PUT and POST cases.
    SpaceStyle style;
};

void PrintTo(const SignedCase& c, std::ostream* os) {
    *os << c.name;
}

class SignedRequestTest : public SignatureTest, public ::testing::WithParamInterface<SignedCase> {};

TEST_P(SignedRequestTest, IsAnswered) {
    const SignedCase& c = GetParam();
    std::string endpoint = c.endpoint;
    // The cases are built before any fixture runs, when no player id exists yet, so the
    // placeholder is filled in here. The 4 is the length of {id}.
    if (const auto at = endpoint.find("{id}"); at != std::string::npos) {
        endpoint.replace(at, 4, m_player.id);
    }
    ordered_json args = Client::Args();
    if (endpoint == "analytics_events") args = EventArgs();
    // The value contains a space, so the signature has to hold for a text with a space inside an
    // argument too.
    if (c.method == std::string("PUT"))
        args = Client::Args({{"push_notification_token", "tok en"}});
    const HttpResult result = c.method == std::string("GET")
                                  ? m_client.Get(endpoint, m_player, args, c.style)
                                  : m_client.Send(c.method, endpoint, m_player, args);
    ASSERT_EQ(result.status, 200) << result.body;
    const json inner = Inner(result);
    ASSERT_FALSE(inner.is_discarded()) << result.body;
    const int code = inner["status"]["code"];
    // Endpoints report success with different inner codes although the HTTP status is 200 for each
    // case here.
    EXPECT_TRUE(code == 200 || code == 201 || code == 203) << code;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignedRequestTest,
    ::testing::Values(SignedCase{"GetPlayerPlusSpaces", "GET", "users/{id}", SpaceStyle::PLUS},
                      SignedCase{"GetPlayerPercentSpaces", "GET", "users/{id}",
                                 SpaceStyle::PERCENT},
                      SignedCase{"GetBankPercentSpaces", "GET", "bank", SpaceStyle::PERCENT},
                      SignedCase{"GetLevelsPlusSpaces", "GET", "dunmar/levels", SpaceStyle::PLUS},
                      SignedCase{"PutPlayer", "PUT", "users/{id}", SpaceStyle::PLUS},
                      SignedCase{"PostAnalytics", "POST", "analytics_events", SpaceStyle::PLUS}),
    [](const ::testing::TestParamInfo<SignedCase>& info) { return std::string(info.param.name); });

TEST_F(SignatureTest, GetQueryPairsMayComeInAnyOrder) {
    ordered_json payload = m_client.Payload(m_client.Address("bank"), Client::Args(), m_player);
    // ordered_json keeps the order of insertion. A plain json object would sort its keys, and the
    // reversed order would be lost before sending.
    ordered_json reversed = ordered_json::object();
    std::vector<std::string> keys;
    for (const auto& [key, value] : payload.items())
        keys.push_back(key);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        reversed[*it] = payload[*it];
    EXPECT_EQ(m_client.SendPayload("GET", "bank", reversed).status, 200);
}

TEST_F(SignatureTest, AChangedRequestDataIsRefusedAndStoresNothing) {
    ordered_json payload =
        m_client.Payload(m_client.Address("analytics_events"), EventArgs(), m_player);
    std::string text = payload["request_data"];
    // Both texts are 14 characters long and the JSON stays valid, so the old signature, left in
    // place, is the only thing that no longer fits.
    text.replace(text.find("level_complete"), 14, "level_complet3");
    payload["request_data"] = text;

    const HttpResult result =
        m_client.SendPayload("POST", "analytics_events", payload, m_player.id);
    EXPECT_EQ(result.status, 401);
    const json body = result.Body();
    EXPECT_EQ(body["status"], 401);
    EXPECT_EQ(body["message"], "invalid signature");
    EXPECT_TRUE(m_service.Data().AnalyticsEvents().empty());

    // The same for an update: the record keeps its value.
    ordered_json update = m_client.Payload(m_client.Address("users/" + m_player.id),
                                           Client::Args({{"advertising_id", "AAAA"}}), m_player);
    std::string data = update["request_data"];
    data.replace(data.find("AAAA"), 4, "BBBB");
    update["request_data"] = data;
    EXPECT_EQ(m_client.SendPayload("PUT", "users/" + m_player.id, update, m_player.id).status, 401);
    // The empty text from creation must remain: neither the signed AAAA nor the substituted BBBB
    // may be stored.
    EXPECT_EQ(m_service.Data().FindPlayer(m_player.id)->record["advertising_id"], "");
}

struct RefusalCase {
    const char* name;
    // Edits the payload and the player id used in the address in place. The player is handed in
    // because the cases are built before one exists, and some need its key to sign again.
    std::function<void(ordered_json& payload, std::string& addressId, const Player& player)> change;
    long status;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedRequestTest : public SignatureTest,
                           public ::testing::WithParamInterface<RefusalCase> {};

// Starts from a call that would be accepted and lets the case spoil it, so the refusal can be put
// down to that one change.
TEST_P(RefusedRequestTest, IsRefusedWithTheErrorFormAndStoresNothing) {
    ordered_json payload =
        m_client.Payload(m_client.Address("analytics_events"), EventArgs(), m_player);
    std::string addressId = m_player.id;
    GetParam().change(payload, addressId, m_player);

    const HttpResult result = m_client.SendPayload("POST", "analytics_events", payload, addressId);
    EXPECT_EQ(result.status, GetParam().status) << result.body;
    const json body = result.Body();
    ASSERT_TRUE(body.is_object()) << result.body;
    EXPECT_EQ(body["status"], GetParam().status);
    EXPECT_TRUE(body["message"].is_string());
    EXPECT_TRUE(m_service.Data().AnalyticsEvents().empty());
}

// Calls whose sender cannot be confirmed get 401; calls whose request_data has the wrong form get
// 400.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequestTest,
    ::testing::Values(
        RefusalCase{
            "MissingSignature",
            [](ordered_json& p, std::string&, const Player&) { p.erase("request_data_hash"); },
            401},
        RefusalCase{"WrongKey",
                    [](ordered_json& p, std::string&, const Player&) {
                        // A well-formed signature over the right text, made with another key, so
                        // it is the comparison that fails and not the format.
                        p["request_data_hash"] =
                            Client::Sign("not the key", p["request_data"].get<std::string>());
                    },
                    401},
        RefusalCase{"UnknownPlayer",
                    [](ordered_json& p, std::string& id, const Player&) {
                        // The id is changed in the payload and in the address alike. If only one
                        // were changed, the mismatch between them could be the reason for the 401.
                        p["auth_player_id"] = "000000000000000000000000";
                        id = "000000000000000000000000";
                    },
                    401},
        RefusalCase{"NoPlayerId",
                    [](ordered_json& p, std::string& id, const Player&) {
                        p.erase("auth_player_id");
                        id.clear();
                    },
                    401},
        RefusalCase{"AddressAndBodyNameDifferentPlayers",
                    [](ordered_json&, std::string& id, const Player&) { id = "someone-else"; },
                    401},
        RefusalCase{"SignedForAnotherAddress",
                    [](ordered_json& p, std::string&, const Player& player) {
                        // A valid signature, made for the bank address.
                        const std::string text =
                            Client("http://127.0.0.1:1/")
                                .RequestData("http://127.0.0.1:1/bank", Client::Args());
                        // The text is signed with the player's real key but names the bank
                        // address, while the call goes to analytics_events. Only the address
                        // inside the signed text can give it away.
                        p["request_data"] = text;
                        p["request_data_hash"] = Client::Sign(player.key, text);
                    },
                    401},
        RefusalCase{"RequestDataNotAText",
                    [](ordered_json& p, std::string&, const Player&) {
                        // An object instead of a text. The old signature is left in place, yet the
                        // answer is 400, so the type is checked before the signature.
                        p["request_data"] = {{"args", ordered_json::object()}};
                    },
                    400},
        RefusalCase{"RequestDataNotJson",
                    [](ordered_json& p, std::string&, const Player& player) {
                        // Signed again with the right key, so the call passes the signature check
                        // and fails on parsing. With the old signature it would be a 401.
                        p["request_data"] = "{not json";
                        p["request_data_hash"] = Client::Sign(player.key, "{not json");
                    },
                    400}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace BackendTest

namespace BackendTest {
namespace {

// A signed call carries the time it was made at; far from the service's clock it is refused,
// in the response envelope, whose "time" gives the client the clock to keep to.
struct WindowCase {
    const char* name;
    // Negative offsets lie in the past, positive ones in the future.
    std::int64_t offsetMs;  // request_data time minus now
    long status;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplayWindowTest : public SignatureTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ReplayWindowTest, RefusesSignedCallsMadeFarFromTheServicesClock) {
    const WindowCase& c = GetParam();
    // Serves twice: as the base for the call's time and as the lower bound for the time in the
    // answer.
    const std::int64_t before = Client::Now();
    const ordered_json payload =
        m_client.Payload(m_client.Address("analytics_events"), EventArgs(), m_player,
                         before + c.offsetMs, Client::NewRequestId());
    const HttpResult result =
        m_client.SendPayload("POST", "analytics_events", payload, m_player.id);
    EXPECT_EQ(result.status, c.status) << result.body;
    // Accepted calls end here, with their one event stored; what follows holds for refusals only.
    if (c.status == 200) {
        EXPECT_EQ(m_service.Data().AnalyticsEvents().size(), 1u);
        return;
    }
    EXPECT_TRUE(m_service.Data().AnalyticsEvents().empty());
    const json inner = Inner(result);
    ASSERT_FALSE(inner.is_discarded()) << result.body;
    EXPECT_EQ(inner["status"]["code"], 401);
    // The service's time must fall between the moment before the call and now. The bounds can be
    // this tight because the service runs in the test process and reads the same machine's clock.
    EXPECT_GE(inner["time"].get<std::int64_t>(), before);
    EXPECT_LE(inner["time"].get<std::int64_t>(), Client::Now());
}

// In milliseconds, and 64 bits wide: a year is 31,536,000,000 ms, which does not fit in 32 bits.
constexpr std::int64_t MINUTE = 60 * 1000;

// The cases place the edge of the default window between 9 and 11 minutes, in both directions. The
// minute to either side leaves room for a slow test run.
INSTANTIATE_TEST_SUITE_P(Times, ReplayWindowTest,
                         ::testing::Values(WindowCase{"NineMinutesOld", -9 * MINUTE, 200},
                                           WindowCase{"NineMinutesAhead", 9 * MINUTE, 200},
                                           WindowCase{"ElevenMinutesOld", -11 * MINUTE, 401},
                                           WindowCase{"ElevenMinutesAhead", 11 * MINUTE, 401},
                                           WindowCase{"AYearOld", -365 * 24 * 60 * MINUTE, 401}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SignatureTest, ACapturedCallSentAgainAfterTheWindowIsRefused) {
    Backend::ServiceOptions options = BaseOptions();
    // A window of 400 ms lets the test outwait it: the first send comes at once, the second after
    // a pause of 600 ms.
    options.replayWindowMs = 400;
    Restart(options);
    // The player is made again because the service was restarted after SetUp created the first
    // one.
    m_player = m_client.CreatePlayer();
    const ordered_json captured =
        m_client.Payload(m_client.Address("bank"), Client::Args(), m_player);
    // Proves that the captured payload is good, so the later refusal of the very same payload can
    // only come from its age.
    EXPECT_EQ(m_client.SendPayload("GET", "bank", captured).status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const HttpResult replayed = m_client.SendPayload("GET", "bank", captured);
    EXPECT_EQ(replayed.status, 401) << replayed.body;
    // The same call made now goes.
    EXPECT_EQ(m_client.Get("bank", m_player).status, 200);
}

TEST_F(SignatureTest, ASignedCallWithoutATimeIsMalformed) {
    const std::string address = m_client.Address("bank");
    // Holds args and uri but no time. It is signed with the player's key below, so the 400 is due
    // to the missing time and not to the signature.
    const std::string text = ClientJson::Write({{"args", Client::Args()}, {"uri", address}});
    ordered_json payload = m_client.Payload(address, Client::Args(), m_player);
    payload["request_data"] = text;
    payload["request_data_hash"] = Client::Sign(m_player.key, text);
    EXPECT_EQ(m_client.SendPayload("GET", "bank", payload).status, 400);
}

}  // namespace
}  // namespace BackendTest
