/*
 * Checks that opening a store page sends the game away and brings it back, using simulated time.
 * OpenStorePage only records the visit; the pause and resume notices come out of later Poll calls,
 * which Frames makes at steps of 0.1 s. The device profile sets how long a visit lasts and whether
 * the call fails.
 */
#include "platform/device/StoreReview.h"

#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DeviceTest {
namespace {

using Platform::StoreReview;
using Platform::UrlOpener;

// The pause notices the stand-in sends, as "pause@T" and "resume@T".
class StoreReviewTest : public DeviceFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the opener is reset while the
        // device state is in place.
        DeviceFixture::SetUp();
        UrlOpener::Reset();
    }
    void TearDown() override {
        UrlOpener::Reset();
        DeviceFixture::TearDown();
    }

    // Frame starts every 0.1 s from `from` to `to`.
    void Frames(double from, double to) {
        // Repeated adding of 0.1 drifts a little, so the small margin keeps the last frame in. The
        // label is rounded to whole tenths for the same reason: a time near 2.5 gives 25.
        for (double t = from; t <= to + 1e-9; t += 0.1)
            StoreReview::Poll(t, [this, t](bool paused) {
                notices.push_back(std::string(paused ? "pause@" : "resume@") +
                                  std::to_string(static_cast<int>(t * 10 + 0.5)));
            });
    }

    std::vector<std::string> notices;
};

TEST_F(StoreReviewTest, TheGameLeavesAtTheNextFrameAndComesBackAfterTheVisit) {
    Platform::Device::EditProfile([](Platform::DeviceProfile& p) { p.storeVisitSeconds = 1.5f; });
    LogCapture log;
    ASSERT_TRUE(StoreReview::OpenStorePage("https://example.com/app"));
    EXPECT_TRUE(notices.empty()) << "never inside the call";
    Frames(1.0, 4.0);
    // Tenths of a second: paused at 1.0, back 1.5 s later.
    EXPECT_EQ(notices, (std::vector<std::string>{"pause@10", "resume@25"}));
    EXPECT_EQ(UrlOpener::Opened(), std::vector<std::string>{"https://example.com/app"});
    ASSERT_EQ(Platform::Device::Calls().size(), 1u);
    // The visit must also appear, exactly once, among the calls the device records.
    EXPECT_EQ(Platform::Device::Calls()[0].name, StoreReview::CALL_NAME);
    EXPECT_TRUE(log.Contains("https://example.com/app"));
}

// Zero seconds means no return at all, not an immediate one: half a minute of frames brings the
// pause and nothing after it.
TEST_F(StoreReviewTest, AVisitOfNoSecondsStaysAway) {
    Platform::Device::EditProfile([](Platform::DeviceProfile& p) { p.storeVisitSeconds = 0; });
    ASSERT_TRUE(StoreReview::OpenStorePage("https://example.com/app"));
    Frames(0.0, 30.0);
    EXPECT_EQ(notices, std::vector<std::string>{"pause@0"});
}

struct RefusedCase {
    const char* name;
    const char* url;
    bool failing;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreReviewRefusedTest : public StoreReviewTest,
                               public ::testing::WithParamInterface<RefusedCase> {};

// A refusal has to show everywhere: a false result, no URL opened, a logged line, and no pause in
// five seconds of frames.
TEST_P(StoreReviewRefusedTest, NothingOpensAndTheGameStays) {
    if (GetParam().failing)
        Platform::Device::EditProfile(
            [](Platform::DeviceProfile& p) { p.failingCalls = {"StoreReview"}; });
    LogCapture log;
    EXPECT_FALSE(StoreReview::OpenStorePage(GetParam().url));
    Frames(0.0, 5.0);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(UrlOpener::Opened().empty());
    EXPECT_FALSE(log.Lines().empty());
}

// FailingCall uses the address that opens in the first test, so only the failing device call can
// be the cause of its refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreReviewRefusedTest,
    ::testing::Values(RefusedCase{"PlainHttp", "http://example.com/app", false},
                      RefusedCase{"OtherScheme", "market://details?id=x", false},
                      RefusedCase{"HttpsWithoutHost", "https://", false},
                      RefusedCase{"HttpsWithASpace", "https://example.com/a b", false},
                      RefusedCase{"FailingCall", "https://example.com/app", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace DeviceTest
