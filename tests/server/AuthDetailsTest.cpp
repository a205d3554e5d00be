// The authentication details in the preferences store: the install id, a new player's keys,
// logging out, and how the store shows and keeps them.

#include "tests/server/TestRecords.h"

#include "core/Utils/Base64.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/SecretPrefs.h"
#include "server/AuthDetails.h"
#include "server/JSON.h"
#include "server/Player.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerCache.h"
#include "server/ServerObjectFactory.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>

namespace ServerTest {
namespace {

using ZBServer::AuthDetails;

// The preferences, paths and log are static and outlive a test object, so each test starts and
// ends by resetting them. The temporary folder takes the place of the real data folder, which
// keeps the store and the identity file of one test away from the next.
class AuthDetailsTest : public ServerObjectTest {
protected:
    void SetUp() override {
        ServerObjectTest::SetUp();
        // Reset also resets the paths, so it has to come before the data folder is set; the other
        // way round the folder just chosen would be dropped.
        Reset();
        Platform::Paths::SetDataDir(m_data.Path());
    }
    void TearDown() override {
        // The stores let go of the temporary folder here, while it still exists: m_data is
        // destroyed with the fixture, after TearDown.
        Reset();
        ServerObjectTest::TearDown();
    }
    static void Reset() {
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Log::Reset();
    }

    TestSupport::TempDir m_data;
};

// Each of the fifty passes imitates a first start and puts the id it got in a set. The set drops
// duplicates, so it reaches 50 only when no two installs were given the same id.
TEST_F(AuthDetailsTest, EachNewInstallGetsItsOwnBase64InstallId) {
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        // A new install: nothing of an earlier one in the data folder.
        Platform::Prefs::DeleteAll();
        // An emptied store alone is not a new install, because the id would be taken back from
        // this file. Removing a file that does not exist is no error, so the first pass needs no
        // special case.
        std::filesystem::remove(m_data.Path() / AuthDetails::IDENTITY_FILE);
        ZBServer::Server server;
        server.Initialise(nullptr);
        const std::string id = server.GetAuthInstallId();
        // The form installs always had: Base64 of a 256-bit digest.
        ASSERT_EQ(id.size(), 44u);
        // 32 bytes make ten groups of three and two bytes over: 40 characters, then three more and
        // one '=', which gives the 44 checked above. A failed decoding turns into an empty vector
        // below and so fails on its size.
        EXPECT_EQ(id.back(), '=');
        EXPECT_EQ(ZBCore::Utils::Base64::Decode(id).value_or(std::vector<std::uint8_t>()).size(),
                  32u);
        // Initialise has to store the new id and not just hold it, or the next start would make
        // another one.
        EXPECT_EQ(Platform::Prefs::GetString(AuthDetails::AUTH_INSTALL_ID), id);
        EXPECT_EQ(server.GetAuthGameEditionId(), "android");
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 50u);
}

// "kept" is no Base64 digest, so this also shows that a stored id is taken as it stands, with no
// test of its form.
TEST_F(AuthDetailsTest, AStoredInstallIdIsKept) {
    Platform::Prefs::SetString(AuthDetails::AUTH_INSTALL_ID, "kept");
    ZBServer::Server server;
    server.Initialise(nullptr);
    EXPECT_EQ(server.GetAuthInstallId(), "kept");
}

TEST_F(AuthDetailsTest, LogoutDeletesOnlyTheAuthenticationKeys) {
    AuthDetails details;
    details.authCreationKey = "secret";
    details.authPlayerId = "p1";
    details.authInstallId = "i1";
    details.authGameEditionId = "android";
    details.authGameEditionVersion = "1.1.4.1240";
    details.facebookAccessToken = "token";
    details.freezeRequests = true;
    details.SaveToPlayerPreferences();
    Platform::Prefs::SetString(AuthDetails::AUTH_RESOURCE_VARIANT, "variant");
    // These three keys are no part of the authentication details. They are here to show that
    // Logout removes its own keys one by one and does not empty the store.
    Platform::Prefs::SetInt("stats_boot_count", 7);
    Platform::Prefs::SetString("BUCKET_CORE", "{}");
    Platform::Prefs::SetInt("currentServerEnviroment", 3);
    // Puts the keys on disk before logging out, so that their absence after the Reset below means
    // they were removed there and not that they had never been written.
    Platform::Prefs::Save();

    details.Logout();
    EXPECT_TRUE(details.authPlayerId.empty());
    EXPECT_TRUE(details.authCreationKey.empty());
    EXPECT_FALSE(details.freezeRequests);
    Platform::Prefs::Reset();  // what reached the disk
    // Goes through the class's own list, so a key added to PREFERENCE_KEYS is checked here without
    // a change to the test.
    for (std::string_view key : AuthDetails::PREFERENCE_KEYS)
        EXPECT_FALSE(Platform::Prefs::HasKey(key)) << key;
    EXPECT_EQ(Platform::Prefs::GetInt("stats_boot_count"), 7);
    EXPECT_EQ(Platform::Prefs::GetString("BUCKET_CORE"), "{}");
    EXPECT_EQ(Platform::Prefs::GetInt("currentServerEnviroment"), 3);
}

// The player id is the counterexample: it is an authentication detail too, but it may be shown.
TEST_F(AuthDetailsTest, TheSecretsAreRedactedWhereverPreferencesAreShown) {
    EXPECT_TRUE(Platform::IsSecretPrefKey(AuthDetails::AUTH_CREATION_KEY));
    EXPECT_TRUE(Platform::IsSecretPrefKey(AuthDetails::FACEBOOK_ACCESS_TOKEN));
    EXPECT_FALSE(Platform::IsSecretPrefKey(AuthDetails::AUTH_PLAYER_ID));
}

TEST_F(AuthDetailsTest, TheStoreHoldingThemIsReadableByItsOwnerOnly) {
    AuthDetails details;
    details.authCreationKey = "secret";
    details.SaveToPlayerPreferences();
    struct stat info {};
    ASSERT_EQ(::stat(Platform::Prefs::FilePath().c_str(), &info), 0);
    // The mask leaves the nine permission bits and drops the file type; 0600 is read and write for
    // the owner and nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600);
}

// The identity file beside the store: what a store that lost the identity gets back, and what
// stands when the two disagree.
struct IdentityCase {
    const char* name;
    // What the store still holds of the saved identity (the file holds it whole).
    void (*damage)();
    // This and the next three fields are the values a load must give after the damage. The
    // creation request also decides what is saved beforehand.
    const char* installId;
    const char* playerId;
    const char* creationKey;
    const char* creationRequest;
    bool takenBack;  // logged as taken back
};

// GoogleTest finds this by the argument's type and prints the case by its name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.name;
}

