// Touch areas, the offset control and the virtual joystick driven by scripted
// input on a 1000-pixel-wide screen: the pointer through the input queue, the
// presses through the UI's pointer routing, as the host feeds them.
#include "../GameplayTestSupport.h"
#include "gameplay/controls/CanvasPositioningExtensions.h"
#include "gameplay/controls/IJoyControllable.h"
#include "gameplay/controls/IOffsetControllable.h"
#include "gameplay/controls/OffsetControl.h"
#include "gameplay/controls/TouchArea.h"
#include "gameplay/controls/VirtualJoystick.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITypes.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

using ZBGameplay::OffsetControl;
using ZBGameplay::TouchArea;
using ZBGameplay::VirtualJoystick;

// Notes what a drag control tells it: "start", "stop", "(x, y)" to 3 places.
class Receiver final : public Engine::Component,
                       public ZBGameplay::IOffsetControllable,
                       public ZBGameplay::IJoyControllable {
public:
    // Calls pile up here in the order they arrive, so a test can check both what was sent and
    // that, say, "stop" came after the last offset.
    std::vector<std::string> calls;

    // Three decimals hide float rounding, so 0.0600001 and 0.06 give the same string and the tests
    // can compare whole lists for equality.
    void ControlChanged(Engine::Vector2 offset) override {
        calls.push_back(fmt::format("({:.3f}, {:.3f})", offset.x, offset.y));
    }
    void ControlStop() override { calls.push_back("stop"); }
    void ControlStart() override { calls.push_back("start"); }

    // Hands over the list and leaves an empty one behind, so each expectation covers just the
    // calls since the previous Take. Calling it and ignoring the result drops what came before.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

// The scripted fingers all stay on this row, which is why the second number of the expected
// offsets is 0.000.
constexpr float Y = 800.0f;

class ControlsTest : public GameplayTest::GameplayFixture {
protected:
    // The width of 1000 makes the arithmetic easy: offsets are fractions of the width, so a
    // 60-pixel drag is 0.060. TouchArea keeps its press state and its event in statics shared by
    // the whole process, hence the reset before subscribing.
    void SetUp() override {
        GameplayFixture::SetUp();
        Engine::UI::RegisterUITypes();
        Engine::ComponentRegistry::Register<Receiver>("Test.Receiver");
        Engine::Screen::SetResolution(1000, 2000);
        TouchArea::Reset();
        // The handler captures this fixture and writes to its list, so it must not be called once
        // the test object is gone.
        TouchArea::Input.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                   [this](TouchArea::PressType press) {
                                       presses.push_back(press == TouchArea::DOWN ? "DOWN" : "UP");
                                   });
    }
    void TearDown() override {
        TouchArea::Reset();
        GameplayFixture::TearDown();
    }

    // A full-screen touch area on a canvas.
    TouchArea& MakeArea(const char* name = "Area") {
        // Both rectangles are stretched, the canvas over the screen and the area over the canvas,
        // so a press at any x a test uses lands on the area. The TouchArea is added last, when the
        // image is already in place.
        auto* canvas = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("Canvas");
        canvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        canvas->AddComponent<Engine::UI::Canvas>();
        auto* area =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>(name, canvas);
        area->transformAs<Engine::UI::RectTransform>()->Stretch();
        area->AddComponent<Engine::UI::Image>();
        return *area->AddComponent<TouchArea>();
    }

    // One frame each, as a host feeds a finger.
    void Press(float x) {
        // Both feeds are queued before the one step, so the touch position and the UI press belong
        // to the same frame. With the first alone the area would hear no press; with the second
        // alone the input queue would hold no touch position.
        Engine::Input::QueueEvent(Engine::InputEvent::TouchDown(0, {x, Y}));
        Engine::UI::EventSystem::QueuePointerDown({x, Y});
        frames.Step();
    }
    // Goes through the input queue alone: a drag is followed from the pointer position, without
    // any UI event.
    void MoveTo(float x) {
        Engine::Input::QueueEvent(Engine::InputEvent::TouchMove(0, {x, Y}));
        frames.Step();
    }
    // `onArea` false: the finger leaves the screen but the UI reports no release.
    void Release(float x, bool onArea = true) {
        Engine::Input::QueueEvent(Engine::InputEvent::TouchUp(0, {x, Y}));
        if (onArea) Engine::UI::EventSystem::QueuePointerUp({x, Y});
        frames.Step();
    }

    // Holds what TouchArea sent since SetUp. No test clears it, so an expectation on it lists the
    // presses of the whole test.
    std::vector<std::string> presses;
};

