// Interstitial pacing over the remote settings: start delays, the rewarded and global
// cooldowns, consent's multiplier and the per-location rules, from the shown events.

#include "core/Events/AdEvents.h"
#include "services/ads/AdsCheckCanShow.h"
#include "tests/services/ads/ScriptedAdsProvider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace AdsTest {
namespace {

using ZBAds::AdEvents;
using ZBAds::AdsCheckCanShow;

constexpr std::int64_t T = 1'700'000'000'000;

enum class Shown { Reward, Interstitial, CrossPromotion };

struct ShownAt {
    Shown kind;
    const char* location;
    std::int64_t atMs;
};

struct PacingCase {
    const char* name;
    const char* document;  // nullptr: no settings document at all
    std::int32_t boots;
    bool answeredGDPR;
    bool gaveConsent;
    float secondsSinceLaunch;
    std::vector<ShownAt> before;
    std::int64_t nowMs;
    const char* location;
    bool allowed;
    std::int64_t globalCoolDown;  // -1: not checked
};

void PrintTo(const PacingCase& c, std::ostream* os) {
    *os << c.name;
}

// Delays 30 s / 90 s first boot, a 30 s rewarded cooldown, a 60 s global one (x1.5 without
// consent), and three locations.
constexpr const char* PACED = R"({
    "adSettings": {
        "interstitialStartDelay": 30000,
        "firstTimeInterstitialStartDelay": 90000,
        "rewardAdInterstitialCooldown": 30000,
        "interstitialGlobalCoolDown": 60000,
        "interstitialLocationSettings": [
            {"location": "level_complete", "canShow": true, "cooldown": 120000},
            {"location": "driving_win", "canShow": true, "cooldown": 0},
            {"location": "level_complete", "canShow": true, "cooldown": 0},
            {"location": "shop", "canShow": false, "cooldown": 0},
            null
        ]
    },
    "gdpr": {"interstitialGlobalCoolDownNoConsentMultiplier": 1.5}
})";

// Nothing but the locations: every delay and cooldown 0.
constexpr const char* OPEN = R"({
    "adSettings": {
        "interstitialLocationSettings": [
            {"location": "A", "canShow": true, "cooldown": 100000},
            {"location": "B", "canShow": true, "cooldown": 100000}
        ]
    }
})";

constexpr const char* GLOBAL_ONLY = R"({
    "adSettings": {
        "interstitialGlobalCoolDown": 60000,
        "interstitialLocationSettings": [
            {"location": "A", "canShow": true, "cooldown": 0},
            {"location": "B", "canShow": true, "cooldown": 0}
        ]
    }
})";

class PacingTest : public ::testing::TestWithParam<PacingCase> {
protected:
    void SetUp() override {
        AdEvents::Reset();
        AdsCheckCanShow::Reset();
        const PacingCase& c = GetParam();
        m_document = c.document ? Document(c.document) : nullptr;
        AdsCheckCanShow::Inputs inputs;
        inputs.epochMillis = [this] { return m_now; };
        inputs.realtimeSinceStartup = [this] { return m_sinceLaunch; };
        inputs.numberOfBoots = [&c] { return c.boots; };
        inputs.hasAnsweredGDPR = [&c] { return c.answeredGDPR; };
        inputs.hasGivenConsent = [&c] { return c.gaveConsent; };
        inputs.settings = [this] { return m_document; };
        AdsCheckCanShow::SetInputs(std::move(inputs));
    }
    void TearDown() override {
        AdsCheckCanShow::Reset();
        AdEvents::Reset();
    }

    std::shared_ptr<ZBGameSettings::GameSettings> m_document;
    std::int64_t m_now = T;
    float m_sinceLaunch = 0.0f;
};

