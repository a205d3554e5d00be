// The indicators at the screen's edges (hidden, forced, clamped, gliding,
// projected, notified) and a UI element following a world object, the text
// look-up against a real language table, the frame counter's samples, the
// swipe detector's directions and speeds, and the clock freeze.

#include "gameplay/GameplayTestSupport.h"

#include "PackagedPaths.h"
#include "core/Localisation/TextManager.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "game/PeripheryTypes.h"
#include "game/ui/FrameCounterWidget.h"
#include "game/ui/OnScreenIndicators.h"
#include "game/ui/SwipeDetector.h"
#include "game/ui/TextRendererText.h"
#include "game/ui/TimeStopper.h"
#include "game/ui/UIFollowWorldSpaceObject.h"
#include "game/ui/UITextLookup.h"
#include "platform/camera/Camera.h"
#include "platform/device/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gmock/gmock.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Engine::GameObject;
using Engine::Vector3;

// Gives the tests a fixed 1080 by 1920 screen and the periphery types on top of the gameplay
// fixture, plus helpers that build a camera, a canvas, indicators and targets. The expected pixel
// positions below follow from this resolution and from the camera's size, so changing either means
// working them out again.
class PeripheryUIFixture : public GameplayTest::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        RegisterPeripheryTypes();
        Engine::Screen::SetResolution(1080, 1920);
    }
    // These calls undo process-wide state that a test may leave behind, before the base fixture
    // goes down. Show() reverses a Hide(), and the null clock drops a lambda that refers to a
    // local variable of a finished test. Reset() lets go of the text manager, which is a member of
    // a derived fixture and dies soon after.
    void TearDown() override {
        OnScreenIndicators::Show();
        FrameCounterWidget::SetClock(nullptr);
        ZBCore::Ziroduzi::Reset();
        GameplayFixture::TearDown();
    }

    // Orthographic, 5 units half height (2.8125 half width), looking along +z from z = -10.
    static Engine::Camera& MakeCamera() {
        GameObject* object = GameObject::Create("Main Camera");
        object->SetTag(Engine::Camera::MAIN_CAMERA_TAG);
        object->transform().SetPosition({0, 0, -10});
        auto* camera = object->AddComponent<Engine::Camera>();
        camera->SetOrthographic(true);
        // The full height of 10 units fills 1920 pixels, so one unit is 192 pixels. A target at x
        // = 1 therefore belongs at 192 on the canvas, measured from the centre.
        camera->SetOrthographicSize(5.0f);
        return *camera;
    }

    // A screen-sized rectangle holding the indicators, and their model.
    OnScreenIndicators& MakeIndicators(const std::string& flags) {
        MakeCamera();
        auto* canvas = GameObject::CreateWithTransform<Engine::UI::RectTransform>("Canvas");
        auto* rect = canvas->transformAs<Engine::UI::RectTransform>();
        // With both anchors at the centre point the size delta is the full size, so the rectangle
        // is exactly as large as the screen. Local positions then run from -540 to 540 across and
        // from -960 to 960 up.
        rect->SetAnchorMin({0.5f, 0.5f});
        rect->SetAnchorMax({0.5f, 0.5f});
        rect->SetSizeDelta({1080.0f, 1920.0f});
        GameObject* model = GameObject::Create("Arrow");
        model->SetActive(false);
        auto* holder =
            GameObject::CreateWithTransform<Engine::UI::RectTransform>("Indicators", canvas);
        // The holder stays inactive until the flags and the model are in place, so the component
        // does not become active half configured. Activating it must remain the last step.
        holder->SetActive(false);
        auto* indicators = holder->AddComponent<OnScreenIndicators>();
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a reference.
        EXPECT_TRUE(GameplayTest::SetFields(*indicators, flags));
        indicators->SetIndicatorModel(model);
        holder->SetActive(true);
        return *indicators;
    }

    static GameObject* Target(const Vector3& at) {
        GameObject* target = GameObject::Create("Target");
        target->transform().SetPosition(at);
        return target;
    }
    // Targets are indexed in the order they were added. at() throws for an index past the end, and
    // the result is null when the indicator is gone.
    static GameObject* IndicatorOf(const OnScreenIndicators& indicators, std::size_t i = 0) {
        return indicators.targetData().at(i).indicator.Get();
    }
};

