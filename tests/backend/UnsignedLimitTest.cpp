// What the calls that need no signature may store, and how often one address may make them.
#include "backend/Endpoints.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <functional>

namespace BackendTest {
namespace {

using Backend::Endpoints;

// These calls carry no player's signature, so the fixture needs no player before it can send them.
// Creation builds a body the service accepts as it stands, and a test then spoils one field of it.
class UnsignedLimitTest : public ServiceFixture {
protected:
    ordered_json Creation(const std::string& installId = "install-limits") {
        ordered_json payload =
            m_client.Payload(m_client.Address("users"), ordered_json::object(), Player{});
        payload["install_id"] = installId;
        payload["locale"] = "en";
        payload["vendor_id"] = "vendor-1";
        return payload;
    }
    HttpResult Create(const ordered_json& payload) {
        return m_client.SendPayload("POST", "users", payload);
    }
    // The text goes out exactly as given rather than through SendPayload, so a test decides every
    // byte that counts against a limit.
    HttpResult TypedEvents(const std::string& body) {
        return Http::Request("POST", m_client.Address("zembra-uat-events"), body);
    }
};

struct FieldCase {
    const char* name;
    std::function<void(ordered_json&)> change;
    int status = 400;  // 413: refused from its length, before the body is read
};

TEST_F(UnsignedLimitTest, CreationTextsPastTheirLimitAreRefusedAndNothingIsStored) {
    // One character past the limit is the smallest text that must be refused; a text of exactly
    // the limit is accepted further down.
    const std::string longText(Endpoints::MAX_CREATION_TEXT + 1, 'x');
    // Two hundred values of 20 letters make 4000 characters before the names are counted. No
    // single text is long, so the refusal has to come from the object as a whole.
    ordered_json groups = ordered_json::object();
    for (int i = 0; i < 200; ++i)
        groups["test_" + std::to_string(i)] = std::string(20, 'A');
    // The first row replaces the default status: 3 << 20 is 3,145,728 characters, enough for a
    // 413, while the other rows are refused with 400 for what they contain.
    const FieldCase cases[] = {
        {"InstallIdOfThreeMegabytes",
         [](ordered_json& p) { p["install_id"] = std::string(3 << 20, 'i'); }, 413},
        {"LongInstallId", [&](ordered_json& p) { p["install_id"] = longText; }},
        {"LongLocale", [&](ordered_json& p) { p["locale"] = longText; }},
        {"LongVendorId", [&](ordered_json& p) { p["vendor_id"] = longText; }},
        {"WideAbGroups", [&](ordered_json& p) { p["client_ab_groups"] = groups; }},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh payload for each case keeps the field spoiled by one from causing the answer to
        // the next.
        ordered_json payload = Creation();
        c.change(payload);
        const HttpResult result = Create(payload);
        EXPECT_EQ(result.status, c.status) << result.body.substr(0, 200);
    }
    EXPECT_TRUE(m_service.Data().Players().empty());

    // At the limits a player is made.
    ordered_json payload = Creation(std::string(Endpoints::MAX_CREATION_TEXT, 'i'));
    payload["client_ab_groups"] = {{"test_1", "B"}};
    EXPECT_EQ(Create(payload).status, 200);
    EXPECT_EQ(m_service.Data().Players().size(), 1u);
}

TEST_F(UnsignedLimitTest, TypedEventUploadsPastTheirLimitsAreRefusedAndNothingIsStored) {
    // The pad alone is as long as one record may be, so the keys and braces around it take the
    // record past the limit.
    const std::string record = "{\"event_info_type\": \"x\", \"pad\": \"" +
                               std::string(Endpoints::MAX_TYPED_EVENT_BYTES, 'p') + "\"}";
    std::string batch;
    // Forty pads of 60000 characters come to 2,400,000. The assertion below stops the test if the
    // batch limit is ever raised beyond that, since the batch would then prove nothing.
    for (int i = 0; i < 40; ++i)
        batch += "{\"event_info_type\": \"x\", \"pad\": \"" + std::string(60000, 'b') + "\"}";
    ASSERT_GT(batch.size(), Endpoints::MAX_TYPED_EVENTS_BYTES);
    EXPECT_EQ(TypedEvents(record).status, 413);
    EXPECT_EQ(TypedEvents(batch).status, 413);
    EXPECT_TRUE(m_service.Data().TypedEvents().empty());
    // The same shape at a small size is stored, so the two refusals above came from size and not
    // from the form of the record.
    EXPECT_EQ(TypedEvents("{\"event_info_type\": \"x\"}").status, 200);
    EXPECT_EQ(m_service.Data().TypedEvents().size(), 1u);
}

TEST_F(UnsignedLimitTest, EachAddressHasARationOfUnsignedCalls) {
    Backend::ServiceOptions options = BaseOptions();
    // The test itself calls from the loopback address, which would otherwise be exempt and never
    // reach the limit.
    options.unsignedCalls.exemptLoopback = false;
    options.unsignedCalls.callBurst = 3;
    options.unsignedCalls.callsPerMinute = 1.0 / 60;  // one an hour after those
    Restart(options);
    // This creation, the next one and the event upload spend the burst of three. Both kinds of
    // call draw on one ration, so afterwards either kind is refused.
    const Player player = m_client.CreatePlayer("install-1");
    EXPECT_EQ(Create(Creation("install-2")).status, 200);
    EXPECT_EQ(TypedEvents("{\"event_info_type\": \"x\"}").status, 200);

    const HttpResult refused = Create(Creation("install-3"));
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.Body()["status"], 429);
    EXPECT_EQ(TypedEvents("{\"event_info_type\": \"x\"}").status, 429);
    // The answer is read as raw text because the Retry-After header has to be checked too.
    const std::string body = ClientJson::Write(Creation("install-4"));
    const std::string raw = Http::Raw(m_service.Port(),
                                      "POST /users HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                      "application/json\r\nContent-Length: " +
                                          std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(raw.rfind("HTTP/1.1 429", 0), 0u) << raw.substr(0, 80);
    EXPECT_NE(raw.find("Retry-After: "), std::string::npos) << raw.substr(0, 300);
    EXPECT_EQ(m_service.Data().Players().size(), 2u);
    EXPECT_EQ(m_service.Data().TypedEvents().size(), 1u);

    // Signed calls are the player's own and are not rationed.
    EXPECT_EQ(m_client.Get("bank", player).status, 200);
}

TEST_F(UnsignedLimitTest, TheRationCountsBytesToo) {
    Backend::ServiceOptions options = BaseOptions();
    options.unsignedCalls.exemptLoopback = false;
    // The first batch takes a little over 6000 of the 10000 bytes and leaves less than 4000, too
    // few for the second. The refill is under two bytes a minute, so it cannot make up the
    // difference during the test.
    options.unsignedCalls.byteBurst = 10000;
    options.unsignedCalls.bytesPerMinute = 100.0 / 60;
    Restart(options);
    const std::string batch =
        "{\"event_info_type\": \"x\", \"pad\": \"" + std::string(6000, 'p') + "\"}";
    EXPECT_EQ(TypedEvents(batch).status, 200);
    // The status is what shows the ration at work: a repeated body is stored once in any case, so
    // the count below would be the same without it.
    EXPECT_EQ(TypedEvents(batch).status, 429);
    EXPECT_EQ(m_service.Data().TypedEvents().size(), 1u);
}

}  // namespace
}  // namespace BackendTest
