/*
 * Checks that turned rectangles, rectangular masks and canvas render modes have the same effect on
 * what is drawn and on what a press reaches. Drawing is tested by laying out the UI, building a
 * draw list and comparing its vertices, or its commands written as a short string. Presses go
 * through EventSystem::Click, with buttons adding their names to a vector, so a case can tell
 * which button took the press. A full-screen "Back" button lies beneath most press scenes to catch
 * what the others let through.
 */
#include "UITestSupport.h"

#include "platform/ui/DrawList.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UISystem.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using Engine::GameObject;
using Engine::Rect;
using Engine::Vector2;
using Engine::UI::Canvas;
using Engine::UI::DrawCommand;
using Engine::UI::DrawList;
using Engine::UI::EventSystem;
using Engine::UI::Image;
using Engine::UI::RectMask;
using Engine::UI::RectTransform;
using Engine::UI::UISystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using UITest::MakeButton;
using UITest::MakeCanvas;
using UITest::MakeRect;

namespace {

// A rectangle at `r` in its parent's units, pivoted at `pivot` (a fraction
// of its size) and turned about it by `degrees` (counter-clockwise).
GameObject* Turned(GameObject* g, const Rect& r, const Vector2& pivot, float degrees) {
    // The anchored position is where the pivot goes, so it is offset by the pivot's share of the
    // size. For (400, 800, 300, 100) with pivot (0.5, 0.5) that is (550, 850), and the unturned
    // rectangle still covers `r`. The object must have a RectTransform, as the result is used
    // unchecked.
    auto* rt = g->transformAs<RectTransform>();
    rt->SetPivot(pivot);
    rt->SetSizeDelta(r.size());
    rt->SetAnchoredPosition(r.min() + Vector2::Scale(r.size(), pivot));
    rt->SetLocalEulerAngles({0, 0, degrees});
    return g;
}

DrawList Drawn() {
    // Layout has to come first, since the list is built from the rectangles it leaves. The output
    // scale of 1 keeps vertices in the same units as the expected corners.
    UISystem::Instance().LayoutNow();
    DrawList list;
    UISystem::Instance().BuildDrawList(list, 1.0f);
    return list;
}

// Turning goes through sines and cosines, so corners are compared with a tolerance rather than
// exactly.
void ExpectNear(const Vector2& got, const Vector2& want, std::size_t i) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << "corner " << i;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << "corner " << i;
}

void ExpectNear(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-2f);
    EXPECT_NEAR(got.y, want.y, 1e-2f);
    EXPECT_NEAR(got.width, want.width, 1e-2f);
    EXPECT_NEAR(got.height, want.height, 1e-2f);
}

// ---- turned rectangles, drawn

