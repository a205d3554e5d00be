/*
 * Checks how a backend answer becomes ads and how those ads then rotate, rest and count towards
 * the player value. Most tests set fixture fields, call Make() for a new manager and pass it a
 * Struct() of campaigns with their creatives; a second Make() in the same test acts as a restart
 * on the saved state. Ads are compared as text lines from Describe() or walked by hand through
 * AdOf(). The last tests cover the memory gate, the moment of the backend query and the revenue
 * notices.
 */
#include "XPromoTestSupport.h"
#include "services/ads/MopubEvents.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace {

using namespace XPromoTest;
using ZBXPromo::XPromoAds::XPromoAd;

// Every ad of every type, as "type campaign kind [indexes] creative".
std::vector<std::string> Describe(const Manager& manager) {
    std::vector<std::string> out;
    // Ads come out grouped by type in this order, not in the answer's order. In
    // UnknownAdTypeIsABanner, C is listed last in the answer but described first because its
    // creative is an interstitial.
    for (AdType type : {AdType::INTERSTITIAL, AdType::REWARD, AdType::BANNER, AdType::BIG_BANNER}) {
        for (const auto& ad : manager.Ads(type)) {
            std::string indexes;
            // Indexes are joined in the ad's own campaign order, so the text also shows how the
            // campaigns were sorted: "[2,5]" means 2 comes first.
            for (const auto& c : ad->campaigns())
                indexes += (indexes.empty() ? "" : ",") + std::to_string(c->impressionIndex);
            out.push_back(fmt::format("{} {} {} [{}] {}", static_cast<int>(type), ad->campaignID(),
                                      static_cast<int>(ad->GetCampaignType()), indexes,
                                      ad->Creative().name.value_or("")));
        }
    }
    return out;
}

