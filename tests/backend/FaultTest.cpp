#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <chrono>

namespace BackendTest {
namespace {

using Backend::Fault;
using Backend::FaultKind;

struct FaultCase {
    const char* name;
    FaultKind kind;
    int status = 0;
    int delayMs = 0;
    bool always = false;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultTest : public ServiceFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        m_player = m_client.CreatePlayer();
    }

    // True when the answer is the fault's, false when it is the normal bank answer.
    static bool Faulted(const FaultCase& c, const HttpResult& result, long elapsedMs) {
        switch (c.kind) {
            case FaultKind::STATUS: {
                if (result.status != c.status) return false;
                const json body = result.Body();
                EXPECT_EQ(body["status"], c.status);
                EXPECT_TRUE(body["message"].is_string());
                return true;
            }
            case FaultKind::EMPTY_BODY:
                return result.status == 200 && result.body.empty();
            case FaultKind::MALFORMED_BODY:
                return result.status == 200 && !result.body.empty() && result.Body().is_discarded();
            case FaultKind::FREEZE: {
                const json inner = Inner(result);
                if (inner.is_discarded()) return false;
                EXPECT_EQ(inner["resources"]["order"].size(), 1u) << "still the real answer";
                return inner["resources"].contains("extra_data") &&
                       inner["resources"]["extra_data"].contains("freeze_requests");
            }
            case FaultKind::DELAY:
                EXPECT_FALSE(Inner(result).is_discarded());
                return elapsedMs >= c.delayMs;
        }
        return false;
    }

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

TEST_P(FaultTest, FiresOnceOrAlwaysOnItsEndpointOnly) {
    const FaultCase& c = GetParam();
    Fault fault;
    fault.endpoint = "bank";
    fault.kind = c.kind;
    fault.status = c.status;
    fault.delayMs = c.delayMs;
    fault.always = c.always;
    m_service.Faults().Add(fault);

    EXPECT_EQ(m_client.Get("currencies", m_player).status, 200) << "other endpoints answer";
    EXPECT_TRUE(SendAndCheck(c));
    if (c.kind == FaultKind::DELAY) {
        EXPECT_EQ(m_service.Faults().List().size(), c.always ? 1u : 0u);
    } else {
        EXPECT_EQ(SendAndCheck(c), c.always);
    }
    m_service.Faults().Clear();
    const HttpResult normal = m_client.Get("bank", m_player);
    EXPECT_EQ(normal.status, 200);
    EXPECT_FALSE(Inner(normal)["resources"].contains("extra_data"));
}

std::vector<FaultCase> AllCases() {
    std::vector<FaultCase> cases;
    static const char* const ONCE_NAMES[] = {"Status202Once", "Status421Once", "Status423Once",
                                             "Status426Once", "Status428Once", "Status503Once"};
    static const char* const ALWAYS_NAMES[] = {"Status202Always", "Status421Always",
                                               "Status423Always", "Status426Always",
                                               "Status428Always", "Status503Always"};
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

    EXPECT_EQ(Http::Request("POST", m_client.Address("_admin/faults/clear")).status, 200);
    EXPECT_TRUE(m_service.Faults().List().empty());
    EXPECT_EQ(m_client
                  .Send("POST", "analytics_events", player,
                        Client::Args({{"events", ordered_json::array({{{"event_type", "x"}}})}}))
                  .status,
              200);

    for (const std::string bad : {R"({"kind": "explode"})", R"({"kind": "status", "status": 99})",
                                  R"({"kind": "delay", "delay_ms": 999999})", "[1]"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Http::Request("POST", faults, bad).status, 400);
    }
    EXPECT_TRUE(m_service.Faults().List().empty());
}

TEST(FaultSwitchesTest, DelaysAddUpAndTheFirstAnsweringSwitchWins) {
    Backend::FaultSwitches switches;
    switches.Add({"*", "", FaultKind::DELAY, 0, 10, true});
    switches.Add({"bank", "POST", FaultKind::STATUS, 428, 0, false});
    switches.Add({"bank", "", FaultKind::STATUS, 503, 0, false});
    switches.Add({"bank", "", FaultKind::DELAY, 0, 5, false});
    switches.Add({"bank", "", FaultKind::STATUS, 423, 0, false});

    Backend::FaultPlan plan = switches.Take("GET", "bank");
    EXPECT_EQ(plan.delayMs, 15);
    ASSERT_TRUE(plan.answer.has_value());
    EXPECT_EQ(plan.answer->status, 503);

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