// One row of the placement table. The field follower picks the path: null tests an edge indicator
// built with flags, while a string holds the fields of a following UI element.
struct PlacementCase {
    const char* name;
    const char* flags;
    Vector3 target;
    // How many frames run before the position is read. The count matters for a gliding indicator,
    // which is still on its way after 3 frames and has arrived after 200.
    int frames;
    bool shown;
    Vector3 local;  // where the indicator sits, when shown
    // Instead of an indicator: a UI element that follows the target with this offset.
    const char* follower = nullptr;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class IndicatorPlacementTest : public PeripheryUIFixture,
                               public ::testing::WithParamInterface<PlacementCase> {};

// Both paths end with an object whose local position is compared in canvas pixels, so one set of
// checks serves the edge indicators and the follower.
TEST_P(IndicatorPlacementTest, PlacesTheIndicator) {
    const PlacementCase& c = GetParam();
    OnScreenIndicators& indicators = MakeIndicators(c.flags);
    GameObject* target = Target(c.target);
    GameObject* indicator = nullptr;
    if (c.follower) {
        // MakeIndicators() puts the indicators' holder directly under the canvas object, so the
        // parent is that canvas. The Canvas component is added here because the helper leaves it
        // out.
        GameObject& canvasObject = indicators.transform().parent()->gameObject();
        auto* canvas = canvasObject.AddComponent<Engine::UI::Canvas>();
        indicator =
            GameObject::CreateWithTransform<Engine::UI::RectTransform>("Follower", &canvasObject);
        // As with the indicators, the element is switched on only after its offset, target and
        // canvas have been set.
        indicator->SetActive(false);
        auto* follow = indicator->AddComponent<UIFollowWorldSpaceObject>();
        EXPECT_TRUE(GameplayTest::SetFields(*follow, c.follower));
        follow->SetTarget(&target->transform());
        follow->SetCanvas(canvas);
        indicator->SetActive(true);
        frames.RunFrames(c.frames);
    } else {
        OnScreenIndicators::AddTarget(target);
        frames.RunFrames(c.frames);
        indicator = IndicatorOf(indicators);
    }
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->activeSelf(), c.shown);
    // A hidden indicator has no meaningful position, so rows with shown = false leave local empty
    // and stop here.
    if (!c.shown) return;
    const Vector3 at = indicator->transform().localPosition();
    EXPECT_NEAR(at.x, c.local.x, 0.5f);
    EXPECT_NEAR(at.y, c.local.y, 0.5f);
}

// The glide: 0.005 of the screen's diagonal (about 11.01) a frame.
const float GLIDE = 0.005f * std::sqrt(1080.0f * 1080.0f + 1920.0f * 1920.0f);

INSTANTIATE_TEST_SUITE_P(
    Indicators, IndicatorPlacementTest,
    ::testing::Values(
        PlacementCase{"AheadOnScreenIsHidden", "{}", {0, 0, 0}, 1, false, {}},
        PlacementCase{"ForcedAheadSitsOverTheTarget",
                      R"({"m_forceShowOnScreen": true})",
                      {0, 0, 0},
                      1,
                      true,
                      {0, 0, 0}},
        PlacementCase{"ForcedInTheCornerSits50InsideTheEdges",
                      R"({"m_forceShowOnScreen": true})",
                      {2.8f, 4.99f, 0},
                      1,
                      true,
                      {490, 910, 0}},
        PlacementCase{
            "OffScreenGlidesTowardTheEdge", "{}", {100, 0, 0}, 3, true, {3 * GLIDE, 0, 0}},
        PlacementCase{
            "OffScreenReachesTheEdgeAndStays", "{}", {-100, -100, 0}, 200, true, {-490, -910, 0}},
        PlacementCase{"ClearOnExitShowsItWhileOnScreen",
                      R"({"m_clearOnScreenExit": true})",
                      {1, 0, 0},
                      1,
                      true,
                      {192, 0, 0}},
        // A UI element kept over a world object, its offset added on the canvas.
        PlacementCase{"AFollowerSitsOverTheTargetPlusItsOffset",
                      "{}",
                      {1, 0, 0},
                      2,
                      true,
                      {202, 20, 0},
                      R"({"m_offset": [10, 20]})"}),
    [](const auto& info) { return std::string(info.param.name); });