// One answer and the ads it must give. Both campaign lists go into the same Struct(), and an id
// found in both is merged into one ad.
struct BuildCase {
    const char* name;
    std::vector<CampaignSpec> ordered;
    std::vector<CampaignSpec> weighted;
    // id, ad type text, name
    std::vector<std::tuple<std::string, std::string, std::string>> creatives;
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure in place
// of the raw bytes.
void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds only WithParamInterface because XPromoFixture already brings the test base class;
// TestWithParam would bring in a second one.
class XPromoBuildTest : public XPromoFixture, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(XPromoBuildTest, AnswerBuildsTheseAds) {
    const auto& c = GetParam();
    // Set before Make() so that the answer is built with no memory demanded of the device.
    XSettings().systemMemorySize = 0;
    Make();
    std::vector<std::shared_ptr<XPromoCreative>> creatives;
    for (const auto& [id, adType, name] : c.creatives)
        creatives.push_back(Creative(id, adType, {}, name));
    // In the first case X has index 5 as "ml" and index 2 as "testing". Sorted by index the
    // testing campaign leads and gives the ad its kind, hence "0 X 1 [2,5] one". In the second
    // case A's first campaign names a creative that is absent, so A gives no ad although its next
    // one names c1; B leads with c1 and keeps both campaigns.
    manager->InitializeXPromoAds(Struct(c.ordered, c.weighted),
                                 {creatives.begin(), creatives.end()});
    // Compares the whole list, so an extra ad or a changed order fails as well.
    EXPECT_EQ(Describe(*manager), c.expected);
}

// Kinds: 0 ordered, 1 testing, 2 boost, 3 disabled. Types: 0 int, 1 rv, 2 ban, 3 bigban.
INSTANTIATE_TEST_SUITE_P(
    Answers, XPromoBuildTest,
    ::testing::Values(
        BuildCase{"OneIdInBothListsIsOneAdTypedByItsLowestIndex",
                  {{"X", "c1", "ml", 5}},
                  {{"X", "c1", "testing", 2}},
                  {{"c1", "int", "one"}},
                  {"0 X 1 [2,5] one"}},
        BuildCase{"FirstCampaignOfAGroupNamesTheCreative",
                  {{"A", "missing", "ml", 0},
                   {"A", "c1", "ml", 1},
                   {"B", "c1", "ml", 0},
                   {"B", "missing", "ml", 1}},
                  {},
                  {{"c1", "rv", "one"}},
                  {"1 B 0 [0,1] one"}},
        BuildCase{"UnknownAdTypeIsABanner",
                  {{"A", "c1", "ml", 0}, {"B", "c2", "ml", 0}, {"C", "c3", "ml", 0}},
                  {},
                  {{"c1", "poster", "one"}, {"c2", "bigban", "two"}, {"c3", "int", "three"}},
                  {"0 C 0 [0] three", "2 A 0 [0] one", "3 B 0 [0] two"}},
        BuildCase{"UnknownCampaignTypeIsDisabledAndBoostIsKept",
                  {{"A", "c1", "whatever", 0}},
                  {{"B", "c1", "boost", 0}},
                  {{"c1", "int", "one"}},
                  {"0 A 3 [0] one", "0 B 2 [0] one"}},
        // Two creatives under one id: the first stays.
        BuildCase{"TwoCreativesWithOneIdKeepTheFirst",
                  {{"A", "c1", "ml", 0}},
                  {},
                  {{"c1", "int", "first"}, {"c1", "rv", "second"}},
                  {"0 A 0 [0] first"}},
        // Equal impression indexes keep the answer's order, so the ad's type is the first's.
        BuildCase{"EqualIndexesKeepTheAnswersOrder",
                  {{"A", "c1", "boost", 3}, {"A", "c1", "ml", 3}, {"A", "c1", "testing", 3}},
                  {},
                  {{"c1", "int", "one"}},
                  {"0 A 2 [3,3,3] one"}}));

TEST_F(XPromoFixture, EqualIndexesKeepTheAnswersCampaignOrder) {
    Make();
    // The bids serve as labels. The campaign with index 0 moves to the front, and the three with
    // index 1 must stay in the order 1, 2, 3, which needs a stable sort.
    manager->InitializeXPromoAds(Struct({{"A", "c1", "ml", 1, 0, 1.0f},
                                         {"A", "c1", "ml", 1, 0, 2.0f},
                                         {"A", "c1", "ml", 1, 0, 3.0f},
                                         {"A", "c1", "ml", 0, 0, 4.0f}},
                                        {}),
                                 {Creative("c1", "int", {})});
    const auto& ads = manager->Ads(AdType::INTERSTITIAL);
    ASSERT_EQ(ads.size(), 1u);
    std::vector<float> bids;
    for (const auto& c : ads[0]->campaigns())
        bids.push_back(c->bid);
    EXPECT_EQ(bids, (std::vector<float>{4.0f, 1.0f, 2.0f, 3.0f}));
}

TEST_F(XPromoFixture, AnswerWithoutStructLeavesNoAdsAndTheValue) {
    Make();
    // Sets a value of 0.5 first, so that the null answer after it has something to keep: the ads
    // go, the value stays.
    manager->InitializeXPromoAds(Struct({{"A", "c1"}}, {}, 0.5f), {Creative("c1", "int", {})});
    manager->InitializeXPromoAds(nullptr, {Creative("c1", "int", {})});
    EXPECT_TRUE(manager->Ads(AdType::INTERSTITIAL).empty());
    EXPECT_FLOAT_EQ(manager->GetCurrentLtv(), 0.5f);
}

// ---- rotation

class XPromoRotationTest : public XPromoFixture {
protected:
    // An ad the test walks by hand: campaigns of one id and kind.
    std::shared_ptr<XPromoAd> AdOf(const std::string& kind, int count) {
        // The campaigns share the id "R" and so form a single ad, numbered from 0 to count - 1.
        // Each call passes the manager a new answer and returns the rebuilt ad; one returned
        // earlier stays alive through its shared_ptr but is no longer the manager's.
        std::vector<CampaignSpec> campaigns;
        for (int i = 0; i < count; ++i)
            campaigns.push_back({"R", "c1", kind, i, 0.5f});
        manager->InitializeXPromoAds(Struct(campaigns, {}), {Creative("c1", "int", {})});
        return manager->Ads(AdType::INTERSTITIAL).at(0);
    }
    // Gives -1 once the ad has run out of campaigns. Otherwise the impression index equals the
    // place in the list, because AdOf() numbers the campaigns from 0.
    int Position(const XPromoAd& ad) const {
        return ad.Campaign() ? ad.Campaign()->impressionIndex : -1;
    }
};

TEST_F(XPromoRotationTest, TestingAdWrapsAndKeepsItsPlaceAcrossARestart) {
    Make();
    auto ad = AdOf("testing", 3);
    std::vector<int> seen{Position(*ad)};
    for (int shown = 0; shown < 3; ++shown) {
        // Steps the clock before each show so that the three timestamps differ. Starting from T,
        // the campaigns are stamped T+10, T+20 and T+30, which the check below reads as now - 20,
        // now - 10 and now.
        now += 10;
        ad->CampaignDisplayed();
        seen.push_back(Position(*ad));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(ad->campaignIndexTimestamps(), (std::vector<std::int64_t>{now - 20, now - 10, now}));
    EXPECT_EQ(SavedIndex("R"), 0);

    // A fourth show moves the saved index from 0 to 1, so a restored ad can be told from a new
    // one. It also restamps campaign 0, which is why the newest time stands first after the
    // restart.
    now += 10;
    ad->CampaignDisplayed();
    Make();
    auto again = AdOf("testing", 3);
    EXPECT_EQ(Position(*again), 1);
    EXPECT_EQ(again->campaignIndexTimestamps(),
              (std::vector<std::int64_t>{now, now - 20, now - 10}));
}

// With two campaigns the index goes 0, 1, 2. At 2 there is no current campaign, and a further show
// leaves the index there. Unlike the testing kind, this one saves no index, so the next answer
// starts again at 0.
TEST_F(XPromoRotationTest, OrderedAdRunsOutUntilTheNextAnswer) {
    Make();
    auto ad = AdOf("ml", 2);
    ad->CampaignDisplayed();
    EXPECT_EQ(Position(*ad), 1);
    ad->CampaignDisplayed();
    EXPECT_EQ(ad->Campaign(), nullptr);
    ad->CampaignDisplayed();
    EXPECT_EQ(ad->campaignIndex(), 2);
    EXPECT_EQ(SavedIndex("R"), -1);
    EXPECT_EQ(Position(*AdOf("ml", 2)), 0);
}

// Index 2 fits three campaigns but not two, whose places are 0 and 1. The rebuilt ad starts at 0
// and also writes that 0 back, so the stale index does not return with a later, longer list.
TEST_F(XPromoRotationTest, SavedIndexPastAShrunkListRestartsAtZeroSaved) {
    Make();
    auto ad = AdOf("testing", 3);
    ad->CampaignDisplayed();
    ad->CampaignDisplayed();
    ASSERT_EQ(SavedIndex("R"), 2);
    Make();
    auto shrunk = AdOf("testing", 2);
    EXPECT_EQ(Position(*shrunk), 0);
    EXPECT_EQ(SavedIndex("R"), 0);
}

struct RestCase {
    const char* name;
    // Compared with shownAgo in seconds: the ad rests while less than this time has passed since
    // its show.
    int resetTime;
    std::int64_t shownAgo;
    float expected;
};

void PrintTo(const RestCase& c, std::ostream* os) {
    *os << c.name;
}

// Derives from the rotation fixture for AdOf(), whose campaigns have the 0.5 that a rested ad
// returns.
class XPromoRestTest : public XPromoRotationTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(XPromoRestTest, ProbabilityWhileResting) {
    const auto& c = GetParam();
    // Must be set before UpdateAdSettings(), which hands the reset time on to the ads.
    XSettings().testingAdsResetTime = c.resetTime;
    Make();
    manager->UpdateAdSettings();
    auto ad = AdOf("testing", 1);
    // The time is set on the first ad, and the second AdOf() call then builds a new one that must
    // pick it up from the saved state. At 3599 of 3600 seconds the probability is 0; at exactly
    // 3600 it is back to 0.5.
    ad->SetCampaignIndexTimestamp(0, now - c.shownAgo);
    ad = AdOf("testing", 1);
    EXPECT_FLOAT_EQ(ad->GetProbability(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rest, XPromoRestTest,
                         ::testing::Values(RestCase{"OneSecondShort", 3600, 3599, 0.0f},
                                           RestCase{"JustRested", 3600, 3600, 0.5f},
                                           RestCase{"NoSettingsYetMeansNoRest", 0, 0, 0.5f}));

// ---- device, fetch and player value

struct MemoryCase {
    const char* name;
    bool section;
    int memory;
    // Not used when section is false, since the test then removes the settings that would hold it.
    int required;
    bool supported;
};

void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.name;
}

class XPromoMemoryTest : public XPromoFixture, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(XPromoMemoryTest, DeviceGate) {
    const auto& c = GetParam();
    // Without the section there is no required size to compare with, and the device counts as
    // supported even with a memory of 10. With it the limit is inclusive: 3000 of 3000 passes,
    // 2999 does not.
    if (!c.section)
        settings.document->xPromoSettings.reset();
    else
        XSettings().systemMemorySize = c.required;
    memory = c.memory;
    Make();
    manager->CheckDeviceRequirements();
    EXPECT_EQ(manager->isDeviceSupported(), c.supported);
}

INSTANTIATE_TEST_SUITE_P(Memory, XPromoMemoryTest,
                         ::testing::Values(MemoryCase{.name = "OneShort",
                                                      .section = true,
                                                      .memory = 2999,
                                                      .required = 3000,
                                                      .supported = false},
                                           MemoryCase{.name = "Enough",
                                                      .section = true,
                                                      .memory = 3000,
                                                      .required = 3000,
                                                      .supported = true},
                                           MemoryCase{.name = "NoSection",
                                                      .section = false,
                                                      .memory = 10,
                                                      .required = 3000,
                                                      .supported = true}));

TEST_F(XPromoFixture, QueriesOncePlayerExistsThenOncePerNewPlayer) {
    // With no player id Make() queues nothing, and then each of the two notices queues one query.
    server.playerId.clear();
    Make();
    EXPECT_TRUE(server.queued.empty());
    ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);
    ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);
    EXPECT_EQ(server.Endpoints(), (std::vector<std::string>{"xpromo/query", "xpromo/query"}));

    server.queued.clear();
    server.playerId = "player-8";
    // With an id already present, construction and one notice give a single query between them.
    // The first manager must have stopped listening by now, or its own query would make it two.
    Make();
    ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);
    EXPECT_EQ(server.Endpoints(), (std::vector<std::string>{"xpromo/query"}));
}

