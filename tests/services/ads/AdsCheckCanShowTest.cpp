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

// Base instant for the whole table, in milliseconds. Every case writes its times as T or T plus an
// offset, so the distances can be read straight from the rows: T + 30001 is one millisecond past a
// 30000 ms cooldown. The value is far beyond 32 bits, so whatever stores it has to be 64 bits
// wide.
constexpr std::int64_t T = 1'700'000'000'000;

// Picks the event the test sends for an earlier ad. The switch in the test body has one case per
// value and no default, so a value added here needs a case there, or its entries would be replayed
// without sending anything.
enum class Shown { Reward, Interstitial, CrossPromotion };

// One ad shown before the question is asked; a case holds a list of these as its history.
struct ShownAt {
    Shown kind;
    // Sent along with the event. For a rewarded ad it need not be a listed location: the two
    // reward cases use lossContinue, which no document names, and the cooldown still applies to
    // driving_win.
    const char* location;
    // Goes onto the fake clock just before the event is sent, as the send calls take a location
    // and no time. Throughout the table it is T, with nowMs somewhat later.
    std::int64_t atMs;
};

// One row of the table: the settings, the state of the device and the consent, the ads already
// shown, the question and the expected answers. The rows use designated initializers, which C++
// accepts only in the order of declaration, so moving a field here means moving it in every row.
struct PacingCase {
    // Becomes the last part of the test's name and the text printed for the parameter. Googletest
    // wants it unique within the suite and made of letters, digits and underscores, so a row named
    // with a space or a dash would not register.
    const char* name;
    const char* document;  // nullptr: no settings document at all
    // Chooses between the two start delays: with PACED, 1 means the 90 s of a first boot and 2 the
    // 30 s of a later one. So 30.1 s is enough with 2 boots, while 89.9 s is too little with 1.
    std::int32_t boots;
    // Kept apart from gaveConsent because no answer yet is not a refusal. With PACED, unanswered
    // gives a global cooldown of 60000, answered with consent also 60000, and answered without
    // consent 60000 x 1.5 = 90000.
    bool answeredGDPR;
    bool gaveConsent;
    // In seconds, while the delays in the documents are in milliseconds: 89.9 here stands against
    // 90000 there. Rows that are about something else use 100, which is past both delays, so that
    // a refusal in them cannot come from the start delay.
    float secondsSinceLaunch;
    // Replayed from first to last before the question. An empty list means that no ad has been
    // shown, so no cooldown is running, and a refusal must come from the delays or the settings.
    std::vector<ShownAt> before;
    // The clock at the moment of the question. The elapsed time is this minus atMs of the earlier
    // ad: T + 60001 after an ad at T is 60001 ms, enough for a cooldown of 60000 but not for one
    // of 90000.
    std::int64_t nowMs;
    // The location asked about, compared with the listed ones exactly: Level_Complete is refused
    // although level_complete is listed and may show.
    const char* location;
    // The expected answer to the question as a whole. It does not say which rule refused, so each
    // row has to be set up with the other rules satisfied for a refusal to mean what its name
    // says.
    bool allowed;
    std::int64_t globalCoolDown;  // -1: not checked
};

// Googletest finds this through the namespace of PacingCase, so it must stay beside the struct.
// Without it a failing row would be printed as raw bytes, not by name.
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

// Has no start delays, and both locations have a cooldown of 0. If B is refused 1000 ms after an
// ad at A, only the global cooldown of 60000 can be the reason.
constexpr const char* GLOBAL_ONLY = R"({
    "adSettings": {
        "interstitialGlobalCoolDown": 60000,
        "interstitialLocationSettings": [
            {"location": "A", "canShow": true, "cooldown": 0},
            {"location": "B", "canShow": true, "cooldown": 0}
        ]
    }
})";

