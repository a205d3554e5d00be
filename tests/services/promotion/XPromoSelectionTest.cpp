/*
 * Drives the promotion manager through three stages: choosing a campaign, fetching its stage
 * files, and deciding whether the chosen ad may be shown against a provider's bid. Make sets up
 * the manager, and Answer hands it campaigns and creatives, upon which it chooses an ad per type,
 * asks the cache for files and gets a displayer once they are there. The fixture holds the state
 * that steers this: the queue of draws, the cache double, the settings and the clock. Whatever
 * should influence the choice has to be set before Answer. Tables of parameters cover the numeric
 * limits and the faulty stages, while single tests cover sequences of cache completions.
 */
#include "XPromoTestSupport.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace XPromoTest;

// ---- selection with a scripted draw

struct SelectCase {
    const char* name;
    std::vector<CampaignSpec> ordered;
    std::vector<CampaignSpec> weighted;
    double draw;
    std::string expected;
};

// GoogleTest finds this overload by argument type and uses it in failure messages; the draw is
// printed because several cases share a name.
void PrintTo(const SelectCase& c, std::ostream* os) {
    *os << c.name << " r=" << c.draw;
}

// The values are campaign id, creative id, campaign type, rotation index, probability and bid. BID
// below adds a seventh, the minimum LTV.
const CampaignSpec A{"A", "ca", "ml", 0, 0.0f, 2.0f};
const CampaignSpec B{"B", "cb", "testing", 0, 0.3f, 3.0f};
const CampaignSpec C{"C", "cc", "testing", 0, 0.5f, 1.0f};
// Testing weights over 1 with an ordered ad present.
const CampaignSpec D{"D", "cb", "testing", 0, 0.9f, 3.0f};
const CampaignSpec E{"E", "cc", "boost", 0, 0.6f, 2.0f};
const CampaignSpec F{"F", "ca", "ml", 0, 0.0f, 1.0f};

class XPromoSelectTest : public XPromoFixture, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(XPromoSelectTest, ChosenInterstitial) {
    const auto& c = GetParam();
    Make();
    // Answer already makes the choice and uses up the draw, so the draw has to be queued first.
    draws = {c.draw};
    // All three creatives are supplied in every case, with no stages, so the outcome depends on
    // the campaigns and the draw and not on any file.
    Answer(Struct(c.ordered, c.weighted),
           {Creative("ca", "int", {}), Creative("cb", "int", {}), Creative("cc", "int", {})});
    EXPECT_EQ(SelectedCampaign(AdType::INTERSTITIAL), c.expected);
}

// With A present the draw is not scaled: 0.29 falls within B's 0.3, while 0.301 goes to A and not
// to C, whose bid of 1 is below A's 2. Without an ordered ad the draw is scaled by 0.3 + 0.5 =
// 0.8, so 0.37 becomes 0.296 (B) and 0.376 becomes 0.3008 (C). D and E add up to 1.5, so the draw
// is scaled although F is present: 0.5 becomes 0.75, within D's 0.9, and 0.7 becomes 1.05, which
// reaches E.
INSTANTIATE_TEST_SUITE_P(
    Draws, XPromoSelectTest,
    ::testing::Values(
        SelectCase{"OrderedPresent", {A}, {B, C}, 0.0, "B"},
        SelectCase{"OrderedPresent", {A}, {B, C}, 0.29, "B"},
        SelectCase{"OrderedPresent", {A}, {B, C}, 0.301, "A"},
        SelectCase{"OrderedPresent", {A}, {B, C}, 0.99, "A"},
        SelectCase{"NoOrderedScalesToTheSum", {}, {B, C}, 0.0, "B"},
        SelectCase{"NoOrderedScalesToTheSum", {}, {B, C}, 0.37, "B"},
        SelectCase{"NoOrderedScalesToTheSum", {}, {B, C}, 0.376, "C"},
        SelectCase{"NoOrderedScalesToTheSum", {}, {B, C}, 0.999, "C"},
        SelectCase{"SumOverOneScales", {F}, {D, E}, 0.5, "D"},
        SelectCase{"SumOverOneScales", {F}, {D, E}, 0.7, "E"},
        SelectCase{"SumOverOneScales", {F}, {D, E}, 0.999, "E"},
        SelectCase{"DisabledIsPassedOver", {{"X", "ca", "off", 0, 0.9f, 9.0f}}, {C}, 0.0, "C"}));

