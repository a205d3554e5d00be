/*
 * Checks which object a pointer press reaches and what follows from it: clicks, selection, sounds,
 * persistent calls, and the order and alpha of the draw list. The routing table builds one scene
 * of two overlapping canvases, may apply a change, clicks one point and compares the names the
 * buttons logged. The other tests drive EventSystem directly or queue presses for a frame step.
 * Buttons log into vectors owned by the test body, so those must be alive whenever a press is
 * delivered.
 */
#include "UITestSupport.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UISystem.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <ostream>

using Engine::GameObject;
using Engine::Rect;
using Engine::Vector2;
using Engine::UI::Button;
using Engine::UI::Canvas;
using Engine::UI::CanvasGroup;
using Engine::UI::EventSystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using UITest::MakeButton;
using UITest::MakeCanvas;
using UITest::MakeRect;

namespace {

class PointerTest : public UITest::UIFixture {};

// Two canvases: "Front" (order 1, made first) holds the button "High" over
// part of the screen; "Back" (order 0) holds "Low" over all of it.
struct Scene {
    GameObject* front;
    GameObject* back;
    std::map<std::string, Button*> buttons;
    // The buttons get a pointer to this vector, so a Scene must not be copied or moved once Build
    // has run.
    std::vector<std::string> clicks;
};

// Within High's square from 100 to 400 and, as Low fills the screen, also over Low. The rows at
// this point therefore turn on which of the two is on top.
const Vector2 INSIDE_HIGH{200, 200};
// Over Low but not High. It also falls in the button Over, 700 to 900 by 1400 to 1600, in the rows
// that add one.
const Vector2 OUTSIDE_HIGH{800, 1500};

struct RoutingCase {
    const char* name;
    // Runs after Build and before the press. Empty means the scene as built; the test checks for
    // that, since calling an empty std::function throws.
    std::function<void(Scene&)> change;
    Vector2 press;
    // Empty when the press is swallowed: something covers the point without clicking, and nothing
    // behind it may click instead.
    std::vector<std::string> clicked;
};

void PrintTo(const RoutingCase& c, std::ostream* os) {
    *os << c.name;
}

class PointerRoutingTest : public UITest::UIFixture,
                           public ::testing::WithParamInterface<RoutingCase> {
protected:
    // Front is made first yet has the higher order, so creation order and sorting order disagree
    // and the rows can tell which one decides.
    void Build(Scene& s) {
        s.front = MakeCanvas("Front", 1);
        s.back = MakeCanvas("Back", 0);
        s.buttons["High"] = MakeButton("High", s.front, Rect(100, 100, 300, 300), &s.clicks);
        s.buttons["Low"] = MakeButton("Low", s.back, Rect(0, 0, 1080, 1920), &s.clicks);
    }
};

TEST_P(PointerRoutingTest, APressReachesTheTopMostTarget) {
    const RoutingCase& c = GetParam();
    Scene s;
    Build(s);
    if (c.change) c.change(s);
    EventSystem::Click(c.press);
    EXPECT_EQ(s.clicks, c.clicked);
}

// At equal order 0 the canvas met later, Back, lies on top, so Low clicks. Turning off raycast
// blocking, the raycast target, the object or the canvas takes High out of the search, and the
// press falls to Low. Turning off interactability, on the button or through a group, leaves High
// in the way, so no button clicks.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerRoutingTest,
    ::testing::Values(
        RoutingCase{"the_higher_canvas_wins", {}, INSIDE_HIGH, {"High"}},
        RoutingCase{"outside_it_the_lower_one_takes_it", {}, OUTSIDE_HIGH, {"Low"}},
        RoutingCase{"sorting_order_not_hierarchy_order",
                    [](Scene& s) { s.front->GetComponent<Canvas>()->SetSortingOrder(-1); },
                    INSIDE_HIGH,
                    {"Low"}},
        RoutingCase{"equal_orders_go_by_the_order_met",
                    [](Scene& s) { s.front->GetComponent<Canvas>()->SetSortingOrder(0); },
                    INSIDE_HIGH,
                    {"Low"}},
        RoutingCase{
            "a_later_sibling_is_on_top",
            [](Scene& s) { MakeButton("Over", s.back, Rect(700, 1400, 200, 200), &s.clicks); },
            OUTSIDE_HIGH,
            {"Over"}},
        RoutingCase{"moved_first_it_is_below",
                    [](Scene& s) {
                        auto* over =
                            MakeButton("Over", s.back, Rect(700, 1400, 200, 200), &s.clicks);
                        // Low now comes after Over among the children of Back, so it lies on top
                        // and takes the press.
                        over->transform().SetAsFirstSibling();
                    },
                    OUTSIDE_HIGH,
                    {"Low"}},
        RoutingCase{
            "a_group_that_lets_presses_through",
            [](Scene& s) { s.front->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
            INSIDE_HIGH,
            {"Low"}},
        RoutingCase{"a_group_that_is_not_interactable_still_covers",
                    [](Scene& s) { s.front->AddComponent<CanvasGroup>()->SetInteractable(false); },
                    INSIDE_HIGH,
                    {}},
        RoutingCase{
            "a_group_lower_down_counts",
            [](Scene& s) {
                s.buttons["High"]->gameObject().AddComponent<CanvasGroup>()->SetInteractable(false);
            },
            INSIDE_HIGH,
            {}},
        RoutingCase{
            "a_group_that_ignores_its_parents",
            [](Scene& s) {
                // This group alone would keep High from clicking. The button's own group cuts the
                // link to its parents and was not made non-interactable itself, so High clicks
                // again.
                s.front->AddComponent<CanvasGroup>()->SetInteractable(false);
                s.buttons["High"]->gameObject().AddComponent<CanvasGroup>()->SetIgnoreParentGroups(
                    true);
            },
            INSIDE_HIGH,
            {"High"}},
        RoutingCase{"a_button_that_is_not_interactable_still_covers",
                    [](Scene& s) { s.buttons["High"]->SetInteractable(false); },
                    INSIDE_HIGH,
                    {}},
        RoutingCase{"a_graphic_that_is_no_target_lets_it_through",
                    [](Scene& s) {
                        // The button itself stays active and interactable, but it is reached
                        // through its graphic, so the press goes past it.
                        s.buttons["High"]->GetComponent<Engine::UI::Image>()->SetRaycastTarget(
                            false);
                    },
                    INSIDE_HIGH,
                    {"Low"}},
        RoutingCase{"an_inactive_button_is_not_there",
                    [](Scene& s) { s.buttons["High"]->gameObject().SetActive(false); },
                    INSIDE_HIGH,
                    {"Low"}},
        RoutingCase{"a_disabled_canvas_hides_all_it_holds",
                    [](Scene& s) { s.front->GetComponent<Canvas>()->SetEnabled(false); },
                    INSIDE_HIGH,
                    {"Low"}},
        RoutingCase{"a_nested_canvas_sorting_itself_comes_on_top",
                    [](Scene& s) {
                        auto* nested = MakeCanvas("Nested", 5, s.back);
                        // Back has order 0, below Front's 1. With its own sorting switched on, the
                        // nested canvas counts with its 5, and Deep lies above High.
                        nested->GetComponent<Canvas>()->SetOverrideSorting(true);
                        MakeButton("Deep", nested, Rect(150, 150, 100, 100), &s.clicks);
                    },
                    INSIDE_HIGH,
                    {"Deep"}},
        RoutingCase{"a_nested_canvas_not_sorting_itself_stays_in_its_parent",
                    [](Scene& s) {
                        // Without override sorting the 5 has no effect: Deep ranks with Back and
                        // stays under High.
                        auto* nested = MakeCanvas("Nested", 5, s.back);
                        MakeButton("Deep", nested, Rect(150, 150, 100, 100), &s.clicks);
                    },
                    INSIDE_HIGH,
                    {"High"}}));

// A component that is not a button and wants the pointer's down and up.
class TouchProbe final : public Engine::Component,
                         public Engine::UI::IPointerDownHandler,
                         public Engine::UI::IPointerUpHandler {
public:
    std::vector<std::string> heard;
    void OnPointerDown(const Engine::UI::PointerEventData& e) override {
        heard.push_back("down " + std::to_string(static_cast<int>(e.position.x)));
    }
    void OnPointerUp(const Engine::UI::PointerEventData& e) override {
        heard.push_back("up " + std::to_string(static_cast<int>(e.position.x)));
    }
};

TEST_F(PointerTest, DownAndUpReachAnyComponentThatWantsThem) {
    auto* canvas = MakeCanvas("Canvas");
    auto* area = MakeRect("Area", canvas, Rect(0, 0, 540, 1920));
    area->AddComponent<Engine::UI::Image>()->SetColor(Engine::Color::clear());
    auto* probe = area->AddComponent<TouchProbe>();
    // A child with the graphic: the press goes up to the nearest handler.
    auto* label = MakeRect("Label", area, Rect(0, 0, 100, 100));
    // Its square covers (50, 50) but not (100, 300), so the first press below starts from the
    // label and the last one from the area itself.
    label->AddComponent<Engine::UI::Image>();

    // The id ties the up below to this down, and IsPointerDown asks about that same id.
    EventSystem::PointerDown({50, 50}, 3);
    EXPECT_TRUE(EventSystem::IsPointerDown(3));
    EventSystem::PointerUp({900, 50}, 3);  // released elsewhere: the up still comes back
    EXPECT_THAT(probe->heard, ElementsAre("down 50", "up 900"));
    EXPECT_FALSE(EventSystem::IsPointerDown(3));

    // A disabled handler hears nothing.
    probe->SetEnabled(false);
    EventSystem::Click({100, 300});
    EXPECT_EQ(probe->heard.size(), 2u);
}

// Plays a tick on its own audio source when a pointer goes down on it.
class TickOnDown final : public Engine::Component, public Engine::UI::IPointerDownHandler {
public:
    void OnPointerDown(const Engine::UI::PointerEventData&) override {
        // The source is looked up on the object itself, so an object with this component needs an
        // AudioSource as well.
        GetComponent<Engine::AudioSource>()->PlayOneShot(
            Engine::AudioClip::CreateSeconds("tick", 0.1));
    }
};

// The audio log names a cause for each of these sounds. While a press is handled it is the pressed
// object's path, even where another object's source plays: beep comes from Speaker but is logged
// as press Canvas/Go.
TEST_F(PointerTest, SoundsStartedWhileAPressIsHandledAreThePresses) {
    auto* canvas = MakeCanvas("Canvas");
    auto* speaker = Engine::GameObject::Create("Speaker")->AddComponent<Engine::AudioSource>();
    auto* go = MakeButton("Go", canvas, Rect(0, 0, 100, 100), nullptr);
    go->onClick.Subscribe(
        [speaker] { speaker->PlayOneShot(Engine::AudioClip::CreateSeconds("beep", 0.1)); });
    auto* pad = MakeRect("Pad", canvas, Rect(500, 0, 100, 100));
    pad->AddComponent<Engine::UI::Image>();
    pad->AddComponent<Engine::AudioSource>();
    pad->AddComponent<TickOnDown>();

    EventSystem::Click(EventSystem::CenterOf(go->gameObject()));
    // No up follows, so the pointer is still down when "after" plays. Its cause is Speaker all the
    // same: a press counts as the cause while its handlers run, not until the release.
    EventSystem::PointerDown(EventSystem::CenterOf(*pad));
    speaker->PlayOneShot(Engine::AudioClip::CreateSeconds("after", 0.1));
    std::vector<std::string> causes;
    for (const auto& e : Engine::AudioSystem::Events())
        causes.push_back(e.clip + ": " + e.cause);
    EXPECT_THAT(causes,
                ElementsAre("beep: press Canvas/Go", "tick: press Canvas/Pad", "after: Speaker"));
}

TEST_F(PointerTest, AClickNeedsTheReleaseOverTheSameButton) {
    std::vector<std::string> clicks;
    auto* canvas = MakeCanvas("Canvas");
    auto* a = MakeButton("A", canvas, Rect(0, 0, 100, 100), &clicks);
    MakeButton("B", canvas, Rect(200, 0, 100, 100), &clicks);
    // Pressed state and selection both change on the down, before it is known whether a click will
    // follow.
    EventSystem::PointerDown({50, 50});
    EXPECT_TRUE(a->isPressed());
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), &a->gameObject());
    // This point is over B, which did not get the down, so neither button clicks, yet A still
    // loses its pressed state.
    EventSystem::PointerUp({250, 50});
    EXPECT_FALSE(a->isPressed());
    EXPECT_THAT(clicks, IsEmpty());
    EventSystem::Click({500, 500});  // on nothing: the selection goes
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
    EventSystem::Click(EventSystem::CenterOf(a->gameObject()));
    EXPECT_THAT(clicks, ElementsAre("A"));
}

