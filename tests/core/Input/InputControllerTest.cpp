/*
 * Checks which presses the input controller passes on to game code and what makes it hold them
 * back: too high a finger number, an open pop-up of a listed type, or a running ad. The fixture's
 * Make builds the editor data, the controller and a reader component that asks the controller
 * during every update; Tap then plays a press over four frames and returns what the reader saw.
 * Pop-ups and ad events are sent between taps to close and open the gate. The last test asks the
 * static facade, which reaches the controller through the core access.
 */
#include "../UI/UITestSupport.h"

#include "core/Events/AdEvents.h"
#include "core/Input/ZBInput.h"
#include "core/Input/ZBInputController.h"
#include "core/Interface/CoreInputInterface.h"
#include "core/UI/PopUpForceConnection.h"
#include "core/UI/PopUpInfo.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/input/Input.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Engine::Input;
using Engine::InputEvent;
using ZBCore::ZBInputController;
using ZBCore::UI::PopUpBase;
using ZBCore::UI::PopUpForceConnection;
using ZBCore::UI::PopUpInfo;

// The editor data of the controller, set by the test.
class TestInputInterface final : public ZBCore::Interface::CoreInputInterface {
public:
    void Set(int fingers, bool stopDuringAds, std::vector<Engine::TemplateRef> blocking) {
        m_maxFingerCount = fingers;
        m_stopInputDuringAds = stopDuringAds;
        m_popUpsToStopInput = std::move(blocking);
    }
};

// What the controller answered during each frame's update, as game code sees it: "D" down
// this frame, "H" held, "U" up this frame, "-" none.
class Reader final : public Engine::Component {
public:
    Engine::Ref<ZBInputController> controller;
    int finger = 0;
    std::vector<std::string> seen;

    void OnUpdate() override {
        const ZBInputController* c = controller.Get();
        // The reference is empty once the controller is gone. Such a frame adds no entry, which
        // keeps it apart from "-", the answer of a controller that reports nothing.
        if (!c) return;
        std::string f;
        // The letters are added in this fixed order, so the frame of a press reads "DH": a finger
        // that has just gone down is also held.
        if (c->GetMouseButtonDown(finger)) f += "D";
        if (c->GetMouseButton(finger)) f += "H";
        if (c->GetMouseButtonUp(finger)) f += "U";
        seen.push_back(f.empty() ? "-" : f);
    }
};

class InputControllerTest : public CoreUITest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Ad events and the engine's input are static. Both are cleared, so no subscriber or held
        // finger from an earlier test takes part.
        ZBAds::AdEvents::Reset();
        Input::Reset();
    }
    void TearDown() override {
        ZBAds::AdEvents::Reset();
        UIFixture::TearDown();
    }

    // By default one finger counts, ads block, and the type of the TestInfo pop-up is on the
    // blocking list.
    ZBInputController* Make(int fingers = 1, bool stopDuringAds = true,
                            std::vector<Engine::TemplateRef> blocking = {
                                {"Prefabs/Popups/TestInfo"}}) {
        auto* in = Engine::GameObject::Create("Interfaces")->AddComponent<TestInputInterface>();
        // The data is filled in before Initialise, so the controller never sees the interface
        // without its values.
        in->Set(fingers, stopDuringAds, std::move(blocking));
        auto* controller =
            Engine::GameObject::Create("ZBInputController")->AddComponent<ZBInputController>();
        controller->Initialise(Engine::Ref<ZBCore::Interface::CoreInputInterface>(in));
        m_reader = Engine::GameObject::Create("Reader")->AddComponent<Reader>();
        m_reader->controller = controller;
        return controller;
    }
    // A press held for two frames, then released: what the reader saw over four frames.
    std::vector<std::string> Tap(int finger = 0) {
        // Clearing first lets a test tap several times and compare each result alone.
        m_reader->seen.clear();
        m_reader->finger = finger;
        // A queued event is taken up by the next Step. The four steps are therefore the press, one
        // frame held, the release and one idle frame, giving "DH", "H", "U" and "-".
        Input::QueueEvent(InputEvent::TouchDown(finger, {100, 100}));
        host.Step();
        host.Step();
        Input::QueueEvent(InputEvent::TouchUp(finger, {100, 100}));
        host.Step();
        host.Step();
        return m_reader->seen;
    }

    const std::vector<std::string> OPEN{"DH", "H", "U", "-"};
    const std::vector<std::string> BLOCKED{"-", "-", "-", "-"};
    Reader* m_reader = nullptr;
};

