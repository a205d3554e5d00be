#include "backend/Database.h"
#include "backend/Service.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace BackendTest {
namespace {

// One kind of upload the game sends, and how many of them the service keeps.
struct UploadKind {
    const char* name;
    const char* method;  // empty: the typed events, unsigned and told apart by their body
    std::function<std::string(const Player&)> endpoint;
    std::function<ordered_json()> args;
    std::function<std::size_t(Backend::Store&, const Player&)> kept;

    bool Signed() const { return method[0] != '\0'; }
    // The table whose insert fails to stand for a kill right before the upload is recorded as
    // taken: its id, or the typed events' records after their body's receipt.
    const char* LastWrite() const { return Signed() ? "applied_requests" : "typed_events"; }
};

void PrintTo(const UploadKind& kind, std::ostream* os) {
    *os << kind.name;
}

const std::string TYPED_BODY = R"({"event_info_type":"level_complete","game_level_id":"level_1"})";

HttpResult Send(const UploadKind& kind, const Client& client, const Player& player,
                const std::string& requestId) {
    if (!kind.Signed()) {
        return Http::Request("POST", client.Address(kind.endpoint(player)), TYPED_BODY);
    }
    return client.Send(kind.method, kind.endpoint(player), player, kind.args(), requestId);
}

std::function<std::string(const Player&)> Fixed(const char* endpoint) {
    return [endpoint](const Player&) { return std::string(endpoint); };
}

const std::vector<UploadKind>& Kinds() {
    static const std::vector<UploadKind> KINDS = {
        {"Journal", "POST", Fixed("partial-online-data"),
         [] {
             const ordered_json entry = {{"mutation_index", 1},
                                         {"object_type", "bank"},
                                         {"parameters",
                                          {{"type", "transaction"},
                                           {"amount", 7},
                                           {"description", "test"},
                                           {"currency_code", "coins"}}}};
             return Client::Args({{"queue", ordered_json::array({entry})}});
         },
         [](Backend::Store& store, const Player& player) {
             // Each index applies once anyway; the coins tell how often this upload counted.
             const int gained = store.Bank(player.id).body.value("coins", 0) - 100;
             return static_cast<std::size_t>(gained / 7);
         }},
        {"Consent", "PUT", Fixed("gdpr/consent"),
         [] {
             const ordered_json consent = {{"consent_id", "privacy_v3"},
                                           {"status", "consented"},
                                           {"device_time", 1700000000000}};
             return Client::Args({{"consent_list", ordered_json::array({consent})}});
         },
         [](Backend::Store& store, const Player& player) {
             return store.Consents(player.id).size();
         }},
        {"AnalyticsEvents", "POST", Fixed("analytics_events"),
         [] {
             return Client::Args(
                 {{"events", ordered_json::array({{{"event_type", "session_length"}}})}});
         },
         [](Backend::Store& store, const Player&) { return store.AnalyticsEvents().size(); }},
        {"AdImpression", "POST", Fixed("mopub-impressions"),
         [] {
             return Client::Args({{"vendor_id", "vendor-1"},
                                  {"ildr_response", "{\"revenue\":0.01}"},
                                  {"client_unique_id", "ad-1"}});
         },
         [](Backend::Store& store, const Player&) { return store.Impressions().size(); }},
        {"PlayerChange", "PUT", [](const Player& player) { return "users/" + player.id; },
         [] {
             return Client::Args({{"advertising_id", "AAAA"}});
         },
         [](Backend::Store& store, const Player& player) {
             return static_cast<std::size_t>(
                 store.FindPlayer(player.id)->record.value("advertising_id", "") == "AAAA");
         }},
        {"TypedEvents", "", Fixed("zembra-uat-events"), [] { return ordered_json::object(); },
         [](Backend::Store& store, const Player&) { return store.TypedEvents().size(); }},
    };
    return KINDS;
}

std::vector<UploadKind> SignedKinds() {
    std::vector<UploadKind> kinds;
    for (const UploadKind& kind : Kinds()) {
        if (kind.Signed()) kinds.push_back(kind);
    }
    return kinds;
}

// A service on a database file, which a second connection can change under it.
class ExactlyOnceTest : public ServiceFixture, public ::testing::WithParamInterface<UploadKind> {
protected:
    void SetUp() override {
        Backend::ServiceOptions options = BaseOptions();
        options.dataDir = m_dir.Path();
        Restart(options);
        m_player = m_client.CreatePlayer();
    }

