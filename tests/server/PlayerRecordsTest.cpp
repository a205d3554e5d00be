// The player record as it is read, and the users requests' options as they are written: which
// key fills which field, which argument goes in which order, and how the request builders that
// go through the server access describe their requests.

#include "tests/server/TestRecords.h"

#include "core/Ziroduzi/ServerAccess.h"
#include "server/JSON.h"
#include "server/Player.h"
#include "server/PlayersRequest.h"
#include "server/Request.h"
#include "support/FakeServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace ServerTest {
namespace {

using ZBServer::FBAuthOptions;
using ZBServer::Player;
using ZBServer::PlayersRequest;
using ZBServer::UpdateOptions;
using ZBServer::UpdatePlayerAcquisitionDataOptions;
using ZBServer::UsersOptions;

// A value that cannot be encoded turns into a marker text, so the comparison fails with something
// readable instead of throwing.
std::string Encode(const JsonValue& value) {
    return JSON::JsonEncode(value).value_or("(unencodable)");
}

// Reports bad JSON as a test failure but carries on with an empty table, so the case still
// finishes and shows its mismatch.
JsonTable Decode(const std::string& text) {
    bool success = false;
    JsonValue value = JSON::JsonDecode(text, success);
    EXPECT_TRUE(success) << text;
    return value.IsTable() ? *value.AsTable() : JsonTable();
}

// Keeps an absent value apart from an empty one: absent gives "(none)", an empty string prints as
// nothing.
std::string Text(const std::optional<std::string>& value) {
    return value ? *value : "(none)";
}

// A queued request in one line: method, path, group, cache use, arguments and payload.
std::string Describe(const TestSupport::FakeServer::Queued& q) {
    const ZBServer::Request& request = *q.request;
    std::ostringstream out;
    out << request.method << " " << request.endpoint;
    // The object and the action are optional path parts, added only when set: an update reads "PUT
    // users/p1" and the Facebook call "POST users/facebook-authenticate".
    if (!request.uriObject.empty()) out << "/" << request.uriObject;
    if (!request.action.empty()) out << "/" << request.action;
    out << " group=" << q.groupId << " timeout=" << q.cacheTimeout
        << " cache=" << (q.cache ? "yes" : "no") << " disk=" << (request.cacheToDisk ? "yes" : "no")
        << " args=" << Encode(JsonValue(request.requestData.args));
    // The payload is printed only if the request has one, so a payload on a request that should
    // have none changes the text and fails the case.
    if (request.unAuthPayload) out << " payload=" << Encode(JsonValue(*request.unAuthPayload));
    return out.str();
}

// The only request queued, described.
std::string Only(const TestSupport::FakeServer& server) {
    // The size is checked before the first element is touched. With none or several requests
    // queued the text gives their number, which then shows up in the failed comparison.
    return server.queued.size() == 1 ? Describe(server.queued[0])
                                     : std::to_string(server.queued.size()) + " requests queued";
}

// The text values all differ, so a key read into the wrong text field shows in the description.
// last_active is 1700000000123, more than 32 bits can hold, so a narrower field would not give it
// back.
const char* const EVERY_PLAYER_KEY = R"({
    "object_id": "p1", "object_type": "player", "created_on": 1, "updated_on": 2, "deleted_on": 0,
    "country": "GB", "push_notification_token": "tok", "status": "active",
    "last_active": 1700000000123, "player_type": "regular_player",
    "acquisition": [{"status": "installed", "source": "src", "source_hash": "srch",
                     "campaign": "camp", "campaign_hash": "camph"}],
    "record_analytics": true, "advertising_id": "AD", "vendor_id": "VEN",
    "pristine_player": true, "facebook_business_token": "FBB", "adjust_id": "ADJ"})";

// Booleans print as 1 or 0, since the stream is left at its default format. Optional texts go
// through Text, so a field that was not filled reads "(none)".
std::string DescribePlayer(Player& player) {
    std::ostringstream out;
    out << Text(player.objectID) << " country=" << Text(player.country)
        << " push=" << Text(player.pushNotificationToken) << " status=" << Text(player.status)
        << " lastActive=" << player.lastActive << " type=" << Text(player.playerType)
        << " recordAnalytics=" << player.recordAnalytics << " ad=" << Text(player.advertisingID)
        << " vendor=" << Text(player.vendorID) << " pristine=" << player.pristinePlayer
        << " fbBusiness=" << Text(player.facebookBusinessToken)
        << " adjust=" << Text(player.adjustID);
    // An absent list is named and returned early because the loop below dereferences it. A list
    // that is present but empty adds nothing, so the two stay distinguishable.
    if (!player.acquisition) return out.str() + " acquisition=(none)";
    for (const auto& entry : *player.acquisition) {
        out << " | " << Text(entry->status) << " " << Text(entry->source) << " "
            << Text(entry->sourceHash) << " " << Text(entry->campaign) << " "
            << Text(entry->campaignHash);
    }
    return out.str();
}

