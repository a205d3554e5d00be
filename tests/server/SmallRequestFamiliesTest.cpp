// The consent, settings, ad-impression and analytics request families: the request each one
// queues (method, endpoint, action, flags, group, cache time-out) and its own arguments.

#include "tests/server/TestRecords.h"

#include "core/Ziroduzi/ServerAccess.h"
#include "server/JSON.h"
#include "server/Request.h"
#include "server/Requests/AdsServer.h"
#include "server/Requests/GDPRConsentRecord.h"
#include "server/Requests/GDPRServer.h"
#include "server/Requests/GameSettingsServer.h"
#include "server/Requests/ServerAnalytics.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "server/ServerEvents.h"
#include "server/ServerObjectFactory.h"
#include "support/FakeServer.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

namespace ServerTest {
namespace {

namespace R = ZBServer::Requests;
using ZBCore::Ziroduzi;

// A value that cannot be encoded becomes a fixed text that equals no expected JSON here, so the
// comparison fails with a readable message instead of reading an empty optional.
std::string Encode(const JsonValue& value) {
    return JSON::JsonEncode(value).value_or("(unencodable)");
}

// Each test calls a request service and then inspects what arrived in the queue of m_server. No
// network is involved: where a callback matters, the test calls it by hand on the queued entry.
class SmallRequestFamiliesTest : public ServerObjectTest {
protected:
    void SetUp() override {
        ServerObjectTest::SetUp();
        // Clear any earlier registration first, then fill in the ids, then register the fake. With
        // a player id present, an impression is queued at once instead of waiting.
        Ziroduzi::Reset();
        m_server.playerId = "p";
        m_server.installId = "i";
        Ziroduzi::InitialiseServerZiroduzi(&m_server, nullptr, nullptr);
    }
    void TearDown() override {
        // Unregister while m_server still exists, because the registration was given its address.
        // The base class is torn down last, the reverse of SetUp.
        Ziroduzi::Reset();
        ServerObjectTest::TearDown();
    }
    // The size check does not stop the test, and with several entries the newest is returned. The
    // reference points into the queue, so finish with it before queuing more.
    const TestSupport::FakeServer::Queued& Only() {
        EXPECT_EQ(m_server.queued.size(), 1u);
        return m_server.queued.back();
    }
    // Gives null when the request has no such argument, so tests assert on the pointer before
    // reading through it. It goes through Only(), so every call also repeats the check for a
    // single queued request.
    const JsonValue* Arg(std::string_view key) {
        return Only().request->requestData.args.Find(key);
    }