TEST_F(PointerTest, QueuedPressesArriveInTheFrame) {
    std::vector<std::string> clicks;
    auto* canvas = MakeCanvas("Canvas");
    MakeButton("A", canvas, Rect(0, 0, 100, 100), &clicks);
    // Queued events wait for the frame, while Click and PointerDown act at once. One Step handles
    // both the down and the up, so it gives the whole click.
    EventSystem::QueuePointerDown({10, 10});
    EventSystem::QueuePointerUp({10, 10});
    EXPECT_THAT(clicks, IsEmpty());
    host.Step();
    EXPECT_THAT(clicks, ElementsAre("A"));
}

// The code listener is subscribed before the persistent call is added, so the result shows a fixed
// order and not the order of adding.
TEST_F(PointerTest, TheFileCallsRunBeforeTheCodeListeners) {
    auto* canvas = MakeCanvas("Canvas");
    std::vector<std::string> order;
    auto* first = MakeButton("First", canvas, Rect(0, 0, 100, 100), nullptr);
    first->onClick.Subscribe([&order] { order.push_back("code"); });
    // Lies away from the pressed point (50, 50), so it fires through the call on First and not
    // through the pointer.
    auto* second = MakeButton("Second", canvas, Rect(500, 500, 10, 10), nullptr);
    second->onClick.Subscribe([&order] { order.push_back("persistent"); });
    Engine::PersistentCall call;
    call.target = Engine::Ref<Engine::Object>(second);
    // The method is given by name: clicking First runs Press on Second, which raises Second's
    // onClick and so logs "persistent".
    call.method = "Press";
    first->persistentCalls().calls.push_back(call);
    EventSystem::Click({50, 50});
    EXPECT_THAT(order, ElementsAre("persistent", "code"));
}

