/*
 * Checks player records from creation to restart, and the service's own start and stop, against a
 * service running in the test process. PlayerTest cases call it through m_client and often look
 * into m_service.Data() as well, so both the answer and the stored state are covered. An answer's
 * inner JSON lists ids in resources.order and keeps the records under those ids in resources.hits.
 * The other tests build their own Service, because they restart it, give it a data folder or make
 * Start fail.
 */
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

namespace BackendTest {
namespace {

class PlayerTest : public ServiceFixture {};

// The defaults given to value() make a missing key fail the check: an absent deleted_on reads as
// -1, which is not the expected 0.
void ExpectDocumentKeys(const json& record, const std::string& id, const std::string& type) {
    EXPECT_EQ(record.value("object_id", ""), id);
    EXPECT_EQ(record.value("object_type", ""), type);
    EXPECT_TRUE(record["created_on"].is_number_integer());
    EXPECT_TRUE(record["updated_on"].is_number_integer());
    EXPECT_EQ(record.value("deleted_on", -1), 0);
}

TEST_F(PlayerTest, CreationAnswersThePlayerFirstAndItsKeyInExtraData) {
    // No player exists yet, so the payload is made for an empty one. The creation fields are then
    // set at the top level of the payload, not among the args.
    ordered_json payload = m_client.Payload(m_client.Address("users"), ordered_json::object(), {});
    payload["install_id"] = "install-a";
    payload["locale"] = "en_GB";
    payload["vendor_id"] = "vendor-a";
    payload["client_ab_groups"] = {{"test_1", "B"}};
    const HttpResult result = m_client.SendPayload("POST", "users", payload);
    ASSERT_EQ(result.status, 200) << result.body;
    const json inner = Inner(result);
    ASSERT_FALSE(inner.is_discarded()) << result.body;
    // The HTTP status above is 200 while the inner status says 201: a creation is told from a
    // plain read only by the inner code.
    EXPECT_EQ(inner["status"]["code"], 201);
    EXPECT_TRUE(inner["time"].is_number_integer());

    const json& resources = inner["resources"];
    ASSERT_EQ(resources["order"].size(), 1u);
    const std::string id = resources["order"][0];
    const json& player = resources["hits"][id];
    ExpectDocumentKeys(player, id, "player");
    EXPECT_EQ(player["country"], "GB");
    EXPECT_EQ(player["vendor_id"], "vendor-a");
    EXPECT_EQ(player["player_type"], "regular_player");
    EXPECT_TRUE(player["record_analytics"].is_boolean());

    const std::string key = resources["extra_data"]["creation_key"];
    EXPECT_GE(key.size(), 32u);
    const auto stored = m_service.Data().FindPlayer(id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->installId, "install-a");
    // A braced list of pairs that start with a string becomes an object in nlohmann json, so this
    // compares with {"test_1": "B"}, not with a nested array.
    EXPECT_EQ(stored->abGroups, json({{"test_1", "B"}}));
    // The key is a secret: it goes to the player and nowhere else.
    EXPECT_FALSE(LogContains(key));
}

TEST_F(PlayerTest, EachCreationMakesAnotherPlayerWithAnotherKey) {
    const Player first = m_client.CreatePlayer("install-a");
    const Player second = m_client.CreatePlayer("install-b");
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.key, second.key);
    EXPECT_EQ(m_service.Data().Players().size(), 2u);
}

// The payload is built once and sent twice, so both requests carry identical fields. Building it
// anew for the second call could change them, and the service might then see a new request.
TEST_F(PlayerTest, ARepeatedCreationRequestGivesBackTheSamePlayer) {
    ordered_json payload = m_client.Payload(m_client.Address("users"), ordered_json::object(), {});
    payload["install_id"] = "install-a";
    const json first = Inner(m_client.SendPayload("POST", "users", payload));
    const json again = Inner(m_client.SendPayload("POST", "users", payload));
    ASSERT_FALSE(first.is_discarded());
    ASSERT_FALSE(again.is_discarded());
    EXPECT_EQ(first["resources"]["order"], again["resources"]["order"]);
    // extra_data holds the creation key, so this also proves that the repeat did not issue a
    // second key.
    EXPECT_EQ(first["resources"]["extra_data"], again["resources"]["extra_data"]);
    EXPECT_EQ(m_service.Data().Players().size(), 1u);
}

TEST_F(PlayerTest, NewPlayerGetsTheRegistrationGiftInItsBank) {
    const Player player = m_client.CreatePlayer();
    const json inner = Inner(m_client.Get("bank", player));
    ASSERT_FALSE(inner.is_discarded());
    const json& resources = inner["resources"];
    ASSERT_EQ(resources["order"].size(), 1u);
    const json& bank = resources["hits"][resources["order"][0].get<std::string>()];
    ExpectDocumentKeys(bank, resources["order"][0], "bank");
    EXPECT_EQ(bank["balances"]["coins"], 100);
    EXPECT_EQ(bank["balances"]["gems"], 0);

    // Copied by value: a reference into what Inner returns might not outlive this statement.
    const json inventory = Inner(m_client.Get("inventory", player))["resources"];
    const json& record = inventory["hits"][inventory["order"][0].get<std::string>()];
    EXPECT_EQ(record["object_type"], "base_inventory");
    EXPECT_EQ(record["player_id"], player.id);
    EXPECT_TRUE(record["balances"].is_object());
}

TEST_F(PlayerTest, SignedFetchAnswersThePlayer) {
    const Player player = m_client.CreatePlayer();
    const HttpResult result =
        m_client.Get("users/" + player.id, player,
                     Client::Args({{"player_ids", ordered_json::array({player.id})}}));
    ASSERT_EQ(result.status, 200) << result.body;
    const json inner = Inner(result);
    EXPECT_EQ(inner["status"]["code"], 200);
    EXPECT_EQ(inner["resources"]["order"], json::array({player.id}));
    EXPECT_EQ(inner["resources"]["hits"][player.id]["object_id"], player.id);
}

TEST_F(PlayerTest, SignedUpdateChangesTheRecordAndBumpsUpdatedOn) {
    const Player player = m_client.CreatePlayer();
    // Read from the store before the update, as the lower bound for the strict comparison below. A
    // service that changed the field but kept the old time would fail there.
    const std::int64_t before = m_service.Data().FindPlayer(player.id)->record["updated_on"];

    const HttpResult result =
        m_client.Send("PUT", "users/" + player.id, player,
                      Client::Args({{"advertising_id", "0123456789ABCDEF0123456789ABCDEF"}}));
    ASSERT_EQ(result.status, 200) << result.body;
    const json record = Inner(result)["resources"]["hits"][player.id];
    EXPECT_EQ(record["advertising_id"], "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_GT(record["updated_on"].get<std::int64_t>(), before);

    // The same update again changes nothing, so the record keeps its time.
    const json same = Inner(
        m_client.Send("PUT", "users/" + player.id, player,
                      Client::Args({{"advertising_id", "0123456789ABCDEF0123456789ABCDEF"}})));
    EXPECT_EQ(same["resources"]["hits"][player.id]["updated_on"], record["updated_on"]);
}

// The token is a text field and the number 12 is sent for it. The stored record must still hold
// the empty text it had after creation.
TEST_F(PlayerTest, UpdateWithAWronglyTypedFieldIsRefusedAndChangesNothing) {
    const Player player = m_client.CreatePlayer();
    const HttpResult result = m_client.Send("PUT", "users/" + player.id, player,
                                            Client::Args({{"push_notification_token", 12}}));
    EXPECT_EQ(result.status, 400);
    EXPECT_EQ(m_service.Data().FindPlayer(player.id)->record["push_notification_token"], "");
}

TEST(PlayerStorageTest, PlayersAndTheirKeysSurviveARestart) {
    // Declared first and so destroyed last: the folder outlives the service that keeps its
    // database in it.
    TempDir dir;
    Backend::ServiceOptions options;
    options.dataDir = dir.Path() / "data";
    options.logSink = [](std::string_view) {};
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    const Player player = Client(service.BaseUrl()).CreatePlayer();
    // Start refuses while the service is running, so it must be stopped before the second Start on
    // the same folder.
    service.Stop();

    ASSERT_TRUE(service.Start(options));
    // The address is asked for again because the port may differ after a restart.
    const Client client(service.BaseUrl());
    // The call is signed with the key from before the restart, so it succeeds only if both the
    // record and its key were read back from disk.
    const HttpResult result = client.Get("users/" + player.id, player);
    EXPECT_EQ(result.status, 200) << result.body;
    service.Stop();

    const auto mode =
        std::filesystem::status(options.dataDir / Backend::Service::DATABASE_FILE).permissions();
    // The mask is octal 077. A file with mode 0600 gives 0 here, while 0644 would leave 044 and
    // fail.
    EXPECT_EQ(mode & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST(ServiceLifecycleTest, StartsAndStopsManyTimesInOneProcess) {
    Backend::ServiceOptions options;
    options.logSink = [](std::string_view) {};
    Backend::Service service;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(service.Start(options));
        EXPECT_TRUE(service.IsRunning());
        EXPECT_GT(service.Port(), 0);
        EXPECT_EQ(service.BaseUrl(), "http://127.0.0.1:" + std::to_string(service.Port()) + "/");
        EXPECT_FALSE(service.Start(options)) << "a running service does not start twice";
        service.Stop();
        EXPECT_FALSE(service.IsRunning());
    }
    service.Stop();  // stopping a stopped service is harmless
}

TEST(ServiceLifecycleTest, ABusyPortOrABrokenCertificateFailsToStart) {
    Backend::ServiceOptions options;
    std::vector<std::string> log;
    options.logSink = [&log](std::string_view line) { log.emplace_back(line); };
    Backend::Service first;
    ASSERT_TRUE(first.Start(options));

    Backend::Service second;
    Backend::ServiceOptions same = options;
    // The port that first is listening on right now, so second cannot bind it.
    same.port = first.Port();
    EXPECT_FALSE(second.Start(same));

    TempDir dir;
    // Copied from options and not from same, so the busy port plays no part and the missing files
    // are what makes Start fail.
    Backend::ServiceOptions tls = options;
    tls.tlsCert = dir.Path() / "missing-cert.pem";
    tls.tlsKey = dir.Path() / "missing-key.pem";
    EXPECT_FALSE(second.Start(tls));
    EXPECT_FALSE(second.IsRunning());
    // Only a lower bound, since first writes to the same log through the shared sink.
    EXPECT_GE(log.size(), 2u);
}

}  // namespace
}  // namespace BackendTest

namespace BackendTest {
namespace {

// The folder holds the creation keys: one that existed before is narrowed to its owner too.
TEST(DataFolderTest, AFolderThatAlreadyExistsIsMadeOwnerOnly) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    // Replace sets the mode to exactly 0755, whatever the umask left after the folder was made.
    // Without it the folder could be owner-only from the start and the test would prove nothing.
    fs::permissions(data,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    Backend::ServiceOptions options;
    options.dataDir = data;
    options.logSink = [](std::string_view) {};
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    service.Stop();
    EXPECT_EQ(fs::status(data).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    // The check above would also pass for a folder closed to everybody, so the owner's own bits
    // are checked too: 0755 has to become 0700.
    EXPECT_EQ(fs::status(data).permissions() & fs::perms::owner_all, fs::perms::owner_all);
}

}  // namespace
}  // namespace BackendTest