    TestSupport::FakeServer m_server;
};

// One row of the consent table: privacyPolicy picks the method to call, agreed is the answer
// passed to it, and status is the text expected in the upload. The name becomes part of the test
// name, so it must be unique and made of letters, digits or underscores.
struct ConsentCase {
    const char* name;
    bool agreed;
    bool privacyPolicy;
    const char* status;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ConsentCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ConsentCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsentUpload : public SmallRequestFamiliesTest,
                      public ::testing::WithParamInterface<ConsentCase> {};

// Both update methods must produce the same request; only the status text follows the answer. The
// checks are therefore shared, and the parameter decides nothing but the call and that text.
TEST_P(ConsentUpload, OneElementWithTheAnswerGoesToGdprConsent) {
    R::GDPRServer server;
    if (GetParam().privacyPolicy)
        server.UpdatePrivacyPolicyAgreed("policy-3", GetParam().agreed, 1234567890123);
    else
        server.UpdateGDPRAgreed("policy-3", GetParam().agreed, 1234567890123);
    const auto& queued = Only();
    EXPECT_EQ(queued.request->method, "PUT");
    EXPECT_EQ(queued.request->endpoint, "gdpr");
    EXPECT_EQ(queued.request->action, "consent");
    EXPECT_TRUE(queued.request->retryRequestFromDisk);
    EXPECT_TRUE(queued.request->ignoreFrozenRequestsFlag);
    EXPECT_FALSE(queued.request->cacheToDisk);
    EXPECT_EQ(queued.groupId, "");
    EXPECT_EQ(queued.cacheTimeout, 0);
    EXPECT_FALSE(queued.cache);
    ASSERT_NE(Arg("consent_list"), nullptr);
    // The whole text is compared, so key order and spacing count as well. For the Refused row it
    // is [{"consent_id":"policy-3", "status":"refused", "device_time":1234567890123}]. The time is
    // too large for 32 bits, so a narrowed value would show up here.
    EXPECT_EQ(Encode(*Arg("consent_list")),
              std::string(R"([{"consent_id":"policy-3", "status":")") + GetParam().status +
                  R"(", "device_time":1234567890123}])");
    // The callbacks do nothing, whatever comes back.
    queued.error(JsonTable());
}

// Two answers times two methods gives the four rows.
INSTANTIATE_TEST_SUITE_P(Answers, ConsentUpload,
                         ::testing::Values(ConsentCase{.name = "Agreed",
                                                       .agreed = true,
                                                       .privacyPolicy = false,
                                                       .status = "consented"},
                                           ConsentCase{.name = "Refused",
                                                       .agreed = false,
                                                       .privacyPolicy = false,
                                                       .status = "refused"},
                                           ConsentCase{.name = "PrivacyPolicyAgreed",
                                                       .agreed = true,
                                                       .privacyPolicy = true,
                                                       .status = "consented"},
                                           ConsentCase{.name = "PrivacyPolicyRefused",
                                                       .agreed = false,
                                                       .privacyPolicy = true,
                                                       .status = "refused"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmallRequestFamiliesTest, TheConsentRecordReadsTheBackendsConsents) {
    R::GDPRConsentRecord record;
    record.ParseResponse(
        *JSON::JsonDecode(R"({"object_id": "c1", "object_type": "gdpr_consent_record",
                              "consents": [{"consent_id": "v1", "status": "admin_revoked",
                                            "device_time": 5}]})")
             .AsTable(),
        true);
    ASSERT_TRUE(record.consents);
    ASSERT_EQ(record.consents->size(), 1u);
    // This status is neither of the two that the uploads send, which shows that the parser keeps
    // the backend's text as it is.
    EXPECT_EQ(record.consents->at(0)->status, "admin_revoked");
    EXPECT_EQ(record.consents->at(0)->deviceTime, 5);
    // The list itself is never uploaded; its elements' keys are.
    EXPECT_EQ(record.GenerateHashTable(true).Find("consents"), nullptr);
}

// Logs the callbacks in one list, so a single comparison checks both which ones ran and in what
// order.
struct SettingsDelegate final : R::GameSettingsServer::IDelegate {
    void GetGameSettingsSuccess(ZBServer::ResponseObjectHandler&) override {
        calls.push_back("success");
    }
    void GetGameSettingsCache(ZBServer::ResponseObjectHandler&) override {
        calls.push_back("cache");
    }
    void GetGameSettingsFail() override { calls.push_back("fail"); }
    std::vector<std::string> calls;
};

TEST_F(SmallRequestFamiliesTest, TheSettingsFetchIsACachedGetAnsweredByTheSettingsRecord) {
    SettingsDelegate delegate;
    // Held by pointer so that the test can destroy the service while its queued callbacks live on.
    // The delegate is declared first and outlives it.
    auto server = std::make_unique<R::GameSettingsServer>(&delegate);
    server->GetGameSettings(540000);
    const auto& queued = Only();
    EXPECT_EQ(queued.request->method, "GET");
    EXPECT_EQ(queued.request->endpoint, "games-settings");
    EXPECT_EQ(queued.request->action, "");
    EXPECT_TRUE(queued.request->cacheToDisk);
    EXPECT_THAT(queued.request->cacheObjectIDs, ::testing::ElementsAre("settings"));
    EXPECT_FALSE(queued.request->retryRequestFromDisk);
    EXPECT_FALSE(queued.request->forceDoRequest);
    EXPECT_EQ(queued.groupId, "");
    EXPECT_EQ(queued.cacheTimeout, 540000);
    EXPECT_EQ(queued.request->requestData.args.Find("consent_list"), nullptr);

    ZBServer::ServerCache cache{[] { return std::int64_t{1}; }};
    // An empty handler is enough, since the delegate ignores its argument and only the routing is
    // checked.
    ZBServer::ResponseObjectHandler empty(cache);
    queued.cache(empty);
    queued.finished(empty);
    queued.error(JsonTable());
    EXPECT_THAT(delegate.calls, ::testing::ElementsAre("cache", "success", "fail"));
    // An answer after the service is gone reaches nobody.
    server.reset();
    queued.finished(empty);
    // Still the three earlier calls: a fourth entry would mean the callback had reached the
    // delegate through a destroyed service.
    EXPECT_EQ(delegate.calls.size(), 3u);
}

TEST_F(SmallRequestFamiliesTest, TheImpressionUploadPassesTheSdksTextUnchanged) {
    R::AdsServer server;
    // There is no space after the comma, whereas the encoder writes one, as the consent text
    // shows. Decoding and encoding this again would therefore change it and fail the comparison
    // below.
    const std::string impression = R"({"revenue":0.0012,"network":"x"})";
    server.SendMopubILRD(impression, "ad-42");
    const auto& queued = Only();
    EXPECT_EQ(queued.request->method, "POST");
    EXPECT_EQ(queued.request->endpoint, "mopub-impressions");
    EXPECT_FALSE(queued.request->cacheToDisk);
    // Kept in the cache file while it waits, so an impression shown offline goes later.
    EXPECT_TRUE(queued.request->retryRequestFromDisk);
    EXPECT_FALSE(queued.cache);
    EXPECT_EQ(queued.cacheTimeout, 0);
    ASSERT_NE(Arg("ildr_response"), nullptr);
    ASSERT_TRUE(Arg("ildr_response")->IsString()) << "a text, not a nested table";
    EXPECT_EQ(Arg("ildr_response")->AsString(), impression);
    EXPECT_EQ(Arg("client_unique_id")->AsString(), "ad-42");
    EXPECT_TRUE(Arg("vendor_id")->IsString());
    // The test supplies no time, so it can only require a positive one.
    EXPECT_GT(Arg("device_time_ms")->AsInt64(), 0);
}

// Before the installation has a player the backend client would refuse the upload: the
// impressions wait, in order and bounded, and go when the player is made.
TEST_F(SmallRequestFamiliesTest, AnImpressionBeforeThePlayerWaitsForIt) {
    m_server.playerId.clear();
    R::AdsServer server;
    // Sends two more than the limit. The oldest are dropped, so "ad-0" and "ad-1" are lost and
    // "ad-2" becomes the first one kept.
    for (std::size_t i = 0; i < R::AdsServer::MAX_WAITING_FOR_PLAYER + 2; ++i)
        server.SendMopubILRD("{}", "ad-" + std::to_string(i));
    EXPECT_TRUE(m_server.queued.empty());
    EXPECT_EQ(server.WaitingForPlayer(), R::AdsServer::MAX_WAITING_FOR_PLAYER);
    // The id is set before the event, so that the waiting uploads find a player when the event
    // releases them.
    m_server.playerId = "p";
    ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);
    ASSERT_EQ(m_server.queued.size(), R::AdsServer::MAX_WAITING_FOR_PLAYER);
    EXPECT_EQ(
        m_server.queued.front().request->requestData.args.Find("client_unique_id")->AsString(),
        "ad-2");
    EXPECT_EQ(server.WaitingForPlayer(), 0u);
    // A second event finds nothing waiting, so the count stays the same and no impression is sent
    // twice.
    ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);
    EXPECT_EQ(m_server.queued.size(), R::AdsServer::MAX_WAITING_FOR_PLAYER);
}