// The search walks from the target along its forward direction in steps of one unit and gives up
// after 1000. From x = 100 it ends at 100 + 1000 = 1100. After the move to 200 it ends at 1200,
// which shows that a failed result is not reused.
TEST_F(PeripheryUIFixture, AProjectionThatNeverReachesTheScreenIsSearchedAgainEachFrame) {
    OnScreenIndicators& indicators = MakeIndicators(R"({"m_projectDirection": true})");
    GameObject* target = Target({100, 0, 0});
    target->transform().SetForward({1, 0, 0});  // away from the view
    OnScreenIndicators::AddTarget(target);
    frames.Step();
    const auto& data = indicators.targetData().at(0);
    EXPECT_FALSE(data.projectionCalculated);
    EXPECT_NEAR(data.projectedPosition.x, 1100.0f, 1e-2f);  // the 1000th point
    target->transform().SetPosition({200, 0, 0});
    frames.Step();
    EXPECT_FALSE(indicators.targetData().at(0).projectionCalculated);
    EXPECT_NEAR(indicators.targetData().at(0).projectedPosition.x, 1200.0f, 1e-2f);
}

// Starting at x = -10 and walking right one unit at a time, the point at -3 is still outside the
// half width of 2.8125 and the one at -2 is the first inside.
TEST_F(PeripheryUIFixture, AProjectionThatReachesTheScreenIsKept) {
    OnScreenIndicators& indicators = MakeIndicators(R"({"m_projectDirection": true})");
    GameObject* target = Target({-10, 0, 0});
    target->transform().SetForward({1, 0, 0});  // toward the view
    OnScreenIndicators::AddTarget(target);
    frames.Step();
    const auto& data = indicators.targetData().at(0);
    EXPECT_TRUE(data.projectionCalculated);
    EXPECT_NEAR(data.projectedPosition.x, -2.0f, 1e-3f);  // the first step inside
    target->transform().SetPosition({-50, 0, 0});
    frames.Step();
    EXPECT_NEAR(indicators.targetData().at(0).projectedPosition.x, -2.0f, 1e-3f);
}

TEST_F(PeripheryUIFixture, EnterAndExitRunOnceEachAndExitNeverBeforeEnter) {
    MakeIndicators("{}");
    GameObject* target = Target({100, 0, 0});
    std::vector<std::string> calls;
    OnScreenIndicators::AddTarget(
        target, [&] { calls.push_back("enter"); }, [&] { calls.push_back("exit"); });
    frames.RunFrames(2);  // off screen, never seen: no exit
    EXPECT_TRUE(calls.empty());
    // The target comes into view and leaves twice. The second round must add nothing to the list,
    // since each callback runs once per target.
    for (const Vector3 at :
         {Vector3{0, 0, 0}, Vector3{100, 0, 0}, Vector3{0, 0, 0}, Vector3{100, 0, 0}}) {
        target->transform().SetPosition(at);
        frames.RunFrames(2);
    }
    EXPECT_THAT(calls, ::testing::ElementsAre("enter", "exit"));
}

// With this flag, being off screen has two outcomes: a target that has not been seen yet gets an
// indicator, while one that has been on screen and left loses it. The middle step at the origin is
// what switches from the first to the second.
TEST_F(PeripheryUIFixture, ClearOnExitHidesTheIndicatorOnceTheTargetLeavesAgain) {
    OnScreenIndicators& indicators = MakeIndicators(R"({"m_clearOnScreenExit": true})");
    GameObject* target = Target({100, 0, 0});
    OnScreenIndicators::AddTarget(target);
    frames.Step();
    EXPECT_TRUE(IndicatorOf(indicators)->activeSelf());  // never seen yet: shown at the edge
    target->transform().SetPosition({0, 0, 0});
    frames.Step();
    target->transform().SetPosition({100, 0, 0});
    frames.Step();
    EXPECT_FALSE(IndicatorOf(indicators)->activeSelf());
}

TEST_F(PeripheryUIFixture, RemovingATargetDestroysOnlyItsIndicator) {
    OnScreenIndicators& indicators = MakeIndicators("{}");
    GameObject* kept = Target({100, 0, 0});
    OnScreenIndicators::AddTarget(kept);
    // Removing an unknown target must leave the list alone, hence the size check straight after.
    OnScreenIndicators::RemoveTarget(Target({5, 5, 5}));  // never added
    ASSERT_EQ(indicators.targetData().size(), 1u);
    GameObject* gone = Target({-100, 0, 0});
    OnScreenIndicators::AddTarget(gone);
    // The reference is taken while the indicator still exists and turns empty once the object is
    // destroyed. A raw pointer would dangle and could not be tested.
    const Engine::Ref<GameObject> goneIndicator(IndicatorOf(indicators, 1));
    OnScreenIndicators::RemoveTarget(gone);
    frames.Step();
    EXPECT_EQ(indicators.targetData().size(), 1u);
    EXPECT_FALSE(goneIndicator.Get());
    EXPECT_TRUE(IndicatorOf(indicators)->activeSelf());
    OnScreenIndicators::Hide();
    frames.Step();
    EXPECT_FALSE(IndicatorOf(indicators)->activeSelf());
}