TEST_F(ControlsTest, OffsetControlWaitsForTheDeadZoneThenKeepsSendingUntilTheRelease) {
    MakeArea();
    auto* object = Engine::GameObject::Create("Offset");
    auto* receiver = object->AddComponent<Receiver>();
    auto* control = object->AddComponent<OffsetControl>();
    control->RegisterControllable(receiver);

    // "start" goes out with the press itself, before the finger has moved at all.
    Press(100);
    EXPECT_EQ(receiver->Take(), (std::vector<std::string>{"start"}));
    MoveTo(140);  // 0.04 of the width: inside the dead zone
    EXPECT_TRUE(receiver->Take().empty());
    EXPECT_FALSE(control->moving());
    // (160 - 100) / 1000 = 0.060, which is past the dead zone. The offset counts from the press
    // point and not from the edge of the dead zone, so the first value sent is already 0.060.
    MoveTo(160);
    EXPECT_EQ(receiver->Take(), (std::vector<std::string>{"(0.060, 0.000)"}));
    MoveTo(140);  // back inside: still sent once moving
    EXPECT_EQ(receiver->Take(), (std::vector<std::string>{"(0.040, 0.000)"}));
    // The release frame's updates run before the UI delivers the release.
    Release(140);
    EXPECT_EQ(receiver->Take(), (std::vector<std::string>{"(0.040, 0.000)", "stop"}));
    EXPECT_FALSE(control->mouseDown());
    // Without a new press, a pointer move after the release must send nothing.
    MoveTo(400);
    EXPECT_TRUE(receiver->Take().empty());
    EXPECT_EQ(presses, (std::vector<std::string>{"DOWN", "UP"}));
}

TEST_F(ControlsTest, OffsetControlResetRestartsTheDragWithoutLeavingMoving) {
    MakeArea();
    auto* object = Engine::GameObject::Create("Offset");
    auto* receiver = object->AddComponent<Receiver>();
    auto* control = object->AddComponent<OffsetControl>();
    control->RegisterControllable(receiver);
    Press(100);
    MoveTo(200);
    // The drag now counts from the finger's present place, x = 200, so the move to 210 sends 0.010
    // and not 0.110. That is smaller than the 0.04 a fresh drag holds back, yet it is sent,
    // because the control is still in its moving state.
    control->ResetOffset();
    MoveTo(210);
    EXPECT_EQ(receiver->Take(),
              (std::vector<std::string>{"start", "(0.100, 0.000)", "(0.010, 0.000)"}));
}

TEST_F(ControlsTest, WithoutAReceiverPressesAreIgnoredAndAnUpAloneStillStops) {
    MakeArea();
    auto* object = Engine::GameObject::Create("Offset");
    auto* receiver = object->AddComponent<Receiver>();
    auto* control = object->AddComponent<OffsetControl>();
    Press(100);
    MoveTo(300);
    EXPECT_FALSE(control->mouseDown());
    // Registering in the middle of a press does not pick the press up: the move to 400 sends
    // nothing, as the control has no drag under way. The release is still passed on, so the
    // receiver gets a "stop" with no "start" before it and has to cope with that.
    control->RegisterControllable(receiver);
    MoveTo(400);
    EXPECT_TRUE(receiver->Take().empty());
    Release(400);
    EXPECT_EQ(receiver->Take(), (std::vector<std::string>{"stop"}));
}