struct TurnCase {
    const char* name;
    float parentDegrees;  // the parent: (0, 0, 400, 400), pivoted at its lower-left corner
    Vector2 pivot;        // the image: (100, 100, 200, 100) in the parent
    float degrees;
    // The order follows the image's own corners, not the screen: after a half turn the
    // "lower-left" one is at the upper right.
    Vector2 corners[4];  // lower-left, lower-right, upper-right, upper-left as drawn
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class TurnDrawTest : public UITest::UIFixture, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnDrawTest, TurnsAboutEachPivotFromTheInnermostOut) {
    const TurnCase& c = GetParam();
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* parent =
        Turned(MakeRect("Parent", canvas, {}), {0, 0, 400, 400}, {0, 0}, c.parentDegrees);
    Turned(MakeRect("Image", parent, {}), {100, 100, 200, 100}, c.pivot, c.degrees)
        ->AddComponent<Image>();
    const DrawList list = Drawn();
    // The parent has no graphic, so the image's four vertices are the whole list.
    ASSERT_EQ(list.vertices().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        ExpectNear(list.vertices()[i].position, c.corners[i], i);
}

// A quarter turn takes an offset (x, y) from the pivot to (-y, x). In "about_its_own_corner" the
// lower-right corner is (200, 0) from (100, 100) and lands at (100, 300). In
// "its_turn_then_its_parents" that point is turned again about the parent's corner (0, 0) and ends
// at (-300, 100).
INSTANTIATE_TEST_SUITE_P(
    Cases, TurnDrawTest,
    ::testing::Values(
        TurnCase{"unturned", 0, {0, 0}, 0, {{100, 100}, {300, 100}, {300, 200}, {100, 200}}},
        TurnCase{
            "about_its_own_corner", 0, {0, 0}, 90, {{100, 100}, {100, 300}, {0, 300}, {0, 100}}},
        TurnCase{"about_its_middle",
                 0,
                 {0.5f, 0.5f},
                 180,
                 {{300, 200}, {100, 200}, {100, 100}, {300, 100}}},
        TurnCase{"carried_by_its_parent",
                 90,
                 {0, 0},
                 0,
                 {{-100, 100}, {-100, 300}, {-200, 300}, {-200, 100}}},
        TurnCase{"its_turn_then_its_parents",
                 90,
                 {0, 0},
                 90,
                 {{-100, 100}, {-300, 100}, {-300, 0}, {-100, 0}}}));

// ---- turned rectangles, pressed

// "Turned" (400, 800, 300, 100), pivoted at its middle (550, 850) and turned
// 30°, over "Back" covering the screen.
struct TurnHitCase {
    const char* name;
    Vector2 press;
    bool hits;
};

void PrintTo(const TurnHitCase& c, std::ostream* os) {
    *os << c.name;
}

class TurnHitTest : public UITest::UIFixture, public ::testing::WithParamInterface<TurnHitCase> {};

TEST_P(TurnHitTest, APressLandsInsideTheTurnedRectangle) {
    const TurnHitCase& c = GetParam();
    // Turned itself, or carried by a parent of the same rectangle and pivot.
    for (const bool byParent : {false, true}) {
        SCOPED_TRACE(byParent ? "its parent turned" : "itself turned");
        // Both passes run in one test, so the scene is rebuilt by hand. This TearDown answers the
        // SetUp made by googletest, and the last SetUp here is answered by googletest's own
        // TearDown.
        TearDown();
        SetUp();
        std::vector<std::string> clicks;
        GameObject* canvas = MakeCanvas("Canvas");
        MakeButton("Back", canvas, {0, 0, 1080, 1920}, &clicks);
        const Rect at(400, 800, 300, 100);
        GameObject* holder =
            byParent ? Turned(MakeRect("Holder", canvas, {}), at, {0.5f, 0.5f}, 30) : canvas;
        // Under the holder the button fills it from (0, 0); otherwise it takes the rectangle on
        // the canvas directly. Either way it covers the same turned area, so one press position
        // serves both passes.
        auto* button = MakeButton("Turned", holder, byParent ? Rect(0, 0, 300, 100) : at, &clicks);
        if (!byParent) Turned(&button->gameObject(), at, {0.5f, 0.5f}, 30);
        EventSystem::Click(c.press);
        // Exactly one name is wanted, so a press must not reach both the turned button and the one
        // behind it.
        EXPECT_THAT(clicks, ElementsAre(c.hits ? "Turned" : "Back"));
    }
}

// The unturned corners show that the test is not made against the plain rectangle. (698, 802) is
// (148, -48) from the middle; turned back by 30° it is about (104, -116), far beyond the half
// height of 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, TurnHitTest,
    ::testing::Values(
        TurnHitCase{"the_middle", {550, 850}, true},
        // (140, 40) from the middle along the turned sides: above the unturned rectangle.
        TurnHitCase{"inside_the_turn_above_the_unturned_rectangle", {651.2f, 954.6f}, true},
        // (-145, -45) from the middle along the turned sides: below it.
        TurnHitCase{"inside_the_turn_below_the_unturned_rectangle", {446.9f, 738.5f}, true},
        TurnHitCase{"the_unturned_lower_right_corner", {698, 802}, false},
        TurnHitCase{"the_unturned_upper_left_corner", {402, 898}, false}));

class TurnedCentreTest : public UITest::UIFixture {};

TEST_F(TurnedCentreTest, TheCentreOfATurnedButtonIsWhereItShows) {
    std::vector<std::string> clicks;
    GameObject* canvas = MakeCanvas("Canvas");
    auto* button = MakeButton("Turned", canvas, {100, 100, 200, 100}, &clicks);
    Turned(&button->gameObject(), {100, 100, 200, 100}, {0, 0}, 90);
    const Vector2 centre = EventSystem::CenterOf(button->gameObject());
    // (200, 150) unturned: (100, 50) from the pivot, turned to (-50, 100).
    EXPECT_NEAR(centre.x, 50.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 200.0f, 1e-3f);
    // Pressing the computed centre ties the two together: the point reported must also be one that
    // the turned button accepts.
    EventSystem::Click(centre);
    EXPECT_THAT(clicks, ElementsAre("Turned"));
}

// ---- masks

// "Back" covers the screen. "Viewport" (100, 100, 400, 400) masks; its own
// image takes no presses. "Item" (0, 100)-(600, 300) reaches past it on
// both sides. "Inner" (300, 300, 100, 100) masks inside it; "Deep"
// (300, 300)-(600, 600) under it reaches past both.
struct MaskScene {
    // The buttons are given the address of this vector, so the scene must outlive the presses and
    // is passed by reference, not copied.
    std::vector<std::string> clicks;
    // Set by Build and not before; the objects belong to the scene graph, not to this struct.
    GameObject* viewport;
    GameObject* inner;
};