TEST_P(PacingTest, DecidesFromTheSettingsAndTheShownTimes) {
    const PacingCase& c = GetParam();
    AdsCheckCanShow checker;
    for (const ShownAt& shown : c.before) {
        m_now = shown.atMs;
        switch (shown.kind) {
            case Shown::Reward:
                AdEvents::SendRewardAdShownEvent(shown.location);
                break;
            case Shown::Interstitial:
                AdEvents::SendInterstitialAdShownEvent(shown.location);
                break;
            case Shown::CrossPromotion:
                AdEvents::SendCrossPromotionAdShownEvent(shown.location);
                break;
        }
    }
    m_now = c.nowMs;
    m_sinceLaunch = c.secondsSinceLaunch;
    EXPECT_EQ(checker.CanShowInterstitialAtLocation(c.location), c.allowed);
    if (c.globalCoolDown >= 0) {
        EXPECT_EQ(checker.GetInterstitialGlobalCoolDown(), c.globalCoolDown);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PacingTest,
    ::testing::Values(
        // Start delays: 90 s on the first boot, 30 s later; strict.
        PacingCase{
            "FirstBootBefore90s", PACED, 1, false, false, 89.9f, {}, T, "driving_win", false, -1},
        PacingCase{
            "FirstBootAfter90s", PACED, 1, false, false, 90.1f, {}, T, "driving_win", true, -1},
        PacingCase{
            "LaterBootAfter30s", PACED, 2, false, false, 30.1f, {}, T, "driving_win", true, -1},
        PacingCase{
            "LaterBootBefore30s", PACED, 2, false, false, 29.9f, {}, T, "driving_win", false, -1},
        PacingCase{"DelaysZeroAtLaunchInstant", OPEN, 1, false, false, 0.0f, {}, T, "A", false, -1},
        PacingCase{
            "DelaysZeroJustAfterLaunch", OPEN, 1, false, false, 0.001f, {}, T, "A", true, -1},
        // The rewarded cooldown: equal is refused.
        PacingCase{"RewardCooldownReached",
                   PACED,
                   2,
                   false,
                   false,
                   100.0f,
                   {{Shown::Reward, "lossContinue", T}},
                   T + 30000,
                   "driving_win",
                   false,
                   -1},
        PacingCase{"RewardCooldownPassed",
                   PACED,
                   2,
                   false,
                   false,
                   100.0f,
                   {{Shown::Reward, "lossContinue", T}},
                   T + 30001,
                   "driving_win",
                   true,
                   -1},
        // The global cooldown and consent's multiplier.
        PacingCase{"GlobalBeforeConsentAnswer",
                   PACED,
                   2,
                   false,
                   false,
                   100.0f,
                   {{Shown::Interstitial, "level_complete", T}},
                   T + 60001,
                   "driving_win",
                   true,
                   60000},
        PacingCase{"GlobalAfterConsentGiven",
                   PACED,
                   2,
                   true,
                   true,
                   100.0f,
                   {{Shown::Interstitial, "level_complete", T}},
                   T + 60001,
                   "driving_win",
                   true,
                   60000},
        PacingCase{"GlobalAfterConsentRefused",
                   PACED,
                   2,
                   true,
                   false,
                   100.0f,
                   {{Shown::Interstitial, "level_complete", T}},
                   T + 60001,
                   "driving_win",
                   false,
                   90000},
        PacingCase{"GlobalAfterConsentRefusedPassed",
                   PACED,
                   2,
                   true,
                   false,
                   100.0f,
                   {{Shown::Interstitial, "level_complete", T}},
                   T + 90001,
                   "driving_win",
                   true,
                   90000},
        PacingCase{"GlobalBindsEveryLocation",
                   GLOBAL_ONLY,
                   2,
                   false,
                   false,
                   100.0f,
                   {{Shown::Interstitial, "A", T}},
                   T + 1000,
                   "B",
                   false,
                   60000},
        // Locations.
        PacingCase{"LetterCaseDoesNotMatch",
                   PACED,
                   2,
                   false,
                   false,
                   100.0f,
                   {},
                   T,
                   "Level_Complete",
                   false,
                   -1},
        PacingCase{"UnlistedLocation", PACED, 2, false, false, 100.0f, {}, T, "pause", false, -1},
        PacingCase{"FirstOfTwoEntriesBinds",
                   PACED,
                   2,
                   false,
                   false,
                   100.0f,
                   {{Shown::Interstitial, "level_complete", T}},
                   T + 100000,
                   "level_complete",
                   false,
                   -1},
        PacingCase{"FirstEntryCooldownPassed",
                   PACED,
                   2,
                   false,
                   false,
                   100.0f,
                   {{Shown::Interstitial, "level_complete", T}},
                   T + 120001,
                   "level_complete",
                   true,
                   -1},
        PacingCase{"OwnCooldownSparesOthers",
                   OPEN,
                   2,
                   false,
                   false,
                   100.0f,
                   {{Shown::Interstitial, "A", T}},
                   T + 1,
                   "B",
                   true,
                   0},
        PacingCase{"OwnCooldownBindsItself",
                   OPEN,
                   2,
                   false,
                   false,
                   100.0f,
                   {{Shown::Interstitial, "A", T}},
                   T + 1,
                   "A",
                   false,
                   0},
        PacingCase{"CanShowFalse", PACED, 2, false, false, 100.0f, {}, T, "shop", false, -1},
        PacingCase{"PromotionCountsAsInterstitial",
                   OPEN,
                   2,
                   false,
                   false,
                   100.0f,
                   {{Shown::CrossPromotion, "A", T}},
                   T + 1,
                   "A",
                   false,
                   -1},
        PacingCase{"NoLocationRefreshesNothing",
                   GLOBAL_ONLY,
                   2,
                   false,
                   false,
                   100.0f,
                   {{Shown::Interstitial, "", T}, {Shown::CrossPromotion, "", T}},
                   T + 1,
                   "A",
                   true,
                   -1},
        // Missing settings.
        PacingCase{"NoAdSettings", R"({"gdpr": {}})", 2, true, false, 100.0f, {}, T, "A", false, 0},
        PacingCase{"NoLocationList",
                   R"({"adSettings": {}})",
                   2,
                   false,
                   false,
                   100.0f,
                   {},
                   T,
                   "A",
                   false,
                   0},
        PacingCase{"NoDocument", nullptr, 2, true, false, 100.0f, {}, T, "A", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace AdsTest