    // From now on every insert into `table` fails, as a kill at that instant would end it.
    void FailInsertsInto(const std::string& table) {
        Backend::Database db;
        db.Open((m_dir.Path() / Backend::Service::DATABASE_FILE).string());
        db.Exec(("CREATE TRIGGER injected_fault BEFORE INSERT ON " + table +
                 " BEGIN SELECT RAISE(ABORT, 'injected fault'); END")
                    .c_str());
    }
    void Heal() {
        Backend::Database db;
        db.Open((m_dir.Path() / Backend::Service::DATABASE_FILE).string());
        db.Exec("DROP TRIGGER injected_fault");
    }

    std::size_t Kept() { return GetParam().kept(m_service.Data(), m_player); }

    TempDir m_dir;
    Player m_player;
};

TEST_P(ExactlyOnceTest, AnUploadCutOffBeforeItIsRecordedLeavesNothingAndCountsOnceWhenResent) {
    const UploadKind& kind = GetParam();
    FailInsertsInto(kind.LastWrite());
    const HttpResult cut = Send(kind, m_client, m_player, "3f2a-once-1");
    EXPECT_NE(cut.status, 200) << "a failed write answered as a success: " << cut.body;
    EXPECT_EQ(Kept(), 0u) << "the effect stayed without its record";
    EXPECT_TRUE(m_service.Data().AppliedRequests().empty());

    // The client sends it again, with the same id and a fresh signature.
    Heal();
    const HttpResult resent = Send(kind, m_client, m_player, "3f2a-once-1");
    ASSERT_EQ(resent.status, 200) << resent.body;
    EXPECT_EQ(Kept(), 1u);
    // That answer was lost too: a third copy gets the same answer and changes nothing.
    const HttpResult again = Send(kind, m_client, m_player, "3f2a-once-1");
    ASSERT_EQ(again.status, 200) << again.body;
    if (kind.Signed()) {
        EXPECT_EQ(Inner(again)["resources"], Inner(resent)["resources"]);
        EXPECT_TRUE(LogContains("request 3f2a-once-1 seen before"));
        ASSERT_EQ(m_service.Data().AppliedRequests().size(), 1u);
        EXPECT_EQ(m_service.Data().AppliedRequests()[0].requestId, "3f2a-once-1");
    } else {
        EXPECT_EQ(again.body, resent.body);
    }
    EXPECT_EQ(Kept(), 1u);

    // And after a restart on the same file.
    Backend::ServiceOptions options = BaseOptions();
    options.dataDir = m_dir.Path();
    Restart(options);
    EXPECT_EQ(Send(kind, m_client, m_player, "3f2a-once-1").status, 200);
    EXPECT_EQ(Kept(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Uploads, ExactlyOnceTest, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.name); });

// Signed uploads without a request id could be captured and sent again within the replay
// window; they are refused and change nothing.
class RequestIdRequiredTest : public ServiceFixture,
                              public ::testing::WithParamInterface<UploadKind> {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        m_player = m_client.CreatePlayer();
    }
    Player m_player;
};

TEST_P(RequestIdRequiredTest, ASignedUploadWithoutAnIdIsRefused) {
    const UploadKind& kind = GetParam();
    const std::string endpoint = kind.endpoint(m_player);
    const ordered_json payload =
        m_client.Payload(m_client.Address(endpoint), kind.args(), m_player);
    const HttpResult refused = m_client.SendPayload(kind.method, endpoint, payload, m_player.id);
    EXPECT_EQ(refused.status, 400) << refused.body;
    EXPECT_NE(refused.body.find("request_id"), std::string::npos) << refused.body;
    EXPECT_EQ(kind.kept(m_service.Data(), m_player), 0u);
    EXPECT_TRUE(m_service.Data().AppliedRequests().empty());
}

INSTANTIATE_TEST_SUITE_P(Uploads, RequestIdRequiredTest, ::testing::ValuesIn(SignedKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

// A change captured on the way and sent again later (inside the replay window) must not undo
// the change the player made after it.
TEST_F(RequestIdRequiredTest, APlayerChangeSentAgainDoesNotUndoALaterOne) {
    const std::string address = m_client.Address("users/" + m_player.id);
    const ordered_json first = m_client.Payload(address, Client::Args({{"advertising_id", "AAAA"}}),
                                                m_player, Client::NOW, "change-1");
    ASSERT_EQ(m_client.SendPayload("PUT", "users/" + m_player.id, first, m_player.id).status, 200);
    ASSERT_EQ(m_client
                  .Send("PUT", "users/" + m_player.id, m_player,
                        Client::Args({{"advertising_id", "BBBB"}}), "change-2")
                  .status,
              200);
    const HttpResult replayed =
        m_client.SendPayload("PUT", "users/" + m_player.id, first, m_player.id);
    EXPECT_EQ(replayed.status, 200) << "the first answer again";
    EXPECT_EQ(m_service.Data().FindPlayer(m_player.id)->record["advertising_id"], "BBBB");
}

}  // namespace
}  // namespace BackendTest