class MaskTest : public UITest::UIFixture {
protected:
    // Child positions are relative to the parent: "Item" at (-100, 0) in the viewport starts at
    // (0, 100) on the canvas, and "Inner" at (200, 200) starts at (300, 300). "Back" is made first
    // so that it lies beneath the rest.
    void Build(MaskScene& s) {
        GameObject* canvas = MakeCanvas("Canvas");
        MakeButton("Back", canvas, {0, 0, 1080, 1920}, &s.clicks);
        s.viewport = MakeRect("Viewport", canvas, {100, 100, 400, 400});
        s.viewport->AddComponent<RectMask>();
        // With raycasts off, a press that no button in the viewport takes can go on to "Back"
        // instead of stopping at this image.
        s.viewport->AddComponent<Image>()->SetRaycastTarget(false);
        MakeButton("Item", s.viewport, {-100, 0, 600, 200}, &s.clicks);
        s.inner = MakeRect("Inner", s.viewport, {200, 200, 100, 100});
        s.inner->AddComponent<RectMask>();
        MakeButton("Deep", s.inner, {0, 0, 300, 300}, &s.clicks);
    }
};

struct MaskHitCase {
    const char* name;
    // Runs on the finished scene before the press; empty when the scene is used as built.
    std::function<void(MaskScene&)> change;
    Vector2 press;
    const char* clicked;
};

void PrintTo(const MaskHitCase& c, std::ostream* os) {
    *os << c.name;
}

class MaskHitTest : public MaskTest, public ::testing::WithParamInterface<MaskHitCase> {};

TEST_P(MaskHitTest, APressOutsideAMaskReachesNoneOfItsChildren) {
    const MaskHitCase& c = GetParam();
    MaskScene s;
    Build(s);
    if (c.change) c.change(s);
    EventSystem::Click(c.press);
    EXPECT_THAT(s.clicks, ElementsAre(c.clicked));
}

// The press (50, 150) is inside "Item" but left of the viewport's edge at 100, so "Back" takes it
// until that mask is disabled. (450, 350) is inside "Deep" and the viewport but past the inner
// mask's edge at 400, so it goes to "Back" with or without the outer mask.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskHitTest,
    ::testing::Values(
        MaskHitCase{"inside_the_mask", {}, {150, 150}, "Item"},
        MaskHitCase{"where_the_child_reaches_past_the_mask", {}, {50, 150}, "Back"},
        MaskHitCase{"inside_both_masks", {}, {350, 350}, "Deep"},
        MaskHitCase{"inside_the_outer_mask_past_the_inner", {}, {450, 350}, "Back"},
        MaskHitCase{"past_both", {}, {550, 550}, "Back"},
        MaskHitCase{"a_disabled_mask_clips_nothing",
                    [](MaskScene& s) { s.viewport->GetComponent<RectMask>()->SetEnabled(false); },
                    {50, 150},
                    "Item"},
        MaskHitCase{"the_inner_mask_alone_still_clips",
                    [](MaskScene& s) { s.viewport->GetComponent<RectMask>()->SetEnabled(false); },
                    {450, 350},
                    "Back"}));

// One character per command, so the nesting of clips can be compared as a string whose positions
// are also the command indices.
std::string Kinds(const DrawList& list) {
    std::string out;
    for (const DrawCommand& c : list.commands()) {
        switch (c.kind) {
            case DrawCommand::Kind::Triangles:
                out += 'T';
                break;
            case DrawCommand::Kind::PushClip:
                out += '[';
                break;
            case DrawCommand::Kind::PopClip:
                out += ']';
                break;
        }
    }
    return out;
}

TEST_F(MaskTest, ClipsArePushedAroundWhatTheyHoldAsTheyNest) {
    MaskScene s;
    Build(s);
    MakeRect("After", &s.viewport->transform().parent()->gameObject(), {0, 0, 10, 10})
        ->AddComponent<Image>();
    // A nested canvas sorting itself on top is drawn later, still inside the mask.
    GameObject* popup =
        MakeRect("Popup", &s.viewport->transform().Find("Item")->gameObject(), {0, 0, 50, 50});
    auto* own = popup->AddComponent<Canvas>();
    // Order 5 puts the popup after "After", although it hangs under "Item". By then the viewport's
    // clip has been popped, so it must be pushed a second time for the popup.
    own->SetOverrideSorting(true);
    own->SetSortingOrder(5);
    popup->AddComponent<Image>();
    const DrawList list = Drawn();
    // Back and the viewport's own image; Item in the mask; Deep in both; After; Popup.
    EXPECT_EQ(Kinds(list), "T[T[T]]T[T]");
    // Positions in the string above: 1 opens the viewport's clip, 3 the inner one, and 8 the
    // viewport's again for the popup.
    const auto& cmds = list.commands();
    EXPECT_EQ(cmds[1].clip, Rect(100, 100, 400, 400));
    EXPECT_EQ(cmds[3].clip, Rect(300, 300, 100, 100));
    EXPECT_EQ(cmds[8].clip, Rect(100, 100, 400, 400));
    // Each Triangles command holds what its clip covers.
    EXPECT_EQ(cmds[0].indexCount, 12u);
    EXPECT_EQ(cmds[2].indexCount, 6u);
    EXPECT_EQ(cmds[4].indexCount, 6u);
}

