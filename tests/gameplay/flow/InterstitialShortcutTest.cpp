// The interstitial shortcut: the caller's callback runs exactly once however
// the interstitial flow ends, with the clearing pop-up and without an ads
// manager; the ambient promotion request.
#include "../ToolkitTestSupport.h"
#include "core/Services/IAdsManager.h"
#include "core/Services/IPromotion.h"
#include "core/Zembra.h"
#include "gameplay/flow/InterstitialManager.h"
#include "gameplay/flow/PopupClearInterstitial.h"
#include "gameplay/flow/TryShowAmbientAd.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/CrossPromotionAccess.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using ZBGameplay::InterstitialManager;
using ZBGameplay::PopupClearInterstitial;

// Interstitials that report their end at once (not shown: pacing, no fill)
// or when the test says (shown).
class FakeInterstitials final : public Engine::Component, public ZBCore::Services::IAdsManager {
public:
    void CoreInitialisationCompleted() override {}
    void DoOnApplicationPause(bool) override {}
    bool CanShowIntersitial(const std::string&) override { return true; }
    // Each request is noted, then either ended inside this call or kept until FinishOne(). The
    // first path lets a test see the callback run before TryShowAd() has returned.
    void TryToShowInterstitial(const std::string& location, std::function<void()> done) override {
        locations.push_back(location);
        if (reportAtOnce) {
            if (done) done();
        } else {
            pending.push_back(std::move(done));
        }
    }
    bool CanShowRewardAd(const std::string&) override { return true; }
    void ShowRewardAdAd(const std::string&, std::function<void(VideoResult)> done) override {
        if (done) done(Finished);
    }
    void EnableBannerAds(bool) override {}
    void SetBannerSizeToRegular() override {}
    void SetBannerSizeToRectangular() override {}
    bool IsAdShowing() const override { return !pending.empty(); }

    // The oldest shown ad ends.
    void FinishOne() {
        if (pending.empty()) return;
        // The callback is moved out and its entry erased before it runs, because it may ask for
        // another ad and so push to the same vector. Calling it in place would leave it running
        // from storage that can move.
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        if (done) done();
    }

    bool reportAtOnce = false;
    std::vector<std::string> locations;
    std::vector<std::function<void()>> pending;
};

class InterstitialShortcutTest : public ToolkitTest::ToolkitFixture {
protected:
    // The clearing pop-up is reached through static functions, so it is reset on both sides of a
    // test to keep one test's pop-up out of the next.
    void SetUp() override {
        ToolkitFixture::SetUp();
        PopupClearInterstitial::Reset();
    }
    void TearDown() override {
        PopupClearInterstitial::Reset();
        ToolkitFixture::TearDown();
    }

    FakeInterstitials& AddAds() {
        auto* object = Engine::GameObject::Create("AdsManager");
        auto* ads = object->AddComponent<FakeInterstitials>();
        // The fake is both a component and an ads manager; the cast picks the interface side that
        // the access point takes. The game object owns the fake, so the returned reference is good
        // only until that object is destroyed.
        ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(
            static_cast<ZBCore::Services::IAdsManager*>(ads)));
        return *ads;
    }

    // Frames until the clearing pop-up is up (0.5 s of game time).
    PopupClearInterstitial* WaitForClearPopUp() {
        // The wait is bounded, so the result can still be null and callers must check it before
        // use.
        RunUntil([] { return PopupClearInterstitial::thisPopup() != nullptr; }, 120);
        return PopupClearInterstitial::thisPopup();
    }

    // Frames for a closing pop-up's outro.
    void Settle() {
        // Runs a fixed number of frames with no early exit, so it also gives late callbacks and
        // delayed pop-ups the time to show themselves.
        for (int i = 0; i < 120; ++i)
            host.Step();
    }

    // The returned function holds a reference to the counter, so the counter must outlive the last
    // call.
    std::function<void()> Count(int& calls) {
        return [&calls] { ++calls; };
    }
};

// The ways a request can end. SHOWN waits for the ad's report, NOT_SHOWN reports inside the
// request, NO_ADS_ACCESS installs no ads manager, ADS_MANAGER_GONE installs one and destroys it,
// and in CLEAR_POP_UP_CLOSED_FIRST the pop-up is closed before the ad reports.
enum class Flow { SHOWN, NOT_SHOWN, NO_ADS_ACCESS, ADS_MANAGER_GONE, CLEAR_POP_UP_CLOSED_FIRST };
struct FlowCase {
    const char* name;
    Flow flow;
};
void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class InterstitialFlowTest : public InterstitialShortcutTest,
                             public ::testing::WithParamInterface<FlowCase> {};