// ---- The text look-up -------------------------------------------------------

class TextLookupTest : public PeripheryUIFixture {
protected:
    void SetUp() override {
        PeripheryUIFixture::SetUp();
        // The resource root is set before the manager initialises, so that it already reads the
        // packaged language data. The strings expected below, such as COLLECT, come from the
        // English table.
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        m_texts.Initialise();
        m_texts.localisationManager()->SetLanguage("en");
        ZBCore::Ziroduzi::InitialiseLocalisationZiroduzi(&m_texts);
    }

    struct Counter final : UITextLookup::IDelegate {
        void OnTextLocalised() override { ++calls; }
        int calls = 0;
    };

    // The access layer is given this object's address, so it must outlive the test body. The base
    // TearDown resets that layer before members are destroyed.
    ZBLocalisation::TextManager m_texts;
};

TEST_F(TextLookupTest, AKeyTheTableLacksLeavesTheTextAndSkipsTheDelegate) {
    GameObject* object = GameObject::Create("Label");
    // The authored text and the delegate are in place before the look-up first becomes active, so
    // anything it did on activation would show up in the checks.
    object->SetActive(false);
    auto* text = object->AddComponent<Engine::UI::Text>();
    text->SetText("as authored");
    auto* lookup = object->AddComponent<UITextLookup>();
    Counter counter;
    lookup->SetDelegate(&counter);
    object->SetActive(true);
    lookup->SetText("Generic.NoSuchKey");
    EXPECT_EQ(text->text(), "as authored");
    EXPECT_EQ(counter.calls, 0);
    lookup->SetText("Generic.CollectButton");
    EXPECT_EQ(text->text(), "COLLECT");
    EXPECT_EQ(counter.calls, 1);
    // Writing to the text component directly makes a repeated look-up visible: if the same key
    // were applied again, the text would go back to COLLECT and the count would rise to 2.
    text->SetText("changed");
    lookup->SetText("Generic.CollectButton");  // the same key again: nothing
    EXPECT_EQ(text->text(), "changed");
    EXPECT_EQ(counter.calls, 1);
}

// The world-space text is added first, yet the screen-space one receives the string. The supported
// list decides, not the order of the components, and just one component is written.
TEST_F(TextLookupTest, TheTextRenderersKindsAreSetInTheListsOrder) {
    GameObject* object = GameObject::Create("Label");
    auto* world = object->AddComponent<WorldSpaceText>();
    auto* screen = object->AddComponent<ScreenSpaceText>();
    auto* lookup = object->AddComponent<UITextLookup>();
    lookup->SetText("Generic.GameName");
    EXPECT_EQ(screen->text(), "Police Chase");
    EXPECT_EQ(world->text(), "");
    EXPECT_EQ(UITextLookup::SUPPORTED_TEXT_COMPONENTS.front(), "UI.Text");
}

// ---- The frame counter ------------------------------------------------------

TEST_F(PeripheryUIFixture, TheFrameCounterKeeps30SamplesAndSkipsFramesInOneMillisecond) {
    std::int64_t now = 1000;
    FrameCounterWidget::SetClock([&now] { return now; });
    GameObject* object = GameObject::Create("Fps");
    auto* text = object->AddComponent<Engine::UI::Text>();
    auto* counter = object->AddComponent<FrameCounterWidget>();
    // The engine's frame time stays at 0.02 seconds, which would mean 50 frames a second
    // throughout. The final reading of 100 therefore has to come from the replaced clock.
    frames.SetDeltaTime(0.02);
    for (int i = 0; i < 40; ++i) {
        // The first 10 frames give 1000 / 20 = 50 and the next 30 give 1000 / 10 = 100. With room
        // for 30 samples, the slow ones have just been pushed out at the end, so even the oldest
        // sample reads 100.
        now += i < 10 ? 20 : 10;  // 50 then 100 frames a second
        frames.Step();
    }
    ASSERT_EQ(counter->samples().size(), 30u);
    EXPECT_FLOAT_EQ(counter->samples().front(), 100.0f);
    EXPECT_EQ(text->text(), "FPS: 100");
    frames.RunFrames(3);  // the clock stands still: no rate, no infinity
    EXPECT_EQ(counter->samples().size(), 30u);
    EXPECT_EQ(text->text(), "FPS: 100");
}

// ---- The swipe detector -----------------------------------------------------

