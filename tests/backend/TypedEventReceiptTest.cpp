#include "backend/FaultSwitches.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace BackendTest {
namespace {

class TypedEventReceiptTest : public ServiceFixture {
protected:
    HttpResult Post(const std::string& body) {
        return Http::Request("POST", m_client.Address("zembra-uat-events"), body);
    }
};

// An uploader re-sends a batch whose answer it never saw: the repeat is answered as the first
// was, with the receipt for its records, and they are stored once; another body is new, even
// with the same records in it.
TEST_F(TypedEventReceiptTest, ARepeatedBodyIsStoredOnce) {
    const std::string body = R"({"event_info_type":"a", "n":1}{"event_info_type":"b", "n":2})";
    const nlohmann::json receipt = {{"received", 2}};
    const HttpResult first = Post(body);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.Body(), receipt);
    const HttpResult again = Post(body);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.Body(), receipt);
    EXPECT_EQ(m_service.Data().TypedEvents().size(), 2u);
    EXPECT_EQ(Post(R"({"event_info_type":"a", "n":1})").Body(), nlohmann::json({{"received", 1}}));
    EXPECT_EQ(m_service.Data().TypedEvents().size(), 3u);
    // A refused body stores nothing, and its answer is no receipt.
    const HttpResult refused = Post("{\"a\":1} junk");
    EXPECT_EQ(refused.status, 400);
    EXPECT_FALSE(refused.Body().contains("received"));
    EXPECT_EQ(m_service.Data().TypedEvents().size(), 3u);
}

// hold_answer stores first and answers late: the answer a killed uploader never saw.
TEST_F(TypedEventReceiptTest, HoldAnswerStoresThenAnswersLate) {
    std::string error;
    const auto fault = Backend::Fault::FromJson(
        nlohmann::json::parse(
            R"({"endpoint": "zembra-uat-events", "kind": "hold_answer", "delay_ms": 400})"),
        error);
    ASSERT_TRUE(fault) << error;
    EXPECT_EQ(fault->ToJson()["kind"], "hold_answer");
    EXPECT_EQ(fault->ToJson()["delay_ms"], 400);
    m_service.Faults().Add(*fault);
    auto answer = std::async(std::launch::async,
                             [this] { return Post(R"({"event_info_type":"held"})").status; });
    // Stored while the answer is still held.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_service.Data().TypedEvents().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(m_service.Data().TypedEvents().size(), 1u);
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(answer.get(), 200);
    EXPECT_EQ(m_service.Data().TypedEvents().size(), 1u);
    EXPECT_TRUE(m_service.Faults().List().empty());
}

}  // namespace
}  // namespace BackendTest