TEST_F(SmallRequestFamiliesTest, AnAnalyticsUploadCarriesTheForceFlagOnlyWhenSet) {
    JsonList events;
    events.Add(JsonValue("e1"));
    // The unforced upload goes first; the checks by index below depend on this order.
    R::ServerAnalytics::Send(R::ServerAnalytics::AnalyticsOptions(events, false), {}, {});
    R::ServerAnalytics::Send(R::ServerAnalytics::AnalyticsOptions(events, true), {}, {});
    ASSERT_EQ(m_server.queued.size(), 2u);
    for (const auto& queued : m_server.queued) {
        EXPECT_EQ(queued.request->method, "POST");
        EXPECT_EQ(queued.request->endpoint, "analytics_events");
        EXPECT_TRUE(queued.request->retryRequestFromDisk);
        EXPECT_TRUE(queued.request->ignoreFrozenRequestsFlag);
        EXPECT_FALSE(queued.cache);
        EXPECT_EQ(Encode(*queued.request->requestData.args.Find("events")), R"(["e1"])");
    }
    // When not forced, the key is left out altogether rather than sent as false.
    EXPECT_EQ(m_server.queued[0].request->requestData.args.Find("force_record_analytics"), nullptr);
    const JsonValue* forced =
        m_server.queued[1].request->requestData.args.Find("force_record_analytics");
    ASSERT_NE(forced, nullptr);
    // The type is tested first, so AsBool is reached only for a real boolean.
    EXPECT_TRUE(forced->IsBool() && forced->AsBool());
}

TEST_F(SmallRequestFamiliesTest, WithoutABackendClientNothingIsQueued) {
    // Undoes the registration made in SetUp. The fake itself stays alive, so its queue can still
    // be checked after both calls have returned without a client.
    Ziroduzi::Reset();
    R::GDPRServer().UpdateGDPRAgreed("v", true, 1);
    R::AdsServer().SendMopubILRD("{}", "u");
    EXPECT_TRUE(m_server.queued.empty());
}

}  // namespace
}  // namespace ServerTest