TEST_F(ControlsTest, JoystickDragsItsOriginBehindTheFingerAndShowsTheVisualThere) {
    Engine::SceneManager::LoadScene("Controls");
    frames.Step();  // loaded
    frames.Step();  // first frame: the joystick takes its own object's receiver
    auto* joystick = Engine::GameObject::FindObjectOfType<VirtualJoystick>();
    ASSERT_NE(joystick, nullptr);
    auto* receiver = joystick->GetComponent<Receiver>();
    Engine::GameObject* canvas = Engine::GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    Engine::Transform* stickTransform = canvas->transform().Find("Stick");
    ASSERT_NE(stickTransform, nullptr);
    Engine::GameObject* stick = &stickTransform->gameObject();
    // The visual is hidden until a press and hidden again by the release at the end of this test.
    ASSERT_FALSE(stick->activeSelf());

    Press(100);
    EXPECT_TRUE(stick->activeSelf());
    // Screen pixels become a share of the screen, are scaled to the canvas, then shifted by half
    // of it because the local origin is the centre: x = 100 gives 100 - 500 = -400, and y = 800
    // gives 800 - 1000 = -200.
    EXPECT_NEAR(stick->transform().localPosition().x, 100.0f / 1000.0f * 1000.0f - 500.0f, 1e-3);
    EXPECT_NEAR(stick->transform().localPosition().y, 800.0f / 2000.0f * 2000.0f - 1000.0f, 1e-3);
    MoveTo(600);  // 0.5 of the width: held at 0.3, origin 300 px behind the finger
    EXPECT_NEAR(joystick->initialMousePress().x, 300.0f, 1e-3);
    // The visual follows the moved origin and not the finger: 300 - 500 = -200.
    EXPECT_NEAR(stick->transform().localPosition().x, -200.0f, 1e-3);
    // Now 500 - 300 = 200 pixels, or 0.200, is within the 0.3 limit, so the origin stays at 300.
    // Had it stayed at the press point of 100, the distance would be 0.4 and the limit would still
    // apply.
    MoveTo(500);
    EXPECT_EQ(receiver->Take(),
              (std::vector<std::string>{"start", "(0.300, 0.000)", "(0.200, 0.000)"}));
    EXPECT_NEAR(joystick->initialMousePress().x, 300.0f, 1e-3);
    Release(500);
    // As with the offset control, the update of the release frame sends one last offset before
    // "stop" arrives.
    EXPECT_EQ(receiver->Take(), (std::vector<std::string>{"(0.200, 0.000)", "stop"}));
    EXPECT_FALSE(stick->activeSelf());
}

// One drag to the right: `drag` is in pixels from the press point, and `first` is the offset
// expected right after "start".
struct FactorCase {
    const char* control;
    float factor;
    float drag;
    const char* first;
};
// GoogleTest finds this overload by argument type and uses it to name the case in a failure
// message instead of dumping its bytes.
void PrintTo(const FactorCase& c, std::ostream* os) {
    *os << c.control << " factor " << c.factor << " drag " << c.drag;
}

// ControlsTest is already a test fixture, so just the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ControlsFactorTest : public ControlsTest, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(ControlsFactorTest, TheFactorScalesEveryOffsetSent) {
    const FactorCase& c = GetParam();
    MakeArea();
    auto* object = Engine::GameObject::Create("Control");
    auto* receiver = object->AddComponent<Receiver>();
    // The conversion makes this a comparison of text; comparing the two char pointers would
    // compare addresses.
    if (std::string(c.control) == "offset") {
        auto* control = object->AddComponent<OffsetControl>();
        control->SetFactor(c.factor);
        control->RegisterControllable(receiver);
    } else {
        auto* joystick = object->AddComponent<VirtualJoystick>();
        frames.Step();  // its first frame takes the receiver on its object
        joystick->SetFactor(c.factor);
    }
    Press(100);
    MoveTo(100 + c.drag);
    const auto calls = receiver->Take();
    // Two calls are needed before index 1 may be read: "start" from the press and one offset from
    // the single move frame.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], c.first);
}

// 60 pixels are 0.060, doubled to 0.120 by factor 2. The last case fixes the order of the steps:
// 500 pixels are 0.5, held at 0.3 first and then doubled to 0.600. Scaling before the limit would
// give 0.300.
INSTANTIATE_TEST_SUITE_P(Controls, ControlsFactorTest,
                         ::testing::Values(FactorCase{"offset", 1, 60, "(0.060, 0.000)"},
                                           FactorCase{"offset", 2, 60, "(0.120, 0.000)"},
                                           FactorCase{"joystick", 1, 60, "(0.060, 0.000)"},
                                           FactorCase{"joystick", 2, 60, "(0.120, 0.000)"},
                                           FactorCase{"joystick", 2, 500, "(0.600, 0.000)"}));

TEST_F(ControlsTest, JoystickInFixedStepModeDragsOnlyOnPhysicsSteps) {
    MakeArea();
    auto* object = Engine::GameObject::Create("Stick");
    auto* receiver = object->AddComponent<Receiver>();
    auto* joystick = object->AddComponent<VirtualJoystick>();
    frames.Step();
    // The joystick already took this receiver in the frame before; registering it again with true
    // switches the drag to the fixed step.
    joystick->RegisterControllable(receiver, true);
    Press(100);
    receiver->Take();
    // Queued by hand because MoveTo would also run a normal frame, and this move has to meet a
    // frame of zero length first.
    Engine::Input::QueueEvent(Engine::InputEvent::TouchMove(0, {200, Y}));
    frames.Step(0.0);  // no fixed step in a frame of no time
    EXPECT_TRUE(receiver->Take().empty());
    // The move is not lost in the empty frame: the next frame with a physics step sends it.
    frames.Step();
    EXPECT_FALSE(receiver->Take().empty());
}

