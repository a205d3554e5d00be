// The rewarded request on the provider double: the reward-ad blocker on a virtual clock, and
// what each ending gives the caller, raises and records, in order.

#include "services/ads/AdSystemRewardVideos.h"
#include "services/ads/RewardAdBlocker.h"
#include "tests/services/ads/AdsFlowSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace AdsTest {
namespace {

using VideoResult = ZBCore::Services::IAdsManager::VideoResult;
using ZBAds::AdSystemBase;

// The text ends up in the timeline after the word "caller", and the expected lists below spell it
// out, so changing a string here breaks those comparisons. A value outside the four enumerators
// falls through to "?".
const char* Name(VideoResult r) {
    switch (r) {
        case VideoResult::Failed:
            return "Failed";
        case VideoResult::FailedNoInternet:
            return "FailedNoInternet";
        case VideoResult::Skipped:
            return "Skipped";
        case VideoResult::Finished:
            return "Finished";
    }
    return "?";
}

// Builds the settings text with the blocker's duration and retry interval fixed, both in
// milliseconds, so a case varies just the switch and the overtime. The final three braces close
// the blocker settings, adSettings and the root object.
std::string Document(bool blocker, int overtime) {
    return std::string(R"({
        "adPlacementProviderWaterfall": {"reward": ["Mopub"]},
        "adSettings": {"rewardAdBlockerSettings": {"enabled": )") +
           (blocker ? "true" : "false") +
           R"(, "duration": 5000, "retryInterval": 1000, "overtimeToKill": )" +
           std::to_string(overtime) + "}}}";
}

const ZBAds::AdPlacement PLACEMENT{"rv-unit", "coins", 2};

// The provider's rewarded ad: drawn and started at `start`, then `end` at `endAt`.
std::vector<ScriptedAdsProvider::Step> Plays(float start, float endAt,
                                             std::function<void(ScriptedAdsProvider&)> end) {
    // Both times count from the show call, not from one another: Plays(0.5f, 3.0f, Rewarded)
    // starts the ad at 0.5 s and rewards it 2.5 s later.
    return {{start,
             [](ScriptedAdsProvider& p) {
                 p.CallShown();
                 p.OnRewardedVideoAdStarted();
             }},
            {endAt, std::move(end)}};
}
// Raises the reward by itself, with no separate close event after it, so the flow has to end on
// this event alone.
void Rewarded(ScriptedAdsProvider& p) {
    p.OnRewardedVideoAdRewarded(PLACEMENT);
}
void Skipped(ScriptedAdsProvider& p) {
    p.OnRewardedVideoAdSkipped();
}

// Keeps each answer in a list rather than just the latest, so a caller answered twice shows up as
// a size of 2.
class RewardedFlowTest : public AdsFlowFixture {
protected:
    void Request(const std::string& location = "lossContinue") {
        // Stored before the call because the answer may arrive inside it: a script step at 0 s
        // runs within the provider's show call.
        m_requestedAt = Now();
        m_ads->ShowRewardAdAd(location, [this](VideoResult r) {
            m_results.push_back(r);
            m_resultAt = Now() - m_requestedAt;
            // Writing the answer into the shared timeline is what lets a test check its place
            // among the raised events and the records.
            timeline.Add(std::string("caller ") + Name(r));
        });
    }
    // The provider's rewarded ad loads `at` seconds from now.
    void LoadsAt(float at) {
        // Availability is switched on before the loaded event is raised, so a listener that reacts
        // by asking the provider, or by showing at once, finds the ad there.
        provider->After(at, [](ScriptedAdsProvider& p) {
            p.rewardedAvailable = true;
            p.OnRewardedVideoAdLoaded();
        });
    }
    int ShowCalls() const {
        int n = 0;
        // The log holds the call name followed by the location, so the match is on the prefix:
        // rfind with position 0 can only match at the start of the string.
        for (const std::string& call : provider->calls)
            n += call.rfind("ShowRewardedVideo", 0) == 0 ? 1 : 0;
        return n;
    }

    double m_requestedAt = 0.0;
    // Negative until an answer arrives, which puts it below the resultFrom of each blocker case.
    double m_resultAt = -1.0;
    std::vector<VideoResult> m_results;
};

// One row of the clock table. The result time is a window rather than a single value because the
// answer falls on a frame of the virtual clock.
struct BlockerCase {
    const char* name;
    int overtimeToKill;
    const char* location;
    float loadAt;  // < 0: nothing loads
    VideoResult result;
    double resultFrom, resultTo;  // seconds after the request
    int shows;                    // the provider's show calls (retries)
};

void PrintTo(const BlockerCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture base already brings the test class, so the parameter comes from WithParamInterface
// instead of a second test base.
class RewardBlockerTest : public RewardedFlowTest,
                          public ::testing::WithParamInterface<BlockerCase> {};

// Duration 5000, retry 1000: the deadline at 5 s, the kill at least 1 s later; a retry falls due
// at 1 s but waits for the first attempt's outcome; a retry needs a location.
TEST_P(RewardBlockerTest, EndsByItsClock) {
    const BlockerCase& c = GetParam();
    Start(Document(true, c.overtimeToKill));
    // With nothing available the request cannot show at once, which is what brings the blocker up.
    // The script set next is used only if a later retry reaches the provider.
    provider->rewardedAvailable = false;
    provider->rewardedScript = Plays(0.5f, 3.0f, Rewarded);
    // Scheduled just before the request with no frame in between, so loadAt and the result times
    // share the same zero.
    if (c.loadAt >= 0) LoadsAt(c.loadAt);
    Request(c.location);
    ASSERT_NE(m_ads->RewardVideos()->Blocker(), nullptr);
    // The missing ad is recorded during the request itself, before a single frame has run and long
    // before the caller gets an answer.
    EXPECT_EQ(timeline.Count("record no_fill"), 1);

    bool blockerGoneAtStart = false;
    // Stops at the first answer. The 12 s bound lies past the latest window, which ends at 8.1 s,
    // so a request that is never answered fails the size check below instead of looping forever.
    for (int i = 0; i < static_cast<int>(12.0 / FRAME) && m_results.empty(); ++i) {
        host.Step();
        // Overwritten on each frame that has an ad showing, so the last such frame decides. It
        // stays false if no ad was ever seen.
        if (AdSystemBase::IsAdShowing())
            blockerGoneAtStart = m_ads->RewardVideos()->Blocker() == nullptr;
    }
    // Must be an ASSERT, since the next line reads the first element.
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(m_results[0], c.result);
    EXPECT_GE(m_resultAt, c.resultFrom);
    EXPECT_LE(m_resultAt, c.resultTo);
    EXPECT_EQ(ShowCalls(), c.shows);
    if (c.result == VideoResult::Finished) {
        EXPECT_TRUE(blockerGoneAtStart);
    }
    EXPECT_EQ(m_ads->RewardVideos()->Blocker(), nullptr);
    EXPECT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 0);
    EXPECT_FALSE(AdSystemBase::IsAdShowing());
}

// With no overtime the kill still waits the minimum second: 5 + 1 = 6 s, inside 5.95 to 6.1. An
// overtime of 3000 gives 5 + 3 = 8 s. An ad loading at 5.5 s, past the deadline, ends the request
// as Failed right then without a show. The row without a location loads at 2.3 s like the finished
// one, yet makes no show call and waits for the kill.
INSTANTIATE_TEST_SUITE_P(
    Clock, RewardBlockerTest,
    ::testing::Values(
        BlockerCase{"NothingLoads", 0, "lossContinue", -1, VideoResult::Failed, 5.95, 6.1, 0},
        // Loaded at 2.3 s: the retry due since 1 s runs at once; rewarded 3 s after that show.
        BlockerCase{"LoadsAt2_3s", 0, "lossContinue", 2.3f, VideoResult::Finished, 5.25, 5.45, 1},
        BlockerCase{"LoadsAfterTheDeadline", 0, "lossContinue", 5.5f, VideoResult::Failed, 5.45,
                    5.6, 0},
        BlockerCase{"Overtime3000", 3000, "lossContinue", -1, VideoResult::Failed, 7.95, 8.1, 0},
        BlockerCase{"NoLocation", 0, "", 2.3f, VideoResult::Failed, 5.95, 6.1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows name their members, and designated initializers must follow declaration order, so a new
// member needs its place in both. A default, as on the last member, lets the other rows leave it
// out.
struct OutcomeCase {
    const char* name;
    bool blocker;
    bool available;
    std::vector<ScriptedAdsProvider::Step> script;
    std::vector<std::string> expected;  // the timeline from the request on
    // The promotion wins the race (1) or may fill in (2), then refuses with that code.
    int promotionRefuses = 0;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardOutcomeTest : public RewardedFlowTest,
                          public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(RewardOutcomeTest, CallerEventsAndRecordsInOrder) {
    const OutcomeCase& c = GetParam();
    // One number drives the whole promotion: 0 leaves it unavailable, 1 makes it win the race, 2
    // lets it fill in, and the same number is the code it refuses with.
    xPromo.rewardAvailable = c.promotionRefuses != 0;
    xPromo.winsReward = c.promotionRefuses == 1;
    xPromo.rewardNoFill = c.promotionRefuses == 2;
    xPromo.refuseReward = c.promotionRefuses;
    Start(Document(c.blocker, 0));
    provider->rewardedAvailable = c.available;
    provider->rewardedScript = c.script;
    Request();
    // Long enough for the slowest row, the blocker running out at about 6 s, and it leaves time
    // for a stray late line or second answer to appear.
    Seconds(8.0);
    // Compares the whole list, so an extra, missing or swapped line fails the row.
    EXPECT_EQ(timeline.lines, c.expected);
    EXPECT_EQ(m_results.size(), 1u);
    EXPECT_FALSE(AdSystemBase::IsAdShowing());
    EXPECT_EQ(m_ads->RewardVideos()->Blocker(), nullptr);
}

// These two lines open each row's timeline, the failing ones included: they mark the request being
// taken up, not an ad being drawn.
const std::vector<std::string> BEGIN = {"event ad_reward_displayed location=lossContinue",
                                        "AdStartedShow"};
std::vector<std::string> After(std::vector<std::string> tail) {
    std::vector<std::string> lines = BEGIN;
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
}

// The order differs by ending. A watched ad raises RewardAdShown and AdShown before the caller
// hears Finished, while a skipped one tells the caller first. In the failing rows the caller hears
// before AdFailedShow.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RewardOutcomeTest,
    ::testing::Values(
        OutcomeCase{.name = "Watched",
                    .blocker = false,
                    .available = true,
                    .script = Plays(0.2f, 1.0f, Rewarded),
                    .expected = After({"record ad_reward shown", "record ad_reward rewarded",
                                       "event ad_reward_rewarded location=lossContinue",
                                       "RewardAdShown lossContinue", "AdShown lossContinue",
                                       "caller Finished"})},
        OutcomeCase{
            .name = "ClosedEarly",
            .blocker = false,
            .available = true,
            .script = Plays(0.2f, 1.0f, Skipped),
            .expected = After({"record ad_reward shown", "record ad_reward skipped",
                               "event ad_reward_skipped location=lossContinue", "caller Skipped",
                               "RewardAdShown lossContinue", "AdShown lossContinue"})},
        OutcomeCase{.name = "NoInternet",
                    .blocker = true,
                    .available = true,
                    .script = {{0.2f,
                                [](ScriptedAdsProvider& p) {
                                    // Fails without the shown action or a start event. Code 520
                                    // reaches the caller as FailedNoInternet, and the event's
                                    // message is code and text joined with nothing between: "520no
                                    // connection".
                                    p.OnRewardedVideoAdShowFailed(520, "no connection");
                                }}},
                    .expected = After(
                        {"record ad_reward failed",
                         "event ad_reward_failed location=lossContinue,message=520no connection",
                         "caller FailedNoInternet", "AdFailedShow"})},
        OutcomeCase{
            .name = "FailedToPlayNoBlocker",
            .blocker = false,
            .available = true,
            .script = {{0.2f,
                        [](ScriptedAdsProvider& p) {
                            // The same path with code 3 gives the plain Failed.
                            p.OnRewardedVideoAdShowFailed(3, "expired");
                        }}},
            .expected = After({"record ad_reward failed",
                               "event ad_reward_failed location=lossContinue,message=3expired",
                               "caller Failed", "AdFailedShow"})},
        OutcomeCase{.name = "NothingToShowNoBlocker",
                    .blocker = false,
                    .available = false,
                    .script = {},
                    .expected = After({"record no_fill", "caller Failed", "AdFailedShow"})},
        OutcomeCase{.name = "BlockerRunsOut",
                    .blocker = true,
                    .available = false,
                    .script = {},
                    .expected = After({"record no_fill", "caller Failed", "AdFailedShow"})},
        // The promotion's refusals come back as its show failure: a promotional FAILED record,
        // no named event, and the caller fails at once (the provider's ad is not tried).
        OutcomeCase{.name = "PromotionWinsThenHasNothingLoaded",
                    .blocker = false,
                    .available = true,
                    .script = {},
                    .expected = After({"record ad_reward failed", "caller Failed", "AdFailedShow"}),
                    .promotionRefuses = 1},
        OutcomeCase{.name = "PromotionFillingInIsNotAllowed",
                    .blocker = false,
                    .available = false,
                    .script = {},
                    .expected = After({"record ad_reward failed", "caller Failed", "AdFailedShow"}),
                    .promotionRefuses = 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Blocker off: the second request takes the pending action's place; the first caller never
// hears.
TEST_F(RewardedFlowTest, TwoRequestsOnlyTheSecondIsAnswered) {
    Start(Document(false, 0));
    int first = 0;
    // Counts through its own lambda, because Request would put the answer into m_results and the
    // two callers could not be told apart.
    m_ads->ShowRewardAdAd("lossContinue", [&](VideoResult) { ++first; });
    Request("doubleCoins");
    // No script is set, so the show calls raise nothing and the test plays the ad's events by
    // hand, once, after both requests are in.
    provider->OnRewardedVideoAdStarted();
    provider->OnRewardedVideoAdRewarded(PLACEMENT);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(m_results, std::vector<VideoResult>{VideoResult::Finished});
}

// A request while the older request's blocker is up takes it down, so that blocker's kill,
// due at 6 s, cannot end the newer request.
TEST_F(RewardedFlowTest, ANewRequestTakesTheOlderBlockerDown) {
    Start(Document(true, 0));
    provider->rewardedAvailable = false;
    int first = 0;
    m_ads->ShowRewardAdAd("lossContinue", [&](VideoResult) { ++first; });
    Engine::Ref<ZBAds::RewardAdBlocker> older(m_ads->RewardVideos()->Blocker());
    // Without this check the null test further down would also pass if no blocker had ever come
    // up.
    ASSERT_NE(older.Get(), nullptr);
    Seconds(2.0);
    provider->rewardedAvailable = true;
    // The reward comes 6 s after a show made at 2 s, so at 8 s, beyond the old blocker's kill at 6
    // s. Running 7 s more reaches 9 s and covers both moments.
    provider->rewardedScript = Plays(0.5f, 6.0f, Rewarded);
    Request("doubleCoins");
    EXPECT_EQ(older.Get(), nullptr);
    Seconds(7.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(m_results, std::vector<VideoResult>{VideoResult::Finished});
    EXPECT_EQ(timeline.Count("AdFailedShow"), 0);
}

// Not paced and regardless of the switch: the provider's answer, else the promotion's.
TEST_F(RewardedFlowTest, CanShowAsksTheProviderThenThePromotion) {
    Start(Document(false, 0));
    // Ads are switched off for the rest of the test, so the two true answers below are given
    // despite the switch.
    m_ads->SetAdsEnabled(false);
    EXPECT_TRUE(m_ads->CanShowRewardAd("lossContinue"));
    provider->rewardedAvailable = false;
    EXPECT_FALSE(m_ads->CanShowRewardAd("lossContinue"));
    xPromo.rewardAvailable = true;
    EXPECT_TRUE(m_ads->CanShowRewardAd("lossContinue"));
}

}  // namespace
}  // namespace AdsTest