// One case is a function that yields text plus the exact text expected. Cases that queue a request
// use the fake server they are given; the others ignore it.
struct PlayerRecordCase {
    const char* name;
    std::function<std::string(TestSupport::FakeServer&)> produce;
    std::string expected;
};

void PrintTo(const PlayerRecordCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds the fake server that the request builders find through the global server access. A single
// test body serves record reading, option writing and queued requests, because each case boils
// down to one string.
class PlayerRecordsTest : public ServerObjectTest,
                          public ::testing::WithParamInterface<PlayerRecordCase> {
protected:
    void SetUp() override {
        ServerObjectTest::SetUp();
        m_server.live = false;
        // The fake's identifiers are emptied so that none of them can show up in an expected text;
        // what a case prints comes from what that case sets.
        m_server.playerId.clear();
        m_server.installId.clear();
        m_server.gameEditionId.clear();
        // The global access keeps the address of a member of this fixture, so TearDown has to
        // reset it before the fixture is destroyed.
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(&m_server, nullptr, nullptr);
    }
    void TearDown() override {
        ZBCore::Ziroduzi::Reset();
        ServerObjectTest::TearDown();
    }
    TestSupport::FakeServer m_server;
};

TEST_P(PlayerRecordsTest, ReadsOrWritesExactly) {
    EXPECT_EQ(GetParam().produce(m_server), GetParam().expected);
}

// The expected texts are compared whole, so the order of fields and arguments is part of each
// case, and so are the spaces after the commas in the encoded JSON.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerRecordsTest,
    ::testing::Values(
        PlayerRecordCase{"EveryPlayerKeyFillsItsField",
                         [](TestSupport::FakeServer&) {
                             Player player;
                             player.ParseResponse(Decode(EVERY_PLAYER_KEY), true);
                             return DescribePlayer(player);
                         },
                         "p1 country=GB push=tok status=active lastActive=1700000000123 "
                         "type=regular_player recordAnalytics=1 ad=AD vendor=VEN pristine=1 "
                         "fbBusiness=FBB adjust=ADJ | installed src srch camp camph"},
        PlayerRecordCase{"KeysFollowTheDocumentKeysInOrder",
                         [](TestSupport::FakeServer&) {
                             Player player;
                             std::string keys;
                             // value_or returns a vector by value, which the range-based for keeps
                             // alive for the whole loop. Without a mapping for Player the list is
                             // empty and the comparison fails.
                             for (const std::string& key :
                                  ZBServer::ServerObjectMappings::GetKeys(typeid(Player))
                                      .value_or(std::vector<std::string>{}))
                                 keys += key + " ";
                             return keys;
                         },
                         "object_id object_type deleted_on created_on updated_on country "
                         "push_notification_token status last_active player_type acquisition "
                         "record_analytics advertising_id vendor_id pristine_player "
                         "facebook_business_token adjust_id "},
        PlayerRecordCase{"NoPlayerKeyIsUploadable",
                         [](TestSupport::FakeServer&) {
                             Player player;
                             player.ParseResponse(Decode(EVERY_PLAYER_KEY), true);
                             // The player is filled completely first, so "{}" means that its
                             // fields are held back from the upload, not that there was nothing to
                             // write. Changes to a player go out as update arguments instead.
                             return Encode(JsonValue(player.GenerateHashTable(true)));
                         },
                         "{}"},
        PlayerRecordCase{"UpdateOptionsWriteEveryFieldInTheirOrder",
                         [](TestSupport::FakeServer&) {
                             // The fields are set in another order than they are written: the
                             // business token is set second but comes out after facebook_auth_code
                             // and facebook_id. The order in the text is therefore that of
                             // UpdateArgs, not of the assignments.
                             UpdateOptions options;
                             options.m_countryCode = "GB";
                             options.m_facebookBusinessToken = "fbb";
                             options.m_name = "Ann";
                             options.m_notificationToken = "tok";
                             options.m_facebookID = "fid";
                             options.m_facebookAuthCode = "code";
                             options.m_advertisingID = "AD";
                             options.m_vendorID = "ven";
                             options.m_adjustID = "adj";
                             JsonTable args;
                             // The table starts empty, so the limit and sort_by at the front of
                             // the expected text are also written by UpdateArgs.
                             options.UpdateArgs(args);
                             return Encode(JsonValue(args));
                         },
                         R"({"limit":1000, "sort_by":"new", "country":"GB", )"
                         R"("facebook_auth_code":"code", "facebook_id":"fid", )"
                         R"("facebook_business_token":"fbb", "name":"Ann", )"
                         R"("push_notification_token":"tok", "advertising_id":"AD", )"
                         R"("vendor_id":"ven", "adjust_id":"adj"})"},
        PlayerRecordCase{"UpdateOptionsLeaveEmptyFieldsOut",
                         [](TestSupport::FakeServer&) {
                             // Two fields that are apart in the written order are set. Those
                             // before, between and after them must vanish entirely, leaving
                             // neither an empty string nor a null.
                             UpdateOptions options;
                             options.m_name = "Ann";
                             options.m_adjustID = "adj";
                             JsonTable args;
                             options.UpdateArgs(args);
                             return Encode(JsonValue(args));
                         },
                         R"({"limit":1000, "sort_by":"new", "name":"Ann", "adjust_id":"adj"})"},
        PlayerRecordCase{"UsersOptionsListTheIds",
                         [](TestSupport::FakeServer&) {
                             UsersOptions options;
                             // Two ids show that the list keeps its order and is written as one
                             // JSON array.
                             options.m_playerIDs = {"p1", "p2"};
                             JsonTable args;
                             options.UpdateArgs(args);
                             return Encode(JsonValue(args));
                         },
                         R"({"limit":1000, "sort_by":"new", "player_ids":["p1", "p2"]})"},
        PlayerRecordCase{"FacebookPayloadTakesEachFieldInOrder",
                         [](TestSupport::FakeServer&) {
                             // The payload holds none of the base arguments. Two names differ
                             // between field and key: m_authToken is written as
                             // "facebook_auth_code" and m_businessToken as
                             // "facebook_business_token".
                             FBAuthOptions options;
                             options.m_authPlayer = "p1";
                             options.m_facebookID = "fid";
                             options.m_businessToken = "fbb";
                             options.m_authToken = "code";
                             options.m_installID = "inst";
                             options.m_locale = "en_GB";
                             options.m_gameID = "game";
                             options.m_gameEditionID = "android";
                             options.m_gameEditionVersion = "1.2";
                             return Encode(JsonValue(options.GeneratePayload()));
                         },
                         R"({"auth_player_id":"p1", "facebook_id":"fid", )"
                         R"("facebook_business_token":"fbb", "facebook_auth_code":"code", )"
                         R"("install_id":"inst", "locale":"en_GB", "game_id":"game", )"
                         R"("game_edition_id":"android", "game_edition_version":"1.2"})"},
        PlayerRecordCase{"FacebookAuthenticationSendsTheBaseArgumentsAndItsPayload",
                         [](TestSupport::FakeServer& server) {
                             // Only the player id is set, and the other eight payload fields still
                             // go out as empty strings. This is the opposite of UpdateOptions,
                             // which leaves empty fields out.
                             FBAuthOptions options;
                             options.m_authPlayer = "p1";
                             options.requestGroupId = "g";
                             // The request is only queued in the fake, so the case can look at it
                             // as built: the base arguments stay in args, and the options travel
                             // in the separate payload.
                             PlayersRequest::FacebookaAuthenticate(options, {}, {}, {});
                             return Only(server);
                         },
                         R"(POST users/facebook-authenticate group=g timeout=0 cache=no disk=no )"
                         R"(args={"limit":1000, "sort_by":"new"} payload={"auth_player_id":"p1", )"
                         R"("facebook_id":"", "facebook_business_token":"", )"
                         R"("facebook_auth_code":"", "install_id":"", "locale":"", )"
                         R"("game_id":"", "game_edition_id":"", "game_edition_version":""})"},
        PlayerRecordCase{"AcquisitionUpdateCarriesTheWholeEntry",
                         [](TestSupport::FakeServer& server) {
                             UpdatePlayerAcquisitionDataOptions options;
                             options.m_playerID = "p1";
                             options.requestGroupId = "g";
                             // The entry is held by a shared pointer and has to be created before
                             // its fields can be set.
                             options.m_acquisition = std::make_shared<Player::Acquisition>();
                             options.m_acquisition->status = "installed";
                             options.m_acquisition->source = "src";
                             // Source hash and campaign are left unset on purpose. The entry is
                             // written whole, so they appear as null, whereas an unset field of
                             // UpdateOptions would be left out.
                             options.m_acquisition->campaignHash = "camph";
                             PlayersRequest::UpdatePlayerAcquisitionData(options, {}, {});
                             return Only(server);
                         },
                         R"(PUT users/p1 group=g timeout=0 cache=no disk=no args={"limit":1000, )"
                         R"("sort_by":"new", "acquisition":{"status":"installed", "source":"src", )"
                         R"("source_hash":null, "campaign":null, "campaign_hash":"camph"}})"},
        PlayerRecordCase{"UpdateUserGoesThroughTheServerAccess",
                         [](TestSupport::FakeServer& server) {
                             UpdateOptions options;
                             options.m_advertisingID = "AD";
                             options.requestGroupId = "g";
                             // A time-out of 30 is used because the other queued requests show 0.
                             // It must reach the queue unchanged, while the request still reads
                             // cache=no.
                             options.cacheTimeOut = 30;
                             // The player id is passed beside the options and ends up in the path,
                             // "users/p1", not among the arguments.
                             PlayersRequest::UpdateUser("p1", options, {}, {}, {});
                             return Only(server);
                         },
                         R"(PUT users/p1 group=g timeout=30 cache=no disk=no )"
                         R"(args={"limit":1000, "sort_by":"new", "advertising_id":"AD"})"}),
    [](const ::testing::TestParamInfo<PlayerRecordCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace ServerTest