class IdentityFileTest : public AuthDetailsTest,
                         public ::testing::WithParamInterface<IdentityCase> {};

// Saving writes the identity to the store and to the file. The damage touches the store alone, and
// the load then has to settle the difference between the two. The second half empties the store
// once more, so that the file has to show what the first load left in it.
TEST_P(IdentityFileTest, AStoreThatLostTheIdentityGetsItBack) {
    const IdentityCase& c = GetParam();
    AuthDetails saved;
    saved.authInstallId = "install-1";
    // For an empty string the first character is the terminating zero, so cases without a creation
    // request save a player and a key. A case with one saves neither, as a creation still
    // unanswered has brought no player yet.
    saved.authPlayerId = GetParam().creationRequest[0] ? "" : "player-1";
    saved.authCreationKey = GetParam().creationRequest[0] ? "" : "key-1";
    saved.authCreationRequest = GetParam().creationRequest;
    ASSERT_TRUE(saved.SaveToPlayerPreferences());
    struct stat info {};
    ASSERT_EQ(::stat((m_data.Path() / AuthDetails::IDENTITY_FILE).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600) << "it holds the key";

    c.damage();
    Platform::Prefs::Save();
    // Drops the copy in memory, so that the load below reads the damaged store from the disk.
    Platform::Prefs::Reset();
    // Starts after the save and the damage, so that the messages checked below come from the load
    // alone.
    Platform::LogCapture log;
    AuthDetails loaded;
    loaded.LoadFromPlayerPreferences();
    EXPECT_EQ(loaded.authInstallId, c.installId);
    EXPECT_EQ(loaded.authPlayerId, c.playerId);
    EXPECT_EQ(loaded.authCreationKey, c.creationKey);
    EXPECT_EQ(loaded.authCreationRequest, c.creationRequest);
    EXPECT_EQ(log.Contains("taken back from"), c.takenBack);
    EXPECT_FALSE(log.Contains("key-1")) << "the creation key is never logged";

    // Whatever stood is in the store and the file alike from now on.
    Platform::Prefs::Reset();
    // The Reset just before makes this read the disk: the load itself must have saved what it
    // settled on.
    EXPECT_EQ(Platform::Prefs::GetString(AuthDetails::AUTH_INSTALL_ID), c.installId);
    EXPECT_EQ(Platform::Prefs::GetString(AuthDetails::AUTH_PLAYER_ID), c.playerId);
    // With the store empty the file is the one source left. In the case of another install it must
    // now give install-2, although install-1 was saved to it at first.
    Platform::Prefs::DeleteAll();
    Platform::Prefs::Save();
    AuthDetails again;
    again.LoadFromPlayerPreferences();
    EXPECT_EQ(again.authInstallId, c.installId);
    EXPECT_EQ(again.authPlayerId, c.playerId);
}

void LoseEverything() {
    Platform::Prefs::DeleteAll();
}
// The install id stays, so the store and the file still agree on the install and the missing
// player can be filled in from the file.
void LoseThePlayer() {
    Platform::Prefs::DeleteKey(AuthDetails::AUTH_PLAYER_ID);
    Platform::Prefs::DeleteKey(AuthDetails::AUTH_CREATION_KEY);
}
void LoseTheCreation() {
    Platform::Prefs::DeleteKey(AuthDetails::AUTH_CREATION_REQUEST);
}
// The control case: with the store whole, a load must not report anything as taken back.
void LoseNothing() {}
// Changes all three values together, so the store holds a complete identity of its own. That one
// stands, and the file has to follow it.
void HoldAnotherInstall() {
    Platform::Prefs::SetString(AuthDetails::AUTH_INSTALL_ID, "install-2");
    Platform::Prefs::SetString(AuthDetails::AUTH_PLAYER_ID, "player-2");
    Platform::Prefs::SetString(AuthDetails::AUTH_CREATION_KEY, "key-2");
}

INSTANTIATE_TEST_SUITE_P(
    Damage, IdentityFileTest,
    ::testing::Values(
        IdentityCase{"store emptied", LoseEverything, "install-1", "player-1", "key-1", "", true},
        IdentityCase{"player lost", LoseThePlayer, "install-1", "player-1", "key-1", "", true},
        IdentityCase{"unanswered creation lost with the store", LoseEverything, "install-1", "", "",
                     "{\"creation\"}", true},
        IdentityCase{"unanswered creation lost", LoseTheCreation, "install-1", "", "",
                     "{\"creation\"}", true},
        IdentityCase{"store whole", LoseNothing, "install-1", "player-1", "key-1", "", false},
        IdentityCase{"another install in the store", HoldAnotherInstall, "install-2", "player-2",
                     "key-2", "", false}),
    [](const auto& info) {
        // GoogleTest does not accept spaces in a test name, so "store emptied" becomes
        // "store_emptied". The cast is needed because isalnum is undefined for negative char
        // values.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(AuthDetailsTest, ADamagedIdentityFileIsWrittenAgainFromTheStore) {
    AuthDetails saved;
    saved.authInstallId = "install-1";
    saved.authPlayerId = "player-1";
    saved.authCreationKey = "key-1";
    ASSERT_TRUE(saved.SaveToPlayerPreferences());
    const std::filesystem::path file = m_data.Path() / AuthDetails::IDENTITY_FILE;
    // The text is cut off before its closing brace, and the id in it is a number. The temporary
    // stream closes at the end of the statement, so the bytes are in the file before the load.
    std::ofstream(file, std::ios::trunc) << "{\"authInstallId\": 3";
    Platform::Prefs::Reset();

    Platform::LogCapture log;
    AuthDetails loaded;
    loaded.LoadFromPlayerPreferences();
    EXPECT_EQ(loaded.authPlayerId, "player-1");
    EXPECT_TRUE(log.Contains("is damaged; written again"));
    // The first load could take the player from the intact store. Emptying it now leaves the
    // rewritten file as the one place player-1 can come from.
    Platform::Prefs::DeleteAll();
    Platform::Prefs::Save();
    AuthDetails again;
    again.LoadFromPlayerPreferences();
    EXPECT_EQ(again.authPlayerId, "player-1") << "the file was written again";
}

TEST_F(AuthDetailsTest, LogoutForgetsTheIdentityFileToo) {
    AuthDetails details;
    details.authInstallId = "install-1";
    details.authPlayerId = "player-1";
    details.authCreationKey = "key-1";
    ASSERT_TRUE(details.SaveToPlayerPreferences());
    details.Logout();
    // If the file stayed, the load below would find an empty store and take the logged-out
    // identity back from it.
    EXPECT_FALSE(std::filesystem::exists(m_data.Path() / AuthDetails::IDENTITY_FILE));
    Platform::Prefs::Reset();
    AuthDetails loaded;
    loaded.LoadFromPlayerPreferences();
    EXPECT_TRUE(loaded.authInstallId.empty());
    EXPECT_TRUE(loaded.authPlayerId.empty());
}

// A creation answer, as the response handler builds it.
class SaveAuthTest : public AuthDetailsTest {
protected:
    void SetUp() override {
        AuthDetailsTest::SetUp();
        ZBServer::ServerObjectFactory::RegisterType<ZBServer::Player>("player");
        ZBServer::ServerObjectFactory::RegisterType<Bank>("bank");
    }
    // Decodes the text and moves its table into a handler that works on the fixture's cache. The
    // text must be a JSON object, as its table is used at once. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<ZBServer::ResponseObjectHandler> Answer(const std::string& resources) {
        bool success = false;
        JsonValue value = JSON::JsonDecode(resources, success);
        EXPECT_TRUE(success) << resources;
        return std::make_unique<ZBServer::ResponseObjectHandler>(std::move(*value.AsTable()),
                                                                 m_cache);
    }
    ZBServer::ServerCache m_cache;
};

// The three answers lack the player, lack the key, and have both. The refused ones must leave no
// player id in the store, since half an identity would be of no use at the next start.
TEST_F(SaveAuthTest, TakesThePlayerIdAndKeyOrNothing) {
    Platform::Prefs::SetString(AuthDetails::AUTH_RESOURCE_VARIANT, "v2");
    AuthDetails details;
    auto none = Answer(R"({"hits": {}, "order": [], "extra_data": {"creation_key": "k"}})");
    EXPECT_FALSE(details.SaveAuth(*none));
    auto keyless = Answer(
        R"({"hits": {"p1": {"object_id": "p1", "object_type": "player"}}, "order": ["p1"]})");
    EXPECT_FALSE(details.SaveAuth(*keyless));
    EXPECT_FALSE(Platform::Prefs::HasKey(AuthDetails::AUTH_PLAYER_ID));

    auto good = Answer(R"({"hits": {"p1": {"object_id": "p1", "object_type": "player"}},
                           "order": ["p1"], "extra_data": {"creation_key": "k1"}})");
    Platform::LogCapture log;
    ASSERT_TRUE(details.SaveAuth(*good));
    EXPECT_EQ(details.authPlayerId, "p1");
    EXPECT_EQ(details.authCreationKey, "k1");
    // The answer says nothing of a variant; this value comes from the preference set at the start
    // of the test.
    EXPECT_EQ(details.authResourceVariant, "v2");
    Platform::Prefs::Reset();
    EXPECT_EQ(Platform::Prefs::GetString(AuthDetails::AUTH_PLAYER_ID), "p1");
    EXPECT_EQ(Platform::Prefs::GetString(AuthDetails::AUTH_CREATION_KEY), "k1");
    EXPECT_FALSE(log.Contains("k1")) << "the creation key is never logged";
}

}  // namespace
}  // namespace ServerTest
