// Signed bank and inventory reads on a database file are answered on the event thread, not
// handed to a worker: they must answer as any call does, refuse what any call refuses, and
// take the worker's way again as soon as a fault switch is set.
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>

namespace BackendTest {
namespace {

using Backend::Fault;
using Backend::FaultKind;

struct ReadCase {
    const char* name;
    const char* endpoint;
    std::optional<Fault> fault;  // set before the read
    bool tamper = false;         // the signature does not match the text
    long status = 200;
    const char* firstHit = nullptr;  // prefix of the answer's first ordered id
    int atLeastMs = 0;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

Fault Switch(const char* endpoint, FaultKind kind, int status, int delayMs = 0) {
    Fault fault;
    fault.endpoint = endpoint;
    fault.kind = kind;
    fault.status = status;
    fault.delayMs = delayMs;
    return fault;
}

class ReadAtOnceTest : public ServiceFixture, public ::testing::WithParamInterface<ReadCase> {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        Backend::ServiceOptions options = BaseOptions();
        options.dataDir = m_dir.Path() / "data";
        Restart(options);
        m_player = m_client.CreatePlayer();
    }

    TempDir m_dir;
    Player m_player;
};

TEST_P(ReadAtOnceTest, AnswersAsAWorkerWould) {
    const ReadCase& c = GetParam();
    if (c.fault) m_service.Faults().Add(*c.fault);
    const auto start = std::chrono::steady_clock::now();
    HttpResult result;
    if (c.tamper) {
        ordered_json payload =
            m_client.Payload(m_client.Address(c.endpoint), Client::Args(), m_player);
        payload["request_data_hash"] =
            Client::Sign("not the key", payload["request_data"].get<std::string>());
        result = m_client.SendPayload("GET", c.endpoint, payload);
    } else {
        result = m_client.Get(c.endpoint, m_player);
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_EQ(result.status, c.status) << result.body;
    EXPECT_GE(elapsed.count(), c.atLeastMs);
    if (c.firstHit != nullptr) {
        const json inner = Inner(result);
        ASSERT_FALSE(inner.is_discarded()) << result.body;
        const std::string first = inner["resources"]["order"][0].get<std::string>();
        EXPECT_EQ(first.rfind(c.firstHit, 0), 0u) << first;
        EXPECT_EQ(inner["status"]["code"], 200);
    }
    // Cleared, the next read is the plain answer again.
    m_service.Faults().Clear();
    EXPECT_EQ(m_client.Get(c.endpoint, m_player).status, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAtOnceTest,
    ::testing::Values(ReadCase{"Bank", "bank", std::nullopt, false, 200, "bank-"},
                      ReadCase{"Inventory", "inventory", std::nullopt, false, 200, "inventory-"},
                      ReadCase{"WrongSignature", "bank", std::nullopt, true, 401},
                      ReadCase{"StatusSwitchOnTheBank", "bank",
                               Switch("bank", FaultKind::STATUS, 503), false, 503},
                      ReadCase{"DelaySwitchForEveryEndpoint", "inventory",
                               Switch("*", FaultKind::DELAY, 0, 300), false, 200, "inventory-",
                               300},
                      ReadCase{"SwitchOnAnotherEndpointOnly", "bank",
                               Switch("inventory", FaultKind::STATUS, 503), false, 200, "bank-"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace BackendTest
