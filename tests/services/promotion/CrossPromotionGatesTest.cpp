// The location promotion's show gates over restarts: each Boot() is a new process on the same
// preferences, with the clocks, the day and the network in the test's hands.

#include "CrossPromotionTestSupport.h"

#include "core/SaveData/Buckets/BucketCrossPromotion.h"
#include "core/WebResources/WebResourcesManager.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gmock/gmock.h>

#include <ostream>

namespace PromotionTest {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ZBCrossPromotion::CrossPromotion::CrossPromotionTypes;

// ---- boots gate

struct BootsCase {
    const char* name;
    int bootsBeforeFirst;
    int bootsBetween;
    // Lists the boots on which the pop-up is expected to open; on the others it must stay closed.
    std::vector<int> popUpBoots;  // of boots 1 to 8
};
void PrintTo(const BootsCase& c, std::ostream* os) {
    *os << c.name;
}

class BootsGateTest : public PromotionFixture, public ::testing::WithParamInterface<BootsCase> {};

TEST_P(BootsGateTest, OpensThePopUpOnTheBootsTheGateLetsThrough) {
    const BootsCase& c = GetParam();
    const std::string answer =
        Answer({{CrossPromotionTypes::BOOT_INTERS,
                 {{"bootsBeforeFirst", c.bootsBeforeFirst}, {"bootsBetween", c.bootsBetween}}},
                {CrossPromotionTypes::INTERSTITIAL}});
    std::vector<int> opened;
    for (int boot = 1; boot <= 8; ++boot) {
        Boot(answer);
        // The fixture's record of pop-ups outlives a boot, so it is emptied to make the comparison
        // below speak of this boot only.
        popUps.clear();
        const bool shown = display->TryShowBootPromotionInterstitial({});
        EXPECT_EQ(shown, !popUps.empty()) << "boot " << boot;
        if (shown) {
            EXPECT_EQ(popUps, std::vector<std::string>{"Interstitial/boot"});
            opened.push_back(boot);
        }
        // Tried once a run: the gate is not asked again, and nothing opens a second time.
        EXPECT_FALSE(display->TryShowBootPromotionInterstitial({})) << "boot " << boot;
    }
    EXPECT_THAT(opened, ElementsAreArray(c.popUpBoots));
}

// With 2 before the first and 1 between, boots 1 and 2 are only counted and 3 opens; 4 is counted
// and 5 opens. With 1 and 2, boot 1 is counted, 2 opens, 3 and 4 are counted and 5 opens.
INSTANTIATE_TEST_SUITE_P(Boots, BootsGateTest,
                         ::testing::Values(BootsCase{"TwoBeforeFirstOneBetween", 2, 1, {3, 5, 7}},
                                           BootsCase{"NoWaits", 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
                                           BootsCase{"OneBeforeFirstTwoBetween", 1, 2, {2, 5, 8}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PromotionFixture, WithoutAnInterstitialLocationTheBootIsRefusedButTheGateCounts) {
    const std::string bootOnly =
        Answer({{CrossPromotionTypes::BOOT_INTERS, {{"bootsBeforeFirst", 1}}}});
    Boot(bootOnly);  // counted: 1 of 1 before the first
    EXPECT_FALSE(display->TryShowBootPromotionInterstitial({}));
    Boot(bootOnly);  // the gate passes, but there is nothing to play
    EXPECT_FALSE(display->TryShowBootPromotionInterstitial({}));
    EXPECT_THAT(popUps, IsEmpty());
    auto* core = ZBCore::Ziroduzi::Core();
    using Bucket = ZBCore::SaveData::BucketCrossPromotion;
    // The gate has noted its first pass and set its counter back to 0 although nothing was played.
    // The fallbacks, false and -1, differ from the expected values, so a value that was never
    // saved fails the test.
    EXPECT_TRUE(core->GetBool(Bucket::INTERSTITIAL_BOOT_FIRST, false, "Boot"));
    EXPECT_EQ(core->GetInt(Bucket::INTERSTITIAL_BOOT_COUNTER, -1, "Boot"), 0);
}

TEST_F(PromotionFixture, OfflineTheBootPromotionDoesNotStartNorCount) {
    const std::string answer =
        Answer({{CrossPromotionTypes::BOOT_INTERS}, {CrossPromotionTypes::INTERSTITIAL}});
    reachable = false;
    Boot(answer);
    // The refusal while offline must not use up the one try of the run. The second call, in the
    // same run and with the network back, still opens the pop-up.
    EXPECT_FALSE(display->TryShowBootPromotionInterstitial({}));
    reachable = true;
    EXPECT_TRUE(display->TryShowBootPromotionInterstitial({}));
}

// ---- time since start-up

TEST_F(PromotionFixture, AmbientWaitsForTimeBefore) {
    Boot(Answer({{CrossPromotionTypes::AMBIENT, {{"timeBefore", 30000}}}}));
    CrossPromotionLocation* ambient = Location(CrossPromotionTypes::AMBIENT);
    ASSERT_NE(ambient, nullptr);
    // The wait has to be exceeded, not just reached: 30,000 ms is still refused and 30,001 ms
    // passes.
    for (const std::int64_t ms : {0, 15000, 29999, 30000}) {
        realtimeMs = ms;
        EXPECT_FALSE(ambient->CanShow_TimeBefore()) << ms << " ms";
    }
    realtimeMs = 30001;
    EXPECT_TRUE(ambient->CanShow_TimeBefore());
}

// ---- other interstitials between shows

TEST_F(PromotionFixture, AdsBeforeFirstCountsAcrossRestartsThenBetweenAndPerSessionApply) {
    // Three counts work together here: the ads needed before the first show, those needed between
    // shows, and a minimum for the current run. The first two use a saved counter, while the third
    // starts again at zero with each run.
    const std::string answer =
        Answer({{CrossPromotionTypes::INTERSTITIAL,
                 {{"adsBeforeFirst", 3}, {"adsBetween", 2}, {"minimumAdsBeforePerSession", 1}}}});
    Boot(answer);
    EXPECT_FALSE(display->CanShowCrossPromotionInterstitial());
    display->OtherInsterstitialShown();
    display->OtherInsterstitialShown();
    EXPECT_FALSE(display->CanShowCrossPromotionInterstitial());
    Boot(answer);  // the two stay counted
    EXPECT_FALSE(display->CanShowCrossPromotionInterstitial());
    // The third ad since the beginning, but the first of this run. It meets "adsBeforeFirst" with
    // 2 + 1 = 3 and the minimum per session with 1.
    display->OtherInsterstitialShown();
    // Asking is not free of effects: a pass resets the saved counter, so a caller should ask only
    // when it means to show. A second question straight after is refused.
    EXPECT_TRUE(display->CanShowCrossPromotionInterstitial());
    // The pass reset the counter: two more are needed now.
    EXPECT_FALSE(display->CanShowCrossPromotionInterstitial());
    // One of the two ads needed between shows; the refusal that follows leaves this count as it
    // is, and the next ad completes it.
    display->OtherInsterstitialShown();
    EXPECT_FALSE(display->CanShowCrossPromotionInterstitial());
    display->OtherInsterstitialShown();
    EXPECT_TRUE(display->CanShowCrossPromotionInterstitial());

    // A new run has shown no ads yet: "minimumAdsBeforePerSession" holds it back even with
    // the saved counter high enough.
    display->OtherInsterstitialShown();
    // Brings the saved counter to 2, enough for "adsBetween". Only the minimum per session can
    // then explain the refusal after the restart.
    display->OtherInsterstitialShown();
    ShutDown();
    Boot(answer);
    // The session count is static, shared by the locations rather than kept in one of them, so a
    // restart inside the same test process has to bring it back to zero.
    EXPECT_EQ(CrossPromotionLocation::GetAdsThisSession(), 0);
    EXPECT_FALSE(display->CanShowCrossPromotionInterstitial());
    display->OtherInsterstitialShown();
    EXPECT_TRUE(display->CanShowCrossPromotionInterstitial());
}

// Unlike the interstitial, which counts the ads reported to it, the banner counts its own
// refusals. With "adsBeforeFirst" at 2, the first two questions are refused and counted, and the
// third passes.
TEST_F(PromotionFixture, BannerThatMayNotShowCountsTowardsItsNextShow) {
    Boot(Answer({{CrossPromotionTypes::BANNER, {{"adsBeforeFirst", 2}}}}));
    EXPECT_FALSE(display->CanShowCrossPromotionBanner());
    EXPECT_FALSE(display->CanShowCrossPromotionBanner());
    EXPECT_TRUE(display->CanShowCrossPromotionBanner());
}

// ---- rotation

TEST_F(PromotionFixture, ListWithoutLoopStopsAfterItsAdsUntilItChangesOrANewDay) {
    // The tag becomes part of the object ids, as in "a_Ambient_1". The same tag therefore repeats
    // a list, and another tag makes a new one with the same shape.
    const auto answer = [](const std::string& tag) {
        LocationSpec spec{CrossPromotionTypes::AMBIENT, nlohmann::json::object(), {"", ""}, true};
        return Answer({spec}, tag);
    };
    Boot(answer("a"));
    CrossPromotionLocation* ambient = Location(CrossPromotionTypes::AMBIENT);
    ASSERT_TRUE(ambient->CanShow());
    EXPECT_EQ(ambient->BumpIndex(), 1);
    // BumpIndex only moves the index; the current ad follows once UpdateAd is called.
    ambient->UpdateAd();
    EXPECT_EQ(ambient->GetAd()->objectID, "a_Ambient_1");
    EXPECT_TRUE(ambient->CanShow());
    EXPECT_EQ(ambient->BumpIndex(), 2);
    // Index 2 is one past the last of the two ads, which means the list is played out. The index
    // is saved and not wrapped, so the next boot finds the same state.
    EXPECT_FALSE(ambient->CanShow());

    Boot(answer("a"));  // the same day, the same list: still played out
    EXPECT_FALSE(Location(CrossPromotionTypes::AMBIENT)->CanShow());
    EXPECT_EQ(Location(CrossPromotionTypes::AMBIENT)->Index(), 2);

    // Moves the day on and nothing else: the list is the same, and the index still goes back to 0.
    ++day;
    Boot(answer("a"));
    EXPECT_TRUE(Location(CrossPromotionTypes::AMBIENT)->CanShow());
    EXPECT_EQ(Location(CrossPromotionTypes::AMBIENT)->Index(), 0);

    // Plays the list out again on the new day, so that the reset after the next boot can come only
    // from the changed list.
    Location(CrossPromotionTypes::AMBIENT)->BumpIndex();
    Location(CrossPromotionTypes::AMBIENT)->BumpIndex();
    Boot(answer("b"));  // a new list, the same day
    EXPECT_TRUE(Location(CrossPromotionTypes::AMBIENT)->CanShow());
    EXPECT_EQ(Location(CrossPromotionTypes::AMBIENT)->Index(), 0);
}

TEST_F(PromotionFixture, LoopListWrapsAndLooksAheadToTheFirstAd) {
    LocationSpec spec{CrossPromotionTypes::AMBIENT, {{"loopList", true}}, {"", ""}};
    Boot(Answer({spec}));
    CrossPromotionLocation* ambient = Location(CrossPromotionTypes::AMBIENT);
    EXPECT_EQ(ambient->BumpIndex(), 1);
    // With two ads the index goes from 1 back to 0 instead of stopping at 2, so a looping list is
    // never played out.
    EXPECT_EQ(ambient->BumpIndex(), 0);
    EXPECT_TRUE(ambient->CanShow());
}

TEST_F(PromotionFixture, AListThatNoLongerNamesALocationLeavesItEmpty) {
    Boot(Answer({{CrossPromotionTypes::AMBIENT}, {CrossPromotionTypes::INTERSTITIAL}}));
    // Reaches the running manager without a restart. The location object stays, so a caller can
    // still ask for it, but it holds no ads and may not show.
    Deliver(Answer({{CrossPromotionTypes::INTERSTITIAL}}, "b"));
    ASSERT_NE(Location(CrossPromotionTypes::AMBIENT), nullptr);
    EXPECT_EQ(Location(CrossPromotionTypes::AMBIENT)->AdsCount(), 0);
    EXPECT_FALSE(manager->CanShowCrossPromotionAtLocation(CrossPromotionTypes::AMBIENT));
    EXPECT_TRUE(manager->CanShowCrossPromotionAtLocation(CrossPromotionTypes::INTERSTITIAL));
    EXPECT_FALSE(manager->CanShowCrossPromotionAtLocation("Nowhere"));
}

TEST_F(PromotionFixture, ANewerVersionOfTheCurrentAdReplacesIt) {
    auto answer = nlohmann::json::parse(Answer({{CrossPromotionTypes::AMBIENT}}));
    Boot(answer.dump());
    ASSERT_EQ(Location(CrossPromotionTypes::AMBIENT)->GetAd()->videoUrl, "");
    // The ad keeps its id and its place in the order; just its address and "updated_on" change.
    // The file scheme is refused by the cache, so the new address starts no download.
    answer["hits"]["a_Ambient_0"]["video_url"] = "file:///moved.mp4";  // not fetched
    answer["hits"]["a_Ambient_0"]["updated_on"] = 5;
    Deliver(answer.dump());
    EXPECT_EQ(Location(CrossPromotionTypes::AMBIENT)->GetAd()->videoUrl, "file:///moved.mp4");
}

TEST_F(PromotionFixture, AnAdWhoseLocationIsMissingIsSkippedAndLogged) {
    auto answer = nlohmann::json::parse(Answer({{CrossPromotionTypes::AMBIENT, {}, {"", ""}}}));
    // One ad names a location that the answer doesn't have, and the next line takes the name away
    // from the other. Both must be skipped without costing the location its sound ad, "stray".
    answer["hits"]["a_Ambient_1"]["location_id"] = "loc_gone";
    answer["hits"]["a_Ambient_0"].erase("location_id");
    answer["hits"]["stray"] = {{"object_type", "cross_promotion_ad"},
                               {"object_id", "stray"},
                               {"location_id", "a_loc_Ambient"}};
    // An ad takes part through two entries, its record under "hits" and its id in "order", so the
    // added one needs both.
    answer["order"].push_back("stray");
    std::vector<std::string> lines;
    Platform::Log::SetSink([&](Platform::LogLevel, std::string_view, std::string_view message) {
        lines.emplace_back(message);
    });
    // The sink has to be in place before this call, since the skipped ads are logged while the
    // answer is taken in.
    Boot(answer.dump());
    ASSERT_NE(Location(CrossPromotionTypes::AMBIENT), nullptr);
    EXPECT_EQ(Location(CrossPromotionTypes::AMBIENT)->AdsCount(), 1);
    EXPECT_EQ(Location(CrossPromotionTypes::AMBIENT)->GetAd()->objectID, "stray");
    std::vector<std::string> skipped;
    // Other messages may be logged during the boot, so only those with this wording are counted:
    // one for each of the two skipped ads.
    for (const auto& line : lines)
        if (line.find("the answer lacks") != std::string::npos) skipped.push_back(line);
    EXPECT_EQ(skipped.size(), 2u) << ::testing::PrintToString(skipped);
}

// ---- cool-down after a pop-up

struct CoolDownCase {
    std::int64_t secondsAgo;
    bool coolingDown;
};
void PrintTo(const CoolDownCase& c, std::ostream* os) {
    *os << c.secondsAgo << " s ago";
}

class CoolDownTest : public PromotionFixture, public ::testing::WithParamInterface<CoolDownCase> {};

TEST_P(CoolDownTest, CoolsForCoolDownAfterThePopUp) {
    Boot(Answer({{CrossPromotionTypes::INTERSTITIAL, {{"coolDown", 60000}}}}));
    display->ShowCrossPromotionInterstitial({}, "menu");
    ASSERT_EQ(popUps, std::vector<std::string>{"Interstitial/menu"});
    // The clock moves in seconds while "coolDown" is given in milliseconds: 60000 stands for 60 s.
    epoch += GetParam().secondsAgo;
    Boot(Answer({{CrossPromotionTypes::INTERSTITIAL, {{"coolDown", 60000}}}}));  // saved
    EXPECT_EQ(display->IsCrossPromotionCoolingDown(), GetParam().coolingDown);
}

// The end is inclusive: 60 s after the pop-up it still cools, and 61 s after it no longer does.
INSTANTIATE_TEST_SUITE_P(CoolDown, CoolDownTest,
                         ::testing::Values(CoolDownCase{0, true}, CoolDownCase{59, true},
                                           CoolDownCase{60, true}, CoolDownCase{61, false}),
                         [](const auto& info) {
                             // A test name may hold only letters, digits and underscores, so this
                             // gives "59s" and not the "59 s ago" that PrintTo writes.
                             return std::to_string(info.param.secondsAgo) + "s";
                         });

TEST_F(PromotionFixture, WithoutTheLocationNothingCoolsAndNothingOpens) {
    Boot(Answer({{CrossPromotionTypes::AMBIENT}}));
    display->ShowCrossPromotionInterstitial({}, "menu");
    EXPECT_THAT(popUps, IsEmpty());
    EXPECT_FALSE(display->IsCrossPromotionCoolingDown());
    EXPECT_FALSE(display->CanShowCrossPromotionInterstitial());
    // Nothing is checked after this call: the test passes if it copes with the missing location.
    display->OtherInsterstitialShown();  // nothing to count
}

// ---- the location's values

// The backup image comes from the run's content host (the backend's files), and with none
// (offline) there is no image rather than an address of a host the build names.
TEST_F(PromotionFixture, BackupImageComesFromTheRunsContentHostOrNowhere) {
    using ZBCore::WebResources::WebResourcesManager;
    // The base address is static and would carry over into later tests. The destructor clears it
    // however the test ends, also when an exception leaves the body.
    struct Restore {
        ~Restore() { WebResourcesManager::SetDefaultContentDeliveryBaseAddress({}); }
    } restore;
    resourceBase.clear();
    WebResourcesManager::SetDefaultContentDeliveryBaseAddress("http://127.0.0.1:9/files/");
    Boot(Answer({{CrossPromotionTypes::INTERSTITIAL}}));
    EXPECT_EQ(Location(CrossPromotionTypes::INTERSTITIAL)->GetImage(),
              "http://127.0.0.1:9/files/promo/a_Interstitial_0.png");
    WebResourcesManager::SetDefaultContentDeliveryBaseAddress({});
    Boot(Answer({{CrossPromotionTypes::INTERSTITIAL}}));
    EXPECT_EQ(Location(CrossPromotionTypes::INTERSTITIAL)->GetImage(), std::nullopt);
}

TEST_F(PromotionFixture, BackupImageDelayAndMissingSettingsFallBack) {
    Boot(Answer({{CrossPromotionTypes::INTERSTITIAL, {{"delayBeforeClose", 2500}}}}));
    CrossPromotionLocation* loc = Location(CrossPromotionTypes::INTERSTITIAL);
    // The setting is in milliseconds and the getter answers in seconds: 2500 becomes 2.5.
    EXPECT_FLOAT_EQ(loc->GetDelayBeforeClose(), 2.5f);
    EXPECT_EQ(loc->GetImage(), "https://images.example/promo/a_Interstitial_0.png");
    EXPECT_EQ(loc->GetVideoPath(), std::nullopt);  // no video address
    // Neither name is in the answer's settings, so the getters fall back to 0 and false.
    EXPECT_EQ(loc->GetIntParam("bootsBetween"), 0);
    EXPECT_FALSE(loc->GetBoolParam("loopList"));

    // A location without its settings record answers the defaults.
    CrossPromotionLocation bare("Bare", nullptr, {}, nullptr, Inputs());
    EXPECT_FALSE(bare.CanShow());
    EXPECT_FALSE(bare.Muted());
    EXPECT_EQ(bare.GetIntParam("coolDown"), 0);
    EXPECT_EQ(bare.GetActionUrl(), "");
    // The getters above were called before Init and had to cope without it. Init in turn finds no
    // ads, and the current ad must then be null, not an element of an empty list.
    bare.Init();
    EXPECT_EQ(bare.GetAd(), nullptr);
}

}  // namespace
}  // namespace PromotionTest

namespace PromotionTest {
namespace {

// ---- handing a started promotion to its player

TEST_F(PromotionFixture, TheAmbientGoesToItsPlayerOnlyWhenTheLocationCanShow) {
    Boot(Answer({{CrossPromotionTypes::AMBIENT, {}, {""}, false, false}}));
    std::vector<std::string> shown;
    CrossPromotionDisplay::Hosts hosts;
    // Stands in for the player: it notes the prefab, the location and the analytics name it was
    // given, and returns true to report that the promotion was taken.
    hosts.showAmbient = [&](const Engine::TemplateRef& prefab, Engine::Transform*,
                            CrossPromotionLocation& loc, const std::string& analytics) {
        shown.push_back(prefab.path + "/" + loc.Name() + "/" + analytics);
        return true;
    };
    display->SetHosts(hosts);
    EXPECT_FALSE(display->TryShowCrossPromotionAmbient(static_cast<Engine::Transform*>(nullptr)));
    EXPECT_THAT(shown, IsEmpty());  // "show_ads" is off

    Boot(Answer({{CrossPromotionTypes::AMBIENT}}, "b"));
    // Boot stands for a new process, so the hosts are handed over again to the display that it
    // brings up.
    display->SetHosts(hosts);
    EXPECT_TRUE(display->TryShowCrossPromotionAmbient(static_cast<Engine::Transform*>(nullptr)));
    EXPECT_EQ(shown, std::vector<std::string>{"Ambient/Ambient/demo_loc"});

    CrossPromotionDisplay bare;  // no interface object in the scene
    // The manager and the hosts are the ones that just worked, and its ambient location can show.
    // What this display lacks is the delegate, and it must refuse both calls without one.
    bare.Initialise(static_cast<CrossPromotionDisplay::IDelegate*>(nullptr), manager.get());
    bare.SetHosts(hosts);
    EXPECT_FALSE(bare.TryShowCrossPromotionAmbient(static_cast<Engine::Transform*>(nullptr)));
    EXPECT_FALSE(bare.TryShowBootPromotionInterstitial({}));
}

}  // namespace
}  // namespace PromotionTest