TEST_F(InputControllerTest, APressIsSeenInItsOwnFrameOnlyAndHeldUntilReleased) {
    ZBInputController* controller = Make();
    EXPECT_EQ(Tap(), OPEN);
    Input::QueueEvent(InputEvent::TouchDown(0, {1, 1}));
    host.Step();
    EXPECT_TRUE(controller->GetMouseButton(0)) << "held stays between frames";
    // The reader saw the press during the frame; asked after the frame, the controller no longer
    // reports it, while the held state remains.
    EXPECT_FALSE(controller->GetMouseButtonDown(0)) << "the press was cleared at the frame's end";
}

struct FingerCase {
    int maxFingers;
    int finger;
    bool answers;
};

void PrintTo(const FingerCase& c, std::ostream* os) {
    *os << "max " << c.maxFingers << " finger " << c.finger;
}

class Fingers : public InputControllerTest, public ::testing::WithParamInterface<FingerCase> {};

TEST_P(Fingers, OnlyFingersBelowTheCountAnswer) {
    const FingerCase& c = GetParam();
    Make(c.maxFingers);
    m_reader->finger = c.finger;
    // A touch needs a finger number of at least 0. The case of -1 therefore presses finger 0 and
    // asks the controller for -1, which must answer nothing although a finger is down.
    Input::QueueEvent(InputEvent::TouchDown(std::max(0, c.finger), {1, 1}));
    host.Step();
    EXPECT_EQ(m_reader->seen, (std::vector<std::string>{c.answers ? "DH" : "-"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Fingers,
                         ::testing::Values(FingerCase{1, 0, true}, FingerCase{1, 1, false},
                                           FingerCase{2, 1, true}, FingerCase{2, 2, false},
                                           FingerCase{1, -1, false}));

// ---- blockers

TEST_F(InputControllerTest, AListedPopUpBlocksInputWhileItIsOpen) {
    ZBInputController* controller = Make();
    PopUpInfo* popup = PopUpBase::ShowPopup<PopUpInfo>("Prefabs/Popups/TestInfo");
    // The pop-up has to be really open, otherwise the blocked taps below would say nothing about
    // it.
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(controller->showingPopUpCount(), 1u);
    EXPECT_EQ(Tap(), BLOCKED);
    Input::QueueEvent(InputEvent::TouchDown(0, {1, 1}));
    host.Step();
    // The block lies in the controller alone: code that asks the engine directly still gets the
    // press.
    EXPECT_TRUE(Input::GetMouseButton(0)) << "the engine's own input is not blocked";
    EXPECT_FALSE(controller->GetMouseButton(0));
    // The finger is released before the pop-up goes, so the tap at the end starts from a clean
    // state. The Step below takes in both the release and the destruction.
    Input::QueueEvent(InputEvent::TouchUp(0, {1, 1}));
    Engine::GameObject::Destroy(&popup->gameObject());
    host.Step();
    EXPECT_EQ(controller->showingPopUpCount(), 0u);
    EXPECT_EQ(Tap(), OPEN);
}

TEST_F(InputControllerTest, APopUpOfATypeNotListedLeavesInputOpen) {
    ZBInputController* controller = Make();
    // Its type is not that of the listed TestInfo template, so the controller does not count it.
    ASSERT_NE(PopUpBase::ShowPopup<PopUpForceConnection>("Prefabs/Popups/ForceConnection"),
              nullptr);
    EXPECT_EQ(controller->showingPopUpCount(), 0u);
    EXPECT_EQ(Tap(), OPEN);
}

TEST_F(InputControllerTest, TheTypeDecidesNotTheTemplate) {
    // The list names the offline pop-up's template; another template of that type blocks too.
    ZBInputController* controller = Make(1, true, {{"Prefabs/Popups/ForceConnection"}});
    ASSERT_NE(PopUpBase::ShowPopup<PopUpInfo>("Prefabs/Popups/TestInfo"), nullptr);
    EXPECT_EQ(controller->showingPopUpCount(), 0u);
    auto* model = Engine::Templates::Model("Prefabs/Popups/ForceConnection");
    ASSERT_NE(model, nullptr);
    // A copy under another name shares only the component type with the listed template, so a
    // match by path or name would miss it.
    Engine::GameObject* copy = Engine::GameObject::Instantiate(*model);
    copy->SetName("OtherOffline");
    ASSERT_NE(PopUpBase::ShowPopup<PopUpForceConnection>(copy), nullptr);
    // Two pop-ups are open at this point, but only the one of the listed type is counted.
    EXPECT_EQ(controller->showingPopUpCount(), 1u);
    EXPECT_EQ(Tap(), BLOCKED);
}

TEST_F(InputControllerTest, AnAdBlocksInputFromItsStartUntilItEndsOrFails) {
    ZBInputController* controller = Make();
    ZBAds::AdEvents::SendAdStartedShowEvent();
    EXPECT_TRUE(controller->interstitialShowing());
    EXPECT_EQ(Tap(), BLOCKED);
    // Despite its name this event marks the end of the ad: taps are blocked between the started
    // event and this one, and pass again after it.
    ZBAds::AdEvents::SendAdShownEvent("level_complete");
    EXPECT_EQ(Tap(), OPEN);
    ZBAds::AdEvents::SendAdStartedShowEvent();
    EXPECT_EQ(Tap(), BLOCKED);
    ZBAds::AdEvents::SendAdFailedShowEvent();
    EXPECT_EQ(Tap(), OPEN);
}

// The finger goes down before the ad and is never released.
TEST_F(InputControllerTest, TheAdsEndResetsTheEnginesInputForTheFrame) {
    Make();
    Input::QueueEvent(InputEvent::TouchDown(0, {1, 1}));
    host.Step();
    ASSERT_TRUE(Input::GetMouseButton(0));
    ZBAds::AdEvents::SendAdStartedShowEvent();
    ZBAds::AdEvents::SendAdShownEvent("x");
    // The reset works at once, without a Step in between, so a press held through the ad does not
    // count in the frame where the ad ends. The next frame reads the finger again.
    EXPECT_FALSE(Input::GetMouseButton(0));
    host.Step();
    EXPECT_TRUE(Input::GetMouseButton(0)) << "the finger is still down";
}

TEST_F(InputControllerTest, AdsNeverBlockWhenTheInterfaceSaysSo) {
    ZBInputController* controller = Make(1, /*stopDuringAds=*/false);
    ZBAds::AdEvents::SendAdStartedShowEvent();
    // The flag is not even set, so nothing has to be cleared when the ad ends.
    EXPECT_FALSE(controller->interstitialShowing());
    EXPECT_EQ(Tap(), OPEN);
}

TEST_F(InputControllerTest, ClosingAnyPopUpClearsTheAdFlag) {
    ZBInputController* controller = Make();
    // This type is not on the blocking list, which leaves the ad as the only reason for the
    // blocked tap below.
    PopUpForceConnection* offline =
        PopUpBase::ShowPopup<PopUpForceConnection>("Prefabs/Popups/ForceConnection");
    ASSERT_NE(offline, nullptr);
    ZBAds::AdEvents::SendAdStartedShowEvent();
    EXPECT_EQ(Tap(), BLOCKED);
    Engine::GameObject::Destroy(&offline->gameObject());
    // The flag is cleared when the closing of the pop-up is noticed, so a frame must run after
    // Destroy.
    host.Step();
    EXPECT_FALSE(controller->interstitialShowing()) << "no ad event came, yet input opens";
    EXPECT_EQ(Tap(), OPEN);
}

TEST_F(InputControllerTest, WhenDestroyedItHearsNoMoreEvents) {
    ZBInputController* controller = Make();
    Engine::GameObject::Destroy(&controller->gameObject());
    host.Step();
    ZBAds::AdEvents::SendAdStartedShowEvent();
    // Counts subscribers, not events sent: the controller must have left the list when it was
    // destroyed, or the event would still call into it.
    EXPECT_EQ(ZBAds::AdEvents::AdStartedShow.Count(), 0u);
    EXPECT_EQ(ZBCore::Events::CoreEvents::PopupShown.Count(), 1u) << "only the fixture's journal";
}

// The facade's gated queries, with and without a controller.
class ZBInputTest : public CoreTest::StartupFixture {};

TEST_F(ZBInputTest, AnswersThroughTheCoreAccessAndFalseWithoutAController) {
    // Asked before any core access exists: the facade has to answer false and not fail.
    EXPECT_FALSE(ZBCore::ZBInput::GetMouseButton(0)) << "no core access";
    auto* in = Engine::GameObject::Create("Interfaces")->AddComponent<TestInputInterface>();
    in->Set(1, true, {});
    auto* controller =
        Engine::GameObject::Create("ZBInputController")->AddComponent<ZBInputController>();
    controller->Initialise(Engine::Ref<ZBCore::Interface::CoreInputInterface>(in));
    // Everything but the controller is null or empty, since the facade needs nothing else for
    // these queries.
    ASSERT_TRUE(ZBCore::Ziroduzi::InitialiseCoreZiroduzi(nullptr, nullptr, {}, nullptr, nullptr,
                                                         nullptr, nullptr, controller, nullptr));
    Input::QueueEvent(InputEvent::TouchDown(0, {1, 1}));
    host.Step();
    EXPECT_TRUE(ZBCore::ZBInput::GetMouseButton(0));
    ZBAds::AdEvents::SendAdStartedShowEvent();
    // The finger is still down, so false shows that the facade asks the controller with its ad
    // gate and not the engine's input.
    EXPECT_FALSE(ZBCore::ZBInput::GetMouseButton(0));
    // The ad event reset of the other fixture does not apply here, so the test clears the
    // subscribers itself.
    ZBAds::AdEvents::Reset();
}

}  // namespace