TEST_F(MaskTest, AMaskLettingNothingThroughDrawsNothingUnderIt) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* outer = MakeRect("Outer", canvas, {0, 0, 100, 100});
    outer->AddComponent<RectMask>();
    GameObject* inner = MakeRect("Inner", outer, {200, 0, 100, 100});  // beside it, not in it
    inner->AddComponent<RectMask>();
    MakeRect("Hidden", inner, {0, 0, 100, 100})->AddComponent<Image>();
    MakeRect("Seen", outer, {0, 0, 10, 10})->AddComponent<Image>();
    const DrawList list = Drawn();
    // The outer mask ends at x = 100 and the inner one starts at 200, so they share no area: no
    // clip is pushed for the inner mask and "Hidden" adds no vertices. "Seen" comes after it in
    // the same parent and still gets its four.
    EXPECT_EQ(Kinds(list), "[T]");
    EXPECT_EQ(list.vertices().size(), 4u);
}

TEST_F(MaskTest, ATurnedMaskClipsByItsBounds) {
    std::vector<std::string> clicks;
    GameObject* canvas = MakeCanvas("Canvas");
    MakeButton("Back", canvas, {0, 0, 1080, 1920}, &clicks);
    GameObject* mask = Turned(MakeRect("Mask", canvas, {}), {500, 500, 100, 100}, {0.5f, 0.5f}, 45);
    mask->AddComponent<RectMask>();
    MakeButton("Child", mask, {-500, -500, 1100, 1100}, &clicks);
    const DrawList list = Drawn();
    ASSERT_EQ(Kinds(list), "T[T]");
    // Half the diagonal of the 100 x 100 square, about 70.7. Turned by 45° about (550, 550), its
    // bounds run from about 479.3 to 620.7 on both axes.
    const float half = 50.0f * std::sqrt(2.0f);
    ExpectNear(list.commands()[1].clip, Rect(550 - half, 550 - half, 2 * half, 2 * half));
    // Past the turned square's corner but inside its bounds: documented as let through.
    EventSystem::Click({550 - half + 2, 550 - half + 2});
    // Two units left of those bounds, though still inside "Child", so the press falls through to
    // "Back".
    EventSystem::Click({550 - half - 2, 550});
    EXPECT_THAT(clicks, ElementsAre("Child", "Back"));
}

// Pops are ignored while no clip is open, both before the first push and after the matching pop. A
// pair with nothing drawn between stays in the list.
TEST(DrawListClips, APopWithoutAPushIsDropped) {
    DrawList list;
    list.PopClip();
    list.PushClip({0, 0, 1, 1});
    list.PopClip();
    list.PopClip();
    EXPECT_EQ(Kinds(list), "[]");
}

// ---- render modes

struct ModeCase {
    Canvas::RenderMode mode;
    bool shown;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << static_cast<int>(c.mode);
}

class RenderModeTest : public UITest::UIFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(RenderModeTest, OnlyOverlayCanvasesAreDrawnAndPressed) {
    const ModeCase& c = GetParam();
    Platform::LogCapture log;
    std::vector<std::string> clicks;
    GameObject* canvas = MakeCanvas("Canvas");
    canvas->GetComponent<Canvas>()->SetRenderMode(c.mode);
    MakeButton("Button", canvas, {0, 0, 100, 100}, &clicks);
    auto& ui = UISystem::Instance();
    ui.LayoutNow();
    // A second layout, so that a message repeated on each pass would be counted twice below.
    ui.LayoutNow();
    EXPECT_EQ(ui.drawList().size(), c.shown ? 1u : 0u);
    EventSystem::Click({50, 50});
    EXPECT_EQ(clicks.size(), c.shown ? 1u : 0u);
    int lines = 0;
    // Looks for the canvas by its quoted name. An overlay canvas must give no such line, the other
    // modes exactly one.
    for (const auto& line : log.Lines())
        lines += line.message.find("'Canvas'") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, c.shown ? 0 : 1) << "said once, not every frame";
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderModeTest,
                         ::testing::Values(ModeCase{Canvas::RenderMode::ScreenSpaceOverlay, true},
                                           ModeCase{Canvas::RenderMode::ScreenSpaceCamera, false},
                                           ModeCase{Canvas::RenderMode::WorldSpace, false}));

}  // namespace