TEST_P(InterstitialFlowTest, TheCallbackRunsExactlyOnce) {
    const Flow flow = GetParam().flow;
    FakeInterstitials* ads = nullptr;
    if (flow != Flow::NO_ADS_ACCESS) ads = &AddAds();
    if (flow == Flow::NOT_SHOWN) ads->reportAtOnce = true;
    if (flow == Flow::ADS_MANAGER_GONE) {
        // Access was set up with this object and is not taken back, so the manager meets a
        // reference whose target is gone. The local pointer is cleared too, so that the later
        // FinishOne() is skipped.
        Engine::GameObject::DestroyImmediate(&ads->gameObject());
        ads = nullptr;
    }
    InterstitialManager* manager = InterstitialManager::Instance();
    ASSERT_NE(manager, nullptr);

    int calls = 0;
    manager->TryShowAd("level_complete", Count(calls));
    if (flow == Flow::SHOWN || flow == Flow::CLEAR_POP_UP_CLOSED_FIRST) {
        // With an ad on show the caller must still be waiting; running the callback here would
        // resume the game under the ad.
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(ads->locations, (std::vector<std::string>{"level_complete"}));
    }
    if (flow == Flow::CLEAR_POP_UP_CLOSED_FIRST) {
        // The pop-up is timed from this report, not from the request, so the wait below needs it
        // first.
        manager->OnInterstitialShown();
        PopupClearInterstitial* popUp = WaitForClearPopUp();
        ASSERT_NE(popUp, nullptr);
        popUp->OnClosePressed();
        Settle();
        EXPECT_EQ(calls, 1);
    }
    // For SHOWN this is the report that ends the flow. After the pop-up was closed it is a late
    // second end that must not count again, and for NOT_SHOWN nothing is pending, so it does
    // nothing.
    if (ads) ads->FinishOne();  // the ad's own report, late or stray
    Settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(manager->hasPendingCallback());
    EXPECT_EQ(PopupClearInterstitial::thisPopup(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Interstitial, InterstitialFlowTest,
    ::testing::Values(FlowCase{"shown", Flow::SHOWN}, FlowCase{"not_shown", Flow::NOT_SHOWN},
                      FlowCase{"no_ads_access", Flow::NO_ADS_ACCESS},
                      FlowCase{"ads_manager_gone", Flow::ADS_MANAGER_GONE},
                      FlowCase{"clear_pop_up_closed_first", Flow::CLEAR_POP_UP_CLOSED_FIRST}),
    [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

// The manager keeps one callback. The first ad to end therefore runs the callback of the second
// request, and the second ad's report finds nothing left to run. The replaced callback is dropped,
// not run.
TEST_F(InterstitialShortcutTest, ASecondRequestReplacesThePendingCallback) {
    FakeInterstitials& ads = AddAds();
    InterstitialManager* manager = InterstitialManager::Instance();
    int first = 0;
    int second = 0;
    manager->TryShowAd("crash", Count(first));
    manager->TryShowAd("restart", Count(second));
    ads.FinishOne();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    ads.FinishOne();
    EXPECT_EQ(second, 1);
}

TEST_F(InterstitialShortcutTest, WithoutACallbackTheAdIsStillAskedFor) {
    FakeInterstitials& ads = AddAds();
    InterstitialManager::Instance()->TryShowAd("choice");
    ads.FinishOne();
    EXPECT_EQ(ads.locations, (std::vector<std::string>{"choice"}));
}

TEST_F(InterstitialShortcutTest, TheAdEndingClosesTheClearingPopUpAndItsCloseRunsNothingLater) {
    FakeInterstitials& ads = AddAds();
    InterstitialManager* manager = InterstitialManager::Instance();
    int first = 0;
    int next = 0;
    // The caller goes straight on to its next request from the callback.
    manager->TryShowAd("police_scene", [&] {
        ++first;
        manager->TryShowAd("next", Count(next));
    });
    manager->OnInterstitialShown();
    ASSERT_NE(WaitForClearPopUp(), nullptr);
    ads.FinishOne();
    EXPECT_EQ(first, 1);
    // The pop-up stops being the current one at once, although its outro still plays for some
    // frames.
    EXPECT_EQ(PopupClearInterstitial::thisPopup(), nullptr);
    Settle();  // the pop-up's outro ends and it goes
    // The first pop-up finishes closing while the second request waits. Its close must not be
    // taken for the end of that request, so the count stays 0 until the second ad ends.
    EXPECT_EQ(next, 0);
    EXPECT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 0);
    ads.FinishOne();
    EXPECT_EQ(next, 1);
}

TEST_F(InterstitialShortcutTest, TheAdEndingBeforeHalfASecondOpensNoPopUp) {
    FakeInterstitials& ads = AddAds();
    InterstitialManager* manager = InterstitialManager::Instance();
    int calls = 0;
    manager->TryShowAd("crash", Count(calls));
    manager->OnInterstitialShown();
    // One frame is well short of the half second, so the pop-up is still due when the ad ends.
    // Settle() then runs long enough for it to appear if the delay had not been cancelled.
    host.Step();
    ads.FinishOne();
    Settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 0);
}

TEST_F(InterstitialShortcutTest, ASecondClearingPopUpClosesTheFirst) {
    auto* first = ZBCore::UI::PopUpBase::ShowPopup<PopupClearInterstitial>(
        PopupClearInterstitial::PREFAB_NAME);
    ASSERT_NE(first, nullptr);
    Engine::Ref<PopupClearInterstitial> firstRef(first);
    auto* second = ZBCore::UI::PopUpBase::ShowPopup<PopupClearInterstitial>(
        PopupClearInterstitial::PREFAB_NAME);
    ASSERT_NE(second, nullptr);
    // The newest pop-up takes the current place immediately, while the older one is still closing.
    EXPECT_EQ(PopupClearInterstitial::thisPopup(), second);
    Settle();
    // The reference turns false once its target is destroyed, which proves the first pop-up is
    // really gone and not just hidden.
    EXPECT_FALSE(firstRef);
    // The first one going does not forget the second.
    EXPECT_EQ(PopupClearInterstitial::thisPopup(), second);
    PopupClearInterstitial::ClosePopUp();
    Settle();
    EXPECT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 0);
}

TEST_F(InterstitialShortcutTest, TheGameFacadeShortcutReachesTheManager) {
    FakeInterstitials& ads = AddAds();
    int calls = 0;
    Zembra::ShowInterstitialAd("restart_level", Count(calls));
    EXPECT_TRUE(InterstitialManager::Exist());
    EXPECT_EQ(ads.locations, (std::vector<std::string>{"restart_level"}));
    EXPECT_EQ(calls, 0);
    ads.FinishOne();
    EXPECT_EQ(calls, 1);
}

// No ads manager is added, so the callback has to run before the call returns; no frame is stepped
// here.
TEST_F(InterstitialShortcutTest, TheGameFacadeShortcutGoesOnAtOnceWithoutAnAdsManager) {
    int calls = 0;
    Zembra::ShowInterstitialAd("restart_level", Count(calls));
    EXPECT_EQ(calls, 1);
}

// Notes which container each ambient request names.
class AmbientDisplay final : public ZBCore::Services::ICrossPromotionDisplay {
public:
    std::vector<Engine::Transform*> containers;
    bool TryShowCrossPromotionAmbient(Engine::Transform* container) override {
        containers.push_back(container);
        return true;
    }
    // This overload records nothing, so a request that came through it would leave the list empty
    // and fail the test.
    bool TryShowCrossPromotionAmbient(Engine::Component*) override { return false; }
    bool TryShowBootPromotionInterstitial(std::function<void()>) override { return false; }
};

TEST_F(InterstitialShortcutTest, AmbientAdAsksForItsParentOrItselfOnItsFirstFrame) {
    AmbientDisplay display;
    ZBCore::Services::ICrossPromotionManager* noManager = nullptr;
    ZBCore::Ziroduzi::InitialiseCrossPromotionZiroduzi(noManager, &display);
    auto* own = Engine::GameObject::Create("Own")->AddComponent<ZBGameplay::TryShowAmbientAd>();
    auto* container = Engine::GameObject::Create("Container");
    auto* other = Engine::GameObject::Create("Other")->AddComponent<ZBGameplay::TryShowAmbientAd>();
    // The parent is set before the first frame, when the request is made. The object without a
    // parent names its own transform, the other one its container, and the comparison also checks
    // that order.
    other->SetParent(container);
    EXPECT_TRUE(display.containers.empty());
    host.Step();
    EXPECT_EQ(display.containers,
              (std::vector<Engine::Transform*>{&own->transform(), &container->transform()}));
}

}  // namespace