TEST_F(XPromoFixture, AllRestingAndNoOrderedAdChoosesNothing) {
    XSettings().testingAdsResetTime = 3600;
    Make();
    manager->UpdateAdSettings();
    manager->InitializeXPromoAds(Struct({}, {B, C}),
                                 {Creative("cb", "int", {}), Creative("cc", "int", {})});
    // Each testing ad is stamped 10 before now, well inside the reset time of 3600, so both are
    // still resting when the Answer below makes its choice.
    for (const auto& ad : manager->Ads(AdType::INTERSTITIAL))
        ad->SetCampaignIndexTimestamp(0, now - 10);
    Answer(Struct({}, {B, C}), {Creative("cb", "int", {}), Creative("cc", "int", {})});
    EXPECT_EQ(SelectedCampaign(AdType::INTERSTITIAL), "none");
    // Resting ads add nothing to the sum; B and C would otherwise bring it to 0.8.
    EXPECT_DOUBLE_EQ(manager->GetTestingAdsProbabilitiesSum(AdType::INTERSTITIAL), 0.0);
}

// Ordering by bid has to be stable: with equal bids the first campaign in the answer wins, and the
// rest keep their places behind it.
TEST_F(XPromoFixture, EqualBidsKeepTheAnswersOrder) {
    Make();
    Answer(Struct({{"first", "ca", "ml", 0, 0, 1.0f},
                   {"second", "cb", "ml", 0, 0, 1.0f},
                   {"third", "cc", "ml", 0, 0, 1.0f}},
                  {}),
           {Creative("ca", "int", {}), Creative("cb", "int", {}), Creative("cc", "int", {})});
    EXPECT_EQ(SelectedCampaign(AdType::INTERSTITIAL), "first");
    std::vector<std::string> order;
    for (const auto& ad : manager->Ads(AdType::INTERSTITIAL))
        order.push_back(ad->campaignID());
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

// ---- caching and the driver

TEST_F(XPromoFixture, DriverComesAtTheCompletionThatFindsBothFilesCached) {
    // With instant off, a request stays pending until Complete is called, which lets the test look
    // at the state between two downloads.
    cache.instant = false;
    Make();
    Answer(Struct({A}, {}), {Creative("ca", "int", {{"a/1.png"}, {"a/2.mp4", "mp4"}})});
    EXPECT_EQ(cache.AskedUrls(), (std::vector<std::string>{"a/1.png", "a/2.mp4"}));
    cache.Complete("a/1.png", true);
    // One of two files is not enough: there is no displayer and the ad is not available until the
    // last one arrives.
    EXPECT_EQ(manager->Displayer(AdType::INTERSTITIAL), nullptr);
    EXPECT_FALSE(manager->IsInterstitialAdAvailable());
    cache.Complete("a/2.mp4", true);
    ASSERT_NE(manager->Displayer(AdType::INTERSTITIAL), nullptr);
    EXPECT_EQ(manager->Displayer(AdType::INTERSTITIAL)->stateList().size(), 2u);
    EXPECT_TRUE(manager->IsInterstitialAdAvailable());
}

// Both creatives are named "same" but have different ids and files. Finishing r.png first shows
// that a completion reaches only its own ad; matching by name could give the interstitial a
// displayer while a.png is still pending.
TEST_F(XPromoFixture, AdsSharingACreativeNameAreToldApartByDocumentId) {
    cache.instant = false;
    Make();
    Answer(Struct({A, {"R", "cr", "ml", 0, 0, 1.0f}}, {}),
           {Creative("ca", "int", {{"a.png"}}, "same"), Creative("cr", "rv", {{"r.png"}}, "same")});
    cache.Complete("r.png", true);
    EXPECT_NE(manager->Displayer(AdType::REWARD), nullptr);
    EXPECT_EQ(manager->Displayer(AdType::INTERSTITIAL), nullptr);
    cache.Complete("a.png", true);
    EXPECT_NE(manager->Displayer(AdType::INTERSTITIAL), nullptr);
}

TEST_F(XPromoFixture, AdWaitsForAFileAnotherAdIsBringing) {
    cache.instant = false;
    Make();
    Answer(Struct({A, {"R", "cr", "ml", 0, 0, 1.0f}}, {}),
           {Creative("ca", "int", {{"shared.png"}}), Creative("cr", "rv", {{"shared.png"}})});
    // The second ad finds the file already on its way and makes no request of its own, yet it is
    // selected and waits. The single completion below then serves both ads.
    EXPECT_EQ(cache.AskedUrls(), (std::vector<std::string>{"shared.png"}));
    EXPECT_EQ(manager->GetSelectedAd(AdType::REWARD)->campaignID(), "R");
    cache.Complete("shared.png", true);
    EXPECT_NE(manager->Displayer(AdType::INTERSTITIAL), nullptr);
    EXPECT_NE(manager->Displayer(AdType::REWARD), nullptr);
}

TEST_F(XPromoFixture, AdWaitingForAFailedDownloadAsksForItItself) {
    cache.instant = false;
    Make();
    Answer(Struct({A, {"R", "cr", "ml", 0, 0, 1.0f}}, {}),
           {Creative("ca", "int", {{"shared.png"}}), Creative("cr", "rv", {{"shared.png"}})});
    // The failure drops the ad that made the request. The waiting ad survives and sends its own
    // request, recognisable by the resource id "cr", so a second completion can still make it
    // ready.
    cache.Complete("shared.png", false);
    EXPECT_EQ(SelectedCampaign(AdType::INTERSTITIAL), "none");
    EXPECT_EQ(SelectedCampaign(AdType::REWARD), "R");
    ASSERT_EQ(cache.pending.size(), 1u);
    EXPECT_EQ(cache.pending[0].resourceId, "cr");
    cache.Complete("shared.png", true);
    EXPECT_NE(manager->Displayer(AdType::REWARD), nullptr);
}

TEST_F(XPromoFixture, LoadFailureDropsTheAdAdvancesItsRotationAndChoosesAgain) {
    cache.failing = {"bad.png"};
    Make();
    draws = {0.0};
    // T has two entries, index 0 and 1, so its rotation has somewhere to go. The draw of 0 picks
    // T, bad.png fails while Answer is still running, the saved index moves from 0 to 1, and F is
    // chosen in the same pass.
    Answer(Struct({F}, {{"T", "cb", "testing", 0, 0.5f, 5.0f}, {"T", "cb", "testing", 1, 0.5f}}),
           {Creative("ca", "int", {{"good.png"}}), Creative("cb", "int", {{"bad.png"}})});
    EXPECT_EQ(SavedIndex("T"), 1);
    EXPECT_EQ(SelectedCampaign(AdType::INTERSTITIAL), "F");
    EXPECT_EQ(manager->Ads(AdType::INTERSTITIAL).size(), 1u);
    EXPECT_TRUE(manager->IsInterstitialAdAvailable());
}

struct StageFaultCase {
    const char* name;
    std::string url;
    std::string assetType;
    bool asked;  // the file was asked of the cache
};

void PrintTo(const StageFaultCase& c, std::ostream* os) {
    *os << c.name;
}

class XPromoStageFaultTest : public XPromoFixture,
                             public ::testing::WithParamInterface<StageFaultCase> {};

// The ad with the stage is chosen first and dropped; the plain ad behind it is chosen.
TEST_P(XPromoStageFaultTest, AdIsDroppedOnceAndAnotherChosen) {
    const auto& c = GetParam();
    Make();
    // X bids 9 against F's 1, so it is chosen first. Its first stage is sound and only the second
    // is at fault, which shows that one bad stage is enough to drop the whole ad.
    Answer(Struct({{"X", "cx", "ml", 0, 0, 9.0f}, F}, {}),
           {Creative("cx", "int", {{"ok.png"}, {c.url, c.assetType}}),
            Creative("ca", "int", {{"plain.png"}})});
    EXPECT_EQ(SelectedCampaign(AdType::INTERSTITIAL), "F");
    ASSERT_EQ(manager->Ads(AdType::INTERSTITIAL).size(), 1u);
    // Kept in one variable so that begin and end below belong to the same container.
    const auto asked = cache.AskedUrls();
    // A count of exactly 1 also rules out a second request for the file after the ad was dropped.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), c.url), c.asked ? 1 : 0);
    EXPECT_TRUE(manager->IsInterstitialAdAvailable());
}

// The two unsupported asset types are refused only after the cache was asked for the file. The
// other paths are refused beforehand and never reach the cache. "%2E%2e" is ".." in percent
// encoding with mixed case, and "x\\y.png" holds a single backslash.
INSTANTIATE_TEST_SUITE_P(
    Stages, XPromoStageFaultTest,
    ::testing::Values(StageFaultCase{"Gif", "x/anim.gif", "gif", true},
                      StageFaultCase{"UnknownAssetType", "x/doc.pdf", "pdf", true},
                      StageFaultCase{"Scheme", "https://elsewhere.example/x.png", "png", false},
                      StageFaultCase{"DotDot", "x/../../secret.png", "png", false},
                      StageFaultCase{"EncodedDotDot", "x/%2E%2e/secret.png", "png", false},
                      StageFaultCase{"Absolute", "/etc/x.png", "png", false},
                      StageFaultCase{"Backslash", "x\\y.png", "png", false},
                      StageFaultCase{"ControlCharacter", "x/\ny.png", "png", false},
                      StageFaultCase{"Empty", "", "png", false}));

TEST_F(XPromoFixture, StageFileOverSixteenMebibytesDropsTheAd) {
    TestSupport::TempDir dir{"xpromo-big"};
    const auto big = dir.Path() / "big.png";
    const auto small = dir.Path() / "small.png";
    // resize_file needs an existing file. The temporary stream closes at the end of the statement,
    // so the byte is written before the size changes.
    std::ofstream(big).put('x');
    std::ofstream(small).put('x');
    // The limit is inclusive: a file of exactly MAX_STAGE_FILE_BYTES is accepted, and one byte
    // more drops the ad and deletes the cached file.
    std::filesystem::resize_file(big, Manager::MAX_STAGE_FILE_BYTES + 1);
    std::filesystem::resize_file(small, Manager::MAX_STAGE_FILE_BYTES);
    cache.cached = {{"big.png", big.string()}, {"small.png", small.string()}};
    Make();
    Answer(Struct({{"X", "cx", "ml", 0, 0, 9.0f}, F}, {}),
           {Creative("cx", "int", {{"big.png"}}), Creative("ca", "int", {{"small.png"}})});
    EXPECT_EQ(SelectedCampaign(AdType::INTERSTITIAL), "F");
    EXPECT_EQ(cache.deleted, (std::vector<std::string>{"big.png"}));
    EXPECT_TRUE(manager->IsInterstitialAdAvailable());
}

TEST_F(XPromoFixture, UnsupportedDeviceKeepsTheChoiceButIsNeverReady) {
    Make();
    Answer(Struct({A}, {}), {Creative("ca", "int", {{"a.png"}})});
    ASSERT_TRUE(manager->IsInterstitialAdAvailable());
    // The required memory is now one unit above what the device has. UpdateAdSettings makes the
    // manager take this in; the choice stays and only availability changes.
    XSettings().systemMemorySize = memory + 1;
    manager->UpdateAdSettings();
    EXPECT_EQ(SelectedCampaign(AdType::INTERSTITIAL), "A");
    EXPECT_FALSE(manager->IsInterstitialAdAvailable());
}

// ---- the bid race

struct RaceCase {
    const char* name;
    std::vector<CampaignSpec> ordered;
    std::vector<CampaignSpec> weighted;
    // nullopt means no provider takes part, while an empty ProviderBid is a provider without a bid
    // and counts as zero.
    std::optional<Manager::ProviderBid> provider;
    std::deque<double> raceDraws;  // after the selection's draw of 0
    float lifetimeLtv;
    bool expected;
};

void PrintTo(const RaceCase& c, std::ostream* os) {
    *os << c.name;
}

class XPromoRaceTest : public XPromoFixture, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(XPromoRaceTest, CanDisplayInterstitial) {
    const auto& c = GetParam();
    Make();
    Answer(Struct(c.ordered, c.weighted, c.lifetimeLtv), {Creative("ca", "int", {{"a.png"}})});
    ASSERT_NE(manager->GetSelectedAd(AdType::INTERSTITIAL), nullptr);
    // Replaced only after Answer, because the selection would otherwise use up the value meant for
    // the race.
    draws = c.raceDraws;
    EXPECT_EQ(manager->CanDisplayInterstitialAd(c.provider), c.expected);
}

// The bid of 0.015 ties with the provider in the first case. The last value, 0.5, is the least
// lifetime LTV: 0.5 passes and 0.49 fails, even against a provider bid of only 0.001.
const CampaignSpec BID{"A", "ca", "ml", 0, 0.0f, 0.015f, 0.5f};
// With no ordered ad behind it, this campaign needs a fresh draw within its sum of 0.4 at show
// time: 0.41 is refused although its bid of 1 beats the provider's 0.1.
const CampaignSpec TESTING_ONLY{"T", "ca", "testing", 0, 0.4f, 1.0f};

INSTANTIATE_TEST_SUITE_P(
    Race, XPromoRaceTest,
    ::testing::Values(
        RaceCase{"EqualBidPasses", {BID}, {}, Manager::ProviderBid{0.015}, {}, 0.5f, true},
        RaceCase{"LowerBidFails",
                 {{"A", "ca", "ml", 0, 0, 0.0149f, 0.5f}},
                 {},
                 Manager::ProviderBid{0.015},
                 {},
                 0.5f,
                 false},
        RaceCase{"ValueBelowMinLtvFails", {BID}, {}, Manager::ProviderBid{0.001}, {}, 0.49f, false},
        RaceCase{"NoPendingImpressionBidsZero", {BID}, {}, Manager::ProviderBid{}, {}, 0.5f, true},
        RaceCase{"NoProviderPassesWithoutTheValueTest", {BID}, {}, std::nullopt, {}, 0.0f, true},
        RaceCase{"TestingOnlyFreshDrawAboveTheSumRefuses",
                 {},
                 {TESTING_ONLY},
                 Manager::ProviderBid{0.1},
                 {0.41},
                 0.0f,
                 false},
        RaceCase{"TestingOnlyFreshDrawAtTheSumPasses",
                 {},
                 {TESTING_ONLY},
                 Manager::ProviderBid{0.1},
                 {0.4},
                 0.0f,
                 true}));

TEST_F(XPromoFixture, NoFillFollowsTheSettingsAndNeverForBanners) {
    Make();
    EXPECT_FALSE(manager->IsInterstitialNoFillAllowed());
    // The flags take effect without UpdateAdSettings, as they are read when the question is asked.
    XSettings().interstitialNoFillAllowed = true;
    XSettings().rewardNoFillAllowed = true;
    EXPECT_TRUE(manager->IsInterstitialNoFillAllowed());
    EXPECT_TRUE(manager->IsRewardNoFillAllowed());
    EXPECT_FALSE(manager->IsNoFillAllowed(AdType::BANNER));
    EXPECT_FALSE(manager->IsNoFillAllowed(AdType::BIG_BANNER));
    // With the whole settings block gone the answer falls back to false, although the flag was on
    // before.
    settings.document->xPromoSettings.reset();
    EXPECT_FALSE(manager->IsRewardNoFillAllowed());
}

}  // namespace