struct SwipeCase {
    const char* name;
    // Pixels from press to release, with y growing upward.
    Engine::Vector2 drag;
    // The length of the frame that handles the release, which is the time between press and
    // release.
    double seconds;
    const char* expected;  // "" for none
};
void PrintTo(const SwipeCase& c, std::ostream* os) {
    *os << c.name;
}

class SwipeDetectorTest : public PeripheryUIFixture,
                          public ::testing::WithParamInterface<SwipeCase> {};

// Press and release are handled in two separate frames. The 0.1 seconds of the first pass before
// the press is seen, so only c.seconds counts towards the speed.
TEST_P(SwipeDetectorTest, RunsTheActionOfTheDrag) {
    const SwipeCase& c = GetParam();
    auto* detector = GameObject::Create("Swipes")->AddComponent<SwipeDetector>();
    std::vector<std::string> ran;
    // The four actions write to one list, so a wrong action or an extra one fails the comparison
    // as surely as a missing one.
    detector->onSwipeUp.Subscribe([&] { ran.push_back("up"); });
    detector->onSwipeDown.Subscribe([&] { ran.push_back("down"); });
    detector->onSwipeLeft.Subscribe([&] { ran.push_back("left"); });
    detector->onSwipeRight.Subscribe([&] { ran.push_back("right"); });
    const Engine::Vector2 start{540.0f, 960.0f};
    Engine::Input::QueueEvent(Engine::InputEvent::MouseDown(0, start));
    frames.Step(0.1);
    Engine::Input::QueueEvent(Engine::InputEvent::MouseUp(0, start + c.drag));
    frames.Step(c.seconds);
    // An empty expected string starts with the terminating zero, which makes this false and
    // demands that nothing ran.
    if (*c.expected)
        EXPECT_THAT(ran, ::testing::ElementsAre(c.expected));
    else
        EXPECT_TRUE(ran.empty());
}

// Sideways drags run the action named after the opposite side. A drag of 200 pixels in 0.1 seconds
// is 2000 a second and counts, while 0.2 seconds halves that to 1000 and does not. The 50 pixel
// drag moves at 5000 a second and still fails, so distance has its own minimum. The downward drag
// leans 10 pixels sideways to show that the larger axis wins.
INSTANTIATE_TEST_SUITE_P(
    Swipes, SwipeDetectorTest,
    ::testing::Values(SwipeCase{"LeftwardRunsTheRightAction", {-200, 0}, 0.1, "right"},
                      SwipeCase{"RightwardRunsTheLeftAction", {200, 0}, 0.1, "left"},
                      SwipeCase{"UpwardRunsUp", {0, 200}, 0.1, "up"},
                      SwipeCase{"DownwardRunsDown", {10, -200}, 0.1, "down"},
                      SwipeCase{"TooSlowRunsNothing", {-200, 0}, 0.2, ""},
                      SwipeCase{"TooShortRunsNothing", {-50, 0}, 0.01, ""},
                      SwipeCase{"NoTimeBetweenRunsNothing", {-200, 0}, 0.0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The clock freeze -------------------------------------------------------

Engine::Routine WaitScaled(bool* done) {
    // This wait counts scaled time, so it makes no progress while the time scale is 0.
    co_await Engine::WaitForSeconds(0.5);
    *done = true;
}
Engine::Routine WaitReal(bool* done) {
    // This one counts real time and finishes whatever the scale is.
    co_await Engine::WaitForSecondsRealtime(0.5);
    *done = true;
}

TEST_F(PeripheryUIFixture, ScaledWaitsFreezeUnderATimeStopperWhileRealTimeWaitsRun) {
    // A scale other than 1 lets the last part tell a restored value from a plain reset to normal
    // speed.
    Engine::Time::SetTimeScale(0.75f);
    GameObject* stopper = GameObject::Create("Stop");
    stopper->AddComponent<TimeStopper>();
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
    auto* host = GameObject::Create("Waits")->AddComponent<GameplayTest::Host>();
    bool scaled = false, real = false;
    host->StartRoutine(WaitScaled(&scaled));
    host->StartRoutine(WaitReal(&real));
    Engine::Time::SetTimeScale(1.0f);  // someone else sets it: frozen again next frame
    frames.RunFrames(4);
    EXPECT_TRUE(real);
    EXPECT_FALSE(scaled);
    GameObject::Destroy(stopper);
    frames.Step();
    // The stopper gives back the 0.75 it found when it was added, not the 1.0 that was set while
    // it was active.
    EXPECT_EQ(Engine::Time::timeScale(), 0.75f);
    frames.RunFrames(3);
    EXPECT_TRUE(scaled);
}

}  // namespace