// Runs the checker against a scripted world: the clock, the time since launch, the boots, the
// consent and the settings all come from the row or from the members below, and none from the
// device.
class PacingTest : public ::testing::TestWithParam<PacingCase> {
protected:
    // The order matters: state left by earlier tests is cleared first and the row's inputs are
    // installed last, since a reset after SetInputs could take them away again. All this is done
    // before the test body makes its checker.
    void SetUp() override {
        AdEvents::Reset();
        AdsCheckCanShow::Reset();
        // Refers to the parameter that googletest keeps for the whole test, not to a copy on this
        // stack frame. The lambdas that capture it can therefore still be called after SetUp has
        // returned.
        const PacingCase& c = GetParam();
        // A row without a document leaves this null, so the settings input returns a null pointer.
        // That differs from NoAdSettings and NoLocationList, where a document exists but lacks a
        // part; all three are expected to refuse and to report a global cooldown of 0.
        m_document = c.document ? Document(c.document) : nullptr;
        AdsCheckCanShow::Inputs inputs;
        // Reads the member at each call, so the test moves time simply by assigning m_now, with no
        // waiting.
        inputs.epochMillis = [this] { return m_now; };
        inputs.realtimeSinceStartup = [this] { return m_sinceLaunch; };
        inputs.numberOfBoots = [&c] { return c.boots; };
        inputs.hasAnsweredGDPR = [&c] { return c.answeredGDPR; };
        inputs.hasGivenConsent = [&c] { return c.gaveConsent; };
        inputs.settings = [this] { return m_document; };
        // Hands the functions over to state shared by all checkers, which is why AdsCheckCanShow
        // needs no constructor arguments in the test.
        AdsCheckCanShow::SetInputs(std::move(inputs));
    }
    // The installed inputs hold the address of this fixture, and googletest makes a new fixture
    // for each row. They have to be dropped here, or a later call would read a destroyed object.
    void TearDown() override {
        AdsCheckCanShow::Reset();
        AdEvents::Reset();
    }

    // Owned by the fixture for the length of the test; the settings input gives out shared
    // pointers to this same document.
    std::shared_ptr<ZBGameSettings::GameSettings> m_document;
    // The fake clock. The test body sets it to the time of each earlier ad in turn and then to the
    // time of the question.
    std::int64_t m_now = T;
    // Stays 0 while the earlier ads are replayed and gets the row's value just before the
    // question, so the start delay is judged by the final value alone.
    float m_sinceLaunch = 0.0f;
};

// Replays the row's history, moves the clock to the question and compares the answers. The
// expected values rest on elapsed time, so the clock must be right at two moments: when an event
// is sent and when the question is asked.
TEST_P(PacingTest, DecidesFromTheSettingsAndTheShownTimes) {
    const PacingCase& c = GetParam();
    // Made before the events go out, so that it is there when they are sent; one created after the
    // loop would have missed them. SetUp has already installed the inputs it reads.
    AdsCheckCanShow checker;
    for (const ShownAt& shown : c.before) {
        // Must come before the send. In the opposite order the ad would be stamped with the
        // previous time on the clock, and the elapsed time in the row would no longer be the one
        // tested.
        m_now = shown.atMs;
        switch (shown.kind) {
            case Shown::Reward:
                AdEvents::SendRewardAdShownEvent(shown.location);
                break;
            case Shown::Interstitial:
                AdEvents::SendInterstitialAdShownEvent(shown.location);
                break;
            // A cross promotion is expected to use up the same cooldown as an interstitial: in
            // PromotionCountsAsInterstitial one at A refuses A a millisecond later, where OPEN
            // gives A 100000 ms.
            case Shown::CrossPromotion:
                AdEvents::SendCrossPromotionAdShownEvent(shown.location);
                break;
        }
    }
    // Only now does time move on to the question; any earlier, the loop would overwrite it.
    m_now = c.nowMs;
    m_sinceLaunch = c.secondsSinceLaunch;
    // Every rule has to agree for true, and a cooldown that is exactly used up still refuses:
    // 30000 ms after a rewarded ad gives false, 30001 gives true.
    EXPECT_EQ(checker.CanShowInterstitialAtLocation(c.location), c.allowed);
    // 0 is a result worth checking, as when there is no document, so the mark for "not checked"
    // has to be negative.
    if (c.globalCoolDown >= 0) {
        EXPECT_EQ(checker.GetInterstitialGlobalCoolDown(), c.globalCoolDown);
    }
}