// The list runs from back to front: Bottom (1) precedes Top (2) although Top was made first, and
// within a canvas the siblings keep their order. Alpha multiplies down the groups, so Inner gets
// 0.5 * 0.5 = 0.25, while Alone ignores its parents and keeps 0.5. Outer has a group but no
// graphic and adds no entry.
TEST_F(PointerTest, TheDrawListFollowsCanvasesAndGroupAlpha) {
    auto* top = MakeCanvas("Top", 2);
    auto* bottom = MakeCanvas("Bottom", 1);
    auto* outer = MakeRect("Outer", bottom, Rect(0, 0, 10, 10));
    outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto* inner = MakeRect("Inner", outer, Rect(0, 0, 10, 10));
    inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    inner->AddComponent<Engine::UI::Image>();
    auto* alone = MakeRect("Alone", outer, Rect(0, 0, 10, 10));
    auto* ignoring = alone->AddComponent<CanvasGroup>();
    ignoring->SetAlpha(0.5f);
    ignoring->SetIgnoreParentGroups(true);
    alone->AddComponent<Engine::UI::Image>();
    MakeRect("OnTop", top, Rect(0, 0, 10, 10))->AddComponent<Engine::UI::Image>();
    auto& ui = Engine::UI::UISystem::Instance();
    ui.LayoutNow();
    const auto& list = ui.drawList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].graphic->name(), "Inner");
    EXPECT_FLOAT_EQ(list[0].group.alpha, 0.25f);
    EXPECT_EQ(list[1].graphic->name(), "Alone");
    EXPECT_FLOAT_EQ(list[1].group.alpha, 0.5f);
    EXPECT_EQ(list[2].graphic->name(), "OnTop");
    // The two canvases give one batch apiece, in the same order as the list, so the second belongs
    // to Top.
    ASSERT_EQ(ui.batches().size(), 2u);
    EXPECT_EQ(ui.batches()[1].canvas.Get(), top->GetComponent<Canvas>());
}

}  // namespace