TEST_F(ControlsTest, DisablingAPressedAreaSendsOneUpAndDestroyingItThenSendsNone) {
    TouchArea& area = MakeArea();
    auto* object = Engine::GameObject::Create("Stick");
    auto* receiver = object->AddComponent<Receiver>();
    object->AddComponent<VirtualJoystick>();
    frames.Step();
    Press(100);
    ASSERT_TRUE(TouchArea::s_pressed);
    // The "UP" is sent at once, inside SetActive, as the pressed flag is checked before any
    // further frame runs. Destroying the object afterwards must find the press already ended, or
    // subscribers would be told twice.
    area.gameObject().SetActive(false);
    EXPECT_FALSE(TouchArea::s_pressed);
    Engine::GameObject::Destroy(&area.gameObject());
    frames.Step();
    EXPECT_EQ(presses, (std::vector<std::string>{"DOWN", "UP"}));
    EXPECT_EQ(receiver->Take(), (std::vector<std::string>{"start", "stop"}));
}

TEST_F(ControlsTest, DestroyingAPressedAreaSendsOneUp) {
    TouchArea& area = MakeArea();
    Press(100);
    // Here nothing disables the area first, so destruction by itself has to end the press.
    Engine::GameObject::Destroy(&area.gameObject());
    frames.Step();
    EXPECT_EQ(presses, (std::vector<std::string>{"DOWN", "UP"}));
}

TEST_F(ControlsTest, ScreenTransitionEndsAPressOnceOnAReleaseAnywhere) {
    TouchArea& area = MakeArea();
    area.SetWorkInScreenTransition(true);
    Press(100);
    Release(900, false);  // the area hears no pointer-up
    EXPECT_EQ(presses, (std::vector<std::string>{"DOWN", "UP"}));
    EXPECT_FALSE(TouchArea::s_pressed);
    EXPECT_FALSE(area.workInScreenTransition());
    // Once only: the next press needs the area's own pointer-up.
    Engine::UI::EventSystem::Reset();
    Press(100);
    Release(900, false);
    // The first release used up the transition flag, so this one, away from the area, leaves the
    // press open and no second "UP" follows.
    EXPECT_EQ(presses, (std::vector<std::string>{"DOWN", "UP", "DOWN"}));
    EXPECT_TRUE(TouchArea::s_pressed);
}

TEST_F(ControlsTest, DisablingAPressedJoystickStopsItsReceiverOnce) {
    MakeArea();
    auto* object = Engine::GameObject::Create("Stick");
    auto* receiver = object->AddComponent<Receiver>();
    auto* joystick = object->AddComponent<VirtualJoystick>();
    frames.Step();
    Press(100);
    // Disabling sends the "stop". The destruction and the real release that follow must not add
    // another, while the touch area, which is independent of the joystick, still reports its "UP".
    joystick->SetEnabled(false);
    Engine::GameObject::Destroy(joystick);
    Release(100);
    EXPECT_EQ(receiver->Take(), (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(presses, (std::vector<std::string>{"DOWN", "UP"}));
}

TEST_F(ControlsTest, ScreenToCanvasPositionCentresOnTheCanvasRectangle) {
    auto* object = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("Canvas");
    auto* rect = object->transformAs<Engine::UI::RectTransform>();
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetSizeDelta({800.0f, 1600.0f});
    auto* canvas = object->AddComponent<Engine::UI::Canvas>();
    // The canvas is 800 by 1600 on a screen of 1000 by 2000: x = 250 / 1000 * 800 - 400 = -200 and
    // y = 1500 / 2000 * 1600 - 800 = 400. The depth of 7 is dropped and comes back as 0.
    const Engine::Vector3 p = ZBGameplay::CanvasPositioningExtensions::ScreenToCanvasPosition(
        *canvas, {250.0f, 1500.0f, 7.0f});
    EXPECT_NEAR(p.x, -200.0f, 1e-3);
    EXPECT_NEAR(p.y, 400.0f, 1e-3);
    EXPECT_EQ(p.z, 0.0f);
}

}  // namespace