// Through the mediation adapter's notices, as a run delivers them.
TEST_F(XPromoFixture, BannersCountByTheirImpressionAndFullScreenAdsByTheEarlyOne) {
    Make();
    // The third argument is the starting player value, 1.0, to which the notices below add their
    // revenue.
    manager->InitializeXPromoAds(Struct({}, {}, 1.0f), {});
    Platform::Ads::ImpressionData banner;
    banner.adUnitFormat = "Banner";
    banner.publisherRevenue = 0.002;
    ZBAds::MopubEvents::SendImpressionTrackedEvent("unit-b", banner);
    EXPECT_FLOAT_EQ(manager->GetCurrentLtv(), 1.002f);

    Platform::Ads::ImpressionData interstitial;
    interstitial.adUnitFormat = "Fullscreen";
    interstitial.publisherRevenue = 0.01;
    // A full-screen ad sends both notices but may count only once. This one leaves the value at
    // 1.002, and the early one below adds 0.01 to make 1.012.
    ZBAds::MopubEvents::SendImpressionTrackedEvent("unit-i", interstitial);
    EXPECT_FLOAT_EQ(manager->GetCurrentLtv(), 1.002f);
    ZBAds::MopubImpressionDataWrapper early;
    early.StartLoad();
    early.AdLoaded(interstitial);
    ZBAds::MopubEvents::SendEarlyImpressionEvent(early);
    EXPECT_FLOAT_EQ(manager->GetCurrentLtv(), 1.012f);

    // Revenue is left unset here, so neither kind of notice may change the value.
    Platform::Ads::ImpressionData none;
    none.adUnitFormat = "Banner";
    ZBAds::MopubEvents::SendImpressionTrackedEvent("unit-b", none);
    ZBAds::MopubImpressionDataWrapper noRevenue;
    noRevenue.StartLoad();
    noRevenue.AdLoaded(none);
    ZBAds::MopubEvents::SendEarlyImpressionEvent(noRevenue);
    EXPECT_FLOAT_EQ(manager->GetCurrentLtv(), 1.012f);
}

}  // namespace
