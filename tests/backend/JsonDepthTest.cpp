/*
 * Checks how JSON text nested past Backend::MAX_JSON_DEPTH is refused, at two levels. The first
 * test hands texts straight to Backend::ParseJson; the fixture below it sends them over HTTP to a
 * running service and expects 400 with nothing kept. Nested builds the deep text for both, as a
 * plain string, so the tests themselves never hold a deep JSON value.
 */
#include "backend/JsonText.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <functional>

namespace BackendTest {
namespace {

// `depth` lists (or objects) inside each other, with `inner` in the middle.
std::string Nested(std::size_t depth, bool objects = false, const std::string& inner = "1") {
    // A level costs two characters as a list, "[" and "]", and six as an object, five to open and
    // one to close. Nested(2, true) gives {"a":{"a":1}}, which is 2 * 6 + 1 = 13 characters. A
    // depth of 0 returns `inner` alone.
    std::string text;
    text.reserve(depth * (objects ? 6 : 2) + inner.size());
    for (std::size_t i = 0; i < depth; ++i)
        text += objects ? "{\"a\":" : "[";
    text += inner;
    text.append(depth, objects ? '}' : ']');
    return text;
}

struct DepthCase {
    const char* name;
    std::string text;
    bool accepted;
};

TEST(JsonTextTest, NestingPastTheLimitIsRefusedWithoutRecursingIntoIt) {
    const std::size_t limit = Backend::MAX_JSON_DEPTH;
    // The limit itself is still accepted and one level more is not, for lists and objects alike.
    // The half-million cases would overflow the stack of a parser that recursed once per level.
    const DepthCase cases[] = {
        {"Flat", "{\"a\": 1, \"b\": [1, 2]}", true},
        {"ListsAtTheLimit", Nested(limit), true},
        {"ObjectsAtTheLimit", Nested(limit, true), true},
        {"ListsOneDeeper", Nested(limit + 1), false},
        {"ObjectsOneDeeper", Nested(limit + 1, true), false},
        {"HalfAMillionLists", Nested(500000), false},
        {"HalfAMillionObjects", Nested(500000, true), false},
        {"BracketsInsideATextDoNotCount", "[\"" + std::string(10000, '[') + "\"]", true},
        {"DeepAndUnterminated", std::string(500000, '['), false},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a message left by an earlier case cannot satisfy the
        // check for a non-empty error.
        std::string error;
        const json value = Backend::ParseJson(c.text, &error);
        EXPECT_EQ(!value.is_discarded(), c.accepted) << error;
        if (c.accepted) {
            // Only accepted texts reach the library's own parser, which serves as the reference
            // for the value and would throw on the unterminated one.
            EXPECT_EQ(value, json::parse(c.text));
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    // These brackets are balanced, so depth is the only ground for refusal, and the message has to
    // say so rather than report a syntax error.
    std::string error;
    Backend::ParseJson(Nested(limit + 1), &error);
    EXPECT_NE(error.find("deeper"), std::string::npos) << error;
}

// Deep values arriving by every way a text gets in; each is refused and nothing is stored.
class DeepRequestTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        m_player = m_client.CreatePlayer();
    }

    // A signed analytics upload whose request_data is written by hand around `parameters`,
    // since the deep value cannot be built as a value in the first place.
    HttpResult SendAnalytics(const std::string& parameters) {
        // The same address goes into the payload and into the hand-written "uri", so the two
        // agree.
        const std::string address = m_client.Address("analytics_events");
        const std::string text =
            "{\"args\": {\"limit\": 1000, \"sort_by\": \"new\", \"events\": [{\"event_type\": "
            "\"deep\", \"parameters\": " +
            parameters + "}]}, \"time\": " + std::to_string(Client::Now()) + ", \"uri\": \"" +
            address + "\", \"request_id\": \"" + Client::NewRequestId() + "\"}";
        // The payload is first built around empty arguments, then its request_data is swapped for
        // the text. The hash has to be signed again over exactly that text with the player's key,
        // since the one made for the empty arguments no longer matches.
        ordered_json payload = m_client.Payload(address, Client::Args(), m_player);
        payload["request_data"] = text;
        payload["request_data_hash"] = Client::Sign(m_player.key, text);
        return m_client.SendPayload("POST", "analytics_events", payload, m_player.id);
    }

    Player m_player;
};

TEST_F(DeepRequestTest, DeepTextsAreRefusedWhereverTheyComeIn) {
    // 500000 lists come to 1,000,001 characters, while the 30000 below come to 60,001.
    const std::string deep = Nested(500000);
    // Unsigned and admin bodies are held to a small size from the head; this one still fits.
    const std::string deepButSmall = Nested(30000);
    struct Case {
        const char* name;
        std::function<HttpResult()> send;
    };
    // The lambdas capture by reference and run only in the loop below, while both deep strings are
    // still alive.
    const Case cases[] = {
        {"PlayerCreationBody",
         [&] {
             return Http::Request(
                 "POST", m_client.Address("users"),
                 "{\"install_id\": \"deep\", \"client_ab_groups\": " + deepButSmall + "}");
         }},
        {"SignedRequestData", [&] { return SendAnalytics(deep); }},
        {"SignedRequestDataOfObjects", [&] { return SendAnalytics(Nested(500000, true)); }},
        {"AdminFaults",
         [&] {
             return Http::Request("POST", m_client.Address("_admin/faults"),
                                  "[{\"kind\": \"delay\", \"x\": " + deepButSmall + "}]");
         }},
        {"TypedEventRecord",
         [&] {
             return Http::Request("POST", m_client.Address("zembra-uat-events"),
                                  "{\"event_info_type\": \"x\", \"deep\": " + deep + "}");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResult result = c.send();
        EXPECT_EQ(result.status, 400) << result.error << result.body.substr(0, 200);
    }
    // The one player is the one SetUp created; a stored PlayerCreationBody would make it two.
    EXPECT_EQ(m_service.Data().Players().size(), 1u);
    EXPECT_TRUE(m_service.Data().AnalyticsEvents().empty());
    EXPECT_TRUE(m_service.Data().TypedEvents().empty());
    EXPECT_TRUE(m_service.Faults().List().empty());

    // What real events nest stays well inside the limit.
    const HttpResult ok = SendAnalytics(Nested(20, true));
    // The same builder succeeds with 20 objects, so the 400s above come from the depth and not
    // from a badly formed or badly signed upload.
    EXPECT_EQ(ok.status, 200) << ok.body;
    EXPECT_EQ(m_service.Data().AnalyticsEvents().size(), 1u);
}

}  // namespace
}  // namespace BackendTest