// Most limits are tested from both sides, and such pairs should be changed together.
// FirstOfTwoEntriesBinds shows how a row isolates its rule: level_complete is listed twice, with
// 120000 and with 0. At T + 100000 the global 60000 has passed and the second entry would allow
// the ad, so the refusal can only come from the first; at T + 120001 the same question is allowed.
// OwnCooldownSparesOthers and OwnCooldownBindsItself ask at the same instant and differ only in
// the location.
INSTANTIATE_TEST_SUITE_P(Rules, PacingTest,
                         ::testing::Values(
                             // Start delays: 90 s on the first boot, 30 s later; strict.
                             PacingCase{.name = "FirstBootBefore90s",
                                        .document = PACED,
                                        .boots = 1,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 89.9f,
                                        .before = {},
                                        .nowMs = T,
                                        .location = "driving_win",
                                        .allowed = false,
                                        .globalCoolDown = -1},
                             PacingCase{.name = "FirstBootAfter90s",
                                        .document = PACED,
                                        .boots = 1,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 90.1f,
                                        .before = {},
                                        .nowMs = T,
                                        .location = "driving_win",
                                        .allowed = true,
                                        .globalCoolDown = -1},
                             PacingCase{.name = "LaterBootAfter30s",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 30.1f,
                                        .before = {},
                                        .nowMs = T,
                                        .location = "driving_win",
                                        .allowed = true,
                                        .globalCoolDown = -1},
                             PacingCase{.name = "LaterBootBefore30s",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 29.9f,
                                        .before = {},
                                        .nowMs = T,
                                        .location = "driving_win",
                                        .allowed = false,
                                        .globalCoolDown = -1},
                             PacingCase{.name = "DelaysZeroAtLaunchInstant",
                                        .document = OPEN,
                                        .boots = 1,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 0.0f,
                                        .before = {},
                                        .nowMs = T,
                                        .location = "A",
                                        .allowed = false,
                                        .globalCoolDown = -1},
                             PacingCase{.name = "DelaysZeroJustAfterLaunch",
                                        .document = OPEN,
                                        .boots = 1,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 0.001f,
                                        .before = {},
                                        .nowMs = T,
                                        .location = "A",
                                        .allowed = true,
                                        .globalCoolDown = -1},
                             // The rewarded cooldown: equal is refused.
                             PacingCase{.name = "RewardCooldownReached",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::Reward, "lossContinue", T}},
                                        .nowMs = T + 30000,
                                        .location = "driving_win",
                                        .allowed = false,
                                        .globalCoolDown = -1},
                             PacingCase{.name = "RewardCooldownPassed",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::Reward, "lossContinue", T}},
                                        .nowMs = T + 30001,
                                        .location = "driving_win",
                                        .allowed = true,
                                        .globalCoolDown = -1},
                             // The global cooldown and consent's multiplier.
                             PacingCase{.name = "GlobalBeforeConsentAnswer",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::Interstitial, "level_complete", T}},
                                        .nowMs = T + 60001,
                                        .location = "driving_win",
                                        .allowed = true,
                                        .globalCoolDown = 60000},
                             PacingCase{.name = "GlobalAfterConsentGiven",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = true,
                                        .gaveConsent = true,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::Interstitial, "level_complete", T}},
                                        .nowMs = T + 60001,
                                        .location = "driving_win",
                                        .allowed = true,
                                        .globalCoolDown = 60000},
                             PacingCase{.name = "GlobalAfterConsentRefused",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = true,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::Interstitial, "level_complete", T}},
                                        .nowMs = T + 60001,
                                        .location = "driving_win",
                                        .allowed = false,
                                        .globalCoolDown = 90000},
                             PacingCase{.name = "GlobalAfterConsentRefusedPassed",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = true,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::Interstitial, "level_complete", T}},
                                        .nowMs = T + 90001,
                                        .location = "driving_win",
                                        .allowed = true,
                                        .globalCoolDown = 90000},
                             PacingCase{.name = "GlobalBindsEveryLocation",
                                        .document = GLOBAL_ONLY,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::Interstitial, "A", T}},
                                        .nowMs = T + 1000,
                                        .location = "B",
                                        .allowed = false,
                                        .globalCoolDown = 60000},
                             // Locations.
                             PacingCase{.name = "LetterCaseDoesNotMatch",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {},
                                        .nowMs = T,
                                        .location = "Level_Complete",
                                        .allowed = false,
                                        .globalCoolDown = -1},
                             PacingCase{.name = "UnlistedLocation",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {},
                                        .nowMs = T,
                                        .location = "pause",
                                        .allowed = false,
                                        .globalCoolDown = -1},
                             PacingCase{.name = "FirstOfTwoEntriesBinds",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::Interstitial, "level_complete", T}},
                                        .nowMs = T + 100000,
                                        .location = "level_complete",
                                        .allowed = false,
                                        .globalCoolDown = -1},
                             PacingCase{.name = "FirstEntryCooldownPassed",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::Interstitial, "level_complete", T}},
                                        .nowMs = T + 120001,
                                        .location = "level_complete",
                                        .allowed = true,
                                        .globalCoolDown = -1},
                             PacingCase{.name = "OwnCooldownSparesOthers",
                                        .document = OPEN,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::Interstitial, "A", T}},
                                        .nowMs = T + 1,
                                        .location = "B",
                                        .allowed = true,
                                        .globalCoolDown = 0},
                             PacingCase{.name = "OwnCooldownBindsItself",
                                        .document = OPEN,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::Interstitial, "A", T}},
                                        .nowMs = T + 1,
                                        .location = "A",
                                        .allowed = false,
                                        .globalCoolDown = 0},
                             PacingCase{.name = "CanShowFalse",
                                        .document = PACED,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {},
                                        .nowMs = T,
                                        .location = "shop",
                                        .allowed = false,
                                        .globalCoolDown = -1},
                             PacingCase{.name = "PromotionCountsAsInterstitial",
                                        .document = OPEN,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::CrossPromotion, "A", T}},
                                        .nowMs = T + 1,
                                        .location = "A",
                                        .allowed = false,
                                        .globalCoolDown = -1},
                             PacingCase{.name = "NoLocationRefreshesNothing",
                                        .document = GLOBAL_ONLY,
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {{Shown::Interstitial, "", T},
                                                   {Shown::CrossPromotion, "", T}},
                                        .nowMs = T + 1,
                                        .location = "A",
                                        .allowed = true,
                                        .globalCoolDown = -1},
                             // Missing settings.
                             PacingCase{.name = "NoAdSettings",
                                        .document = R"({"gdpr": {}})",
                                        .boots = 2,
                                        .answeredGDPR = true,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {},
                                        .nowMs = T,
                                        .location = "A",
                                        .allowed = false,
                                        .globalCoolDown = 0},
                             PacingCase{.name = "NoLocationList",
                                        .document = R"({"adSettings": {}})",
                                        .boots = 2,
                                        .answeredGDPR = false,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {},
                                        .nowMs = T,
                                        .location = "A",
                                        .allowed = false,
                                        .globalCoolDown = 0},
                             PacingCase{.name = "NoDocument",
                                        .document = nullptr,
                                        .boots = 2,
                                        .answeredGDPR = true,
                                        .gaveConsent = false,
                                        .secondsSinceLaunch = 100.0f,
                                        .before = {},
                                        .nowMs = T,
                                        .location = "A",
                                        .allowed = false,
                                        .globalCoolDown = 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace AdsTest
