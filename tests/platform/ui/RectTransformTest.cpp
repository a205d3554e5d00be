/*
 * Checks how rectangles get their place and size on screen, how a canvas scales to the resolution,
 * and how rect transforms come through loading and copying. Placement flows downwards: the canvas
 * covers the screen and sets the pixels per unit, a child is placed in its parent by anchors,
 * pivot, offsets and scale, and its own children inherit that scale. Tests read worldRect(),
 * worked out on demand, or layoutRect() after a layout pass. The last two instantiate templates
 * and look at transform types, values and logged messages.
 */
#include "UITestSupport.h"

#include "platform/engine/Screen.h"
#include "platform/engine/Templates.h"
#include "platform/ui/UISystem.h"

#include <gmock/gmock.h>

#include <ostream>

using Engine::Rect;
using Engine::Vector2;
using Engine::Vector3;
using Engine::UI::RectTransform;

using UITest::MakeButton;
using UITest::MakeCanvas;
using UITest::MakeRect;

namespace {

class RectTransformTest : public UITest::UIFixture {};

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << actual;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << actual;
    EXPECT_NEAR(actual.width, expected.width, 1e-3) << actual;
    EXPECT_NEAR(actual.height, expected.height, 1e-3) << actual;
}

struct PlacementCase {
    const char* name;
    // Anchors are fractions of the parent's rectangle, the pivot a fraction of the rectangle's
    // own. The size is the span between the anchors plus sizeDelta. With equal anchors sizeDelta
    // is the size itself; with stretched ones a negative value leaves a margin: 1080 - 100 = 980.
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    // Added to the anchored position, not put in its place: (30, -40) moves the centred square
    // from (490, 910) to (520, 870).
    Vector3 localPosition;
    // Grows the rectangle about its pivot: scale 2 on the centred 100 square gives 200 pixels and
    // a left edge at 540 - 100 = 440.
    Vector3 localScale;
    Rect expected;  // on the 1080 x 1920 screen, in pixels
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class RectPlacementTest : public UITest::UIFixture,
                          public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(RectPlacementTest, ARectangleLandsWhereItsValuesSay) {
    const PlacementCase& c = GetParam();
    auto* canvas = MakeCanvas("Canvas");
    auto* g = Engine::GameObject::CreateWithTransform<RectTransform>("R", canvas);
    auto* rt = g->transformAs<RectTransform>();
    rt->SetAnchorMin(c.anchorMin);
    rt->SetAnchorMax(c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition(c.anchoredPosition);
    rt->SetLocalPosition(c.localPosition);
    rt->SetLocalScale(c.localScale);
    // This test has run no layout pass yet, so worldRect() has to work from the values as set.
    ExpectRect(rt->worldRect(), c.expected);
    // The layout pass agrees with the rectangle worked out on demand.
    Engine::UI::UISystem::Instance().LayoutNow();
    ExpectRect(rt->layoutRect(), c.expected);
    // In its own units, about its pivot.
    const Rect own = rt->rect();
    // The pivot is the origin of the own rectangle: 100 wide with pivot 0.5, it starts at x = -50.
    // The scale is left out of it, so the next check multiplies: 100 units times 2 are 200 pixels.
    EXPECT_NEAR(own.x, -c.pivot.x * own.width, 1e-3);
    EXPECT_NEAR(own.width * c.localScale.x, c.expected.width, 1e-3);
}

const Vector3 NO_MOVE{0, 0, 0};
const Vector3 UNSCALED{1, 1, 1};

// In upper_right_corner the anchor point is the screen's corner (1080, 1920), and the anchored
// position moves the pivot to (1070, 1900). The pivot is the rectangle's own upper right, so
// taking off 200 x 50 gives (870, 1850). In horizontal_band the width spans the anchors, 1080,
// while the height is the delta alone, 80; its centre is at 960 + 100 = 1060, so it begins at
// 1020.
INSTANTIATE_TEST_SUITE_P(Cases, RectPlacementTest,
                         ::testing::Values(PlacementCase{"centred_default",
                                                         {0.5f, 0.5f},
                                                         {0.5f, 0.5f},
                                                         {0.5f, 0.5f},
                                                         {100, 100},
                                                         {0, 0},
                                                         NO_MOVE,
                                                         UNSCALED,
                                                         {490, 910, 100, 100}},
                                           PlacementCase{"stretched_with_margins",
                                                         {0, 0},
                                                         {1, 1},
                                                         {0.5f, 0.5f},
                                                         {-100, -200},
                                                         {0, 0},
                                                         NO_MOVE,
                                                         UNSCALED,
                                                         {50, 100, 980, 1720}},
                                           PlacementCase{"upper_right_corner",
                                                         {1, 1},
                                                         {1, 1},
                                                         {1, 1},
                                                         {200, 50},
                                                         {-10, -20},
                                                         NO_MOVE,
                                                         UNSCALED,
                                                         {870, 1850, 200, 50}},
                                           PlacementCase{"horizontal_band",
                                                         {0, 0.5f},
                                                         {1, 0.5f},
                                                         {0.5f, 0.5f},
                                                         {0, 80},
                                                         {0, 100},
                                                         NO_MOVE,
                                                         UNSCALED,
                                                         {0, 1020, 1080, 80}},
                                           PlacementCase{"scaled_about_its_pivot",
                                                         {0.5f, 0.5f},
                                                         {0.5f, 0.5f},
                                                         {0.5f, 0.5f},
                                                         {100, 100},
                                                         {0, 0},
                                                         NO_MOVE,
                                                         {2, 2, 1},
                                                         {440, 860, 200, 200}},
                                           PlacementCase{"moved_by_its_local_position",
                                                         {0.5f, 0.5f},
                                                         {0.5f, 0.5f},
                                                         {0.5f, 0.5f},
                                                         {100, 100},
                                                         {0, 0},
                                                         {30, -40, 0},
                                                         UNSCALED,
                                                         {520, 870, 100, 100}},
                                           PlacementCase{"pivot_at_its_corner",
                                                         {0.5f, 0.5f},
                                                         {0.5f, 0.5f},
                                                         {0, 0},
                                                         {100, 100},
                                                         {0, 0},
                                                         NO_MOVE,
                                                         UNSCALED,
                                                         {540, 960, 100, 100}}));

// The parent's 200 units at scale 2 take 400 pixels about the centre (540, 960), so it starts at
// (340, 760). The child inherits the 2: its 50 units are 100 pixels, and its centre at 540 + 50 =
// 590 puts its left edge at 540.
TEST_F(RectTransformTest, ScaleAndUnitsPassDownTheTree) {
    auto* canvas = MakeCanvas("Canvas");
    auto* parent = Engine::GameObject::CreateWithTransform<RectTransform>("Parent", canvas);
    auto* prt = parent->transformAs<RectTransform>();
    prt->SetSizeDelta({200, 200});
    prt->SetLocalScale({2, 2, 1});
    auto* child = Engine::GameObject::CreateWithTransform<RectTransform>("Child", parent);
    auto* crt = child->transformAs<RectTransform>();
    crt->SetSizeDelta({50, 50});
    crt->SetAnchoredPosition({25, 0});
    ExpectRect(prt->worldRect(), {340, 760, 400, 400});
    ExpectRect(crt->worldRect(), {540, 910, 100, 100});  // 25 units are 50 pixels here
    EXPECT_NEAR(crt->rect().width, 50.0f, 1e-4);
}

// An offset is the distance of a corner from its anchor. From the stretched 1080 x 1920, a minimum
// of (10, 20) leaves 1070 x 1900. A maximum of (-30, -40) then takes the size to 1040 x 1860, with
// the lower left still at (10, 20).
TEST_F(RectTransformTest, OffsetsMoveOneCornerAndKeepTheOther) {
    auto* canvas = MakeCanvas("Canvas");
    auto* g = Engine::GameObject::CreateWithTransform<RectTransform>("R", canvas);
    auto* rt = g->transformAs<RectTransform>();
    rt->Stretch();
    // With the pivot off the centre, a change of size alone would move both edges by unequal
    // shares. The offset setters also have to shift the position to hold the opposite corner
    // still.
    rt->SetPivot({0.25f, 0.75f});
    rt->SetOffsetMin({10, 20});
    ExpectRect(rt->worldRect(), {10, 20, 1070, 1900});
    rt->SetOffsetMax({-30, -40});
    ExpectRect(rt->worldRect(), {10, 20, 1040, 1860});
    EXPECT_EQ(rt->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(rt->offsetMax(), Vector2(-30, -40));
}

struct ScalerCase {
    const char* name;
    int width, height;
    // 0 follows the width, 1 the height. A value between blends the two ratios as powers: at 0.5
    // with ratios 1 and 1.25 the factor is the square root of 1.25, about 1.118, not the average
    // 1.125.
    float match;
    float factor;
};

void PrintTo(const ScalerCase& c, std::ostream* os) {
    *os << c.name;
}

class CanvasScalerTest : public UITest::UIFixture,
                         public ::testing::WithParamInterface<ScalerCase> {};

TEST_P(CanvasScalerTest, TheReferenceResolutionFitsTheScreen) {
    const ScalerCase& c = GetParam();
    // Set before the canvas exists, so canvas and scaler meet this size from the start.
    Engine::Screen::SetResolution(c.width, c.height);
    auto* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->AddComponent<Engine::UI::CanvasScaler>();
    scaler->SetReferenceResolution({1080, 1920});
    scaler->SetMatchWidthOrHeight(c.match);
    EXPECT_NEAR(scaler->scaleFactor(), c.factor, 1e-4);
    auto* rt = canvas->transformAs<RectTransform>();
    // The canvas covers the screen; its units are pixels over the factor.
    ExpectRect(rt->worldRect(), {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)});
    // This tolerance is wider because the table's factors are rounded: 1440 / 1.33333 is about
    // 1080.003, already more than 1e-3 away from 1080.
    EXPECT_NEAR(rt->rect().width, c.width / c.factor, 1e-2);
}

// In the first three rows the width and height ratios are equal, so match makes no difference
// there. On the 1080 x 2400 screen they are 1 by width and 2400 / 1920 = 1.25 by height, which
// lets the last three rows tell the match values apart.
INSTANTIATE_TEST_SUITE_P(Cases, CanvasScalerTest,
                         ::testing::Values(ScalerCase{"reference_screen", 1080, 1920, 0.5f, 1.0f},
                                           ScalerCase{"half_size", 540, 960, 0.0f, 0.5f},
                                           ScalerCase{"larger", 1440, 2560, 1.0f, 1.33333f},
                                           ScalerCase{"taller_by_width", 1080, 2400, 0.0f, 1.0f},
                                           ScalerCase{"taller_by_height", 1080, 2400, 1.0f, 1.25f},
                                           ScalerCase{"taller_between", 1080, 2400, 0.5f,
                                                      1.118034f}));

// ---- files and copies

TEST_F(RectTransformTest, FilesMakeRectTransformsAndCopiesKeepThem) {
    // Has to exist before the template is instantiated, since the message looked for further down
    // is written during loading.
    Platform::LogCapture log;
    Engine::GameObject* panel = Engine::Templates::Instantiate("Prefabs/Panel");
    ASSERT_NE(panel, nullptr);
    auto* rt = panel->transformAs<RectTransform>();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->sizeDelta(), Vector2(-100, -100));
    Engine::GameObject* child = panel->transform().Find("Child")
                                    ? &panel->transform().Find("Child")->gameObject()
                                    : nullptr;
    ASSERT_NE(child, nullptr);
    auto* crt = child->transformAs<RectTransform>();
    ASSERT_NE(crt, nullptr) << "a child of a rect transform is one too";
    EXPECT_EQ(crt->sizeDelta(), Vector2(10, 20));
    EXPECT_EQ(crt->pivot(), Vector2(0, 0));
    Engine::GameObject& plain = panel->transform().Find("Plain")->gameObject();
    // transformAs gives null for a transform of another kind, so this shows that Plain has an
    // ordinary one even under a rect transform.
    EXPECT_EQ(plain.transformAs<RectTransform>(), nullptr);
    // An unknown transform type is logged and does not stop the load: the panel was still made.
    EXPECT_TRUE(log.Contains("unknown transform type 'Nope'"));

    // A copy is made of the same kinds, with the same values, and its links point into it.
    rt->SetAnchoredPosition({7, 8});
    // Copies the live object and not the file: the position (7, 8) was set after loading and must
    // turn up in the copy.
    Engine::GameObject* copy = Engine::GameObject::Instantiate(*panel);
    ASSERT_NE(copy, nullptr);
    auto* copyRt = copy->transformAs<RectTransform>();
    ASSERT_NE(copyRt, nullptr);
    EXPECT_EQ(copyRt->anchorMax(), Vector2(1, 1));
    EXPECT_EQ(copyRt->sizeDelta(), Vector2(-100, -100));
    EXPECT_EQ(copyRt->anchoredPosition(), Vector2(7, 8));
    auto* copyChild = copy->transform().Find("Child");
    // Find gives a pointer to the base Transform, so the cast is what proves that the copied child
    // is really a rect transform.
    ASSERT_NE(dynamic_cast<RectTransform*>(copyChild), nullptr);
    EXPECT_EQ(dynamic_cast<RectTransform*>(copyChild)->sizeDelta(), Vector2(10, 20));
    EXPECT_EQ(copy->transform().Find("Plain")->gameObject().transformAs<RectTransform>(), nullptr);
    auto* copyButton = copyChild->gameObject().GetComponent<Engine::UI::Button>();
    ASSERT_EQ(copyButton->persistentCalls().size(), 1u);
    // A reference within the copied tree is redirected: the child's button must call the button on
    // the copied panel, not the one on the original.
    EXPECT_EQ(copyButton->persistentCalls().calls[0].target.Get(),
              copy->GetComponent<Engine::UI::Button>());
    auto* image = copy->GetComponent<Engine::UI::Image>();
    EXPECT_EQ(image->type(), Engine::UI::Image::Type::Filled);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    EXPECT_FLOAT_EQ(image->color().a, 0.5f);
}

TEST_F(RectTransformTest, ATemplateInsideAFileTakesTransformOverrides) {
    Platform::LogCapture log;
    Engine::GameObject* outer = Engine::Templates::Instantiate("Prefabs/Outer");
    ASSERT_NE(outer, nullptr);
    Engine::Transform* panel = outer->transform().Find("Panel");
    ASSERT_NE(dynamic_cast<RectTransform*>(panel), nullptr);
    // Overrides reach the root of the nested template and objects deeper inside it: Panel's size
    // here, Child's position below.
    EXPECT_EQ(dynamic_cast<RectTransform*>(panel)->sizeDelta(), Vector2(-10, -10));
    auto* child = dynamic_cast<RectTransform*>(panel->Find("Child"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->anchoredPosition(), Vector2(5, 6));
    // An override may not change an object's kind: its fields are skipped.
    EXPECT_EQ(child->pivot(), Vector2(0, 0));
    // The refused override leaves a message, and the others still take effect, as the position (5,
    // 6) shows.
    EXPECT_TRUE(log.Contains("the object's transform is not a 'Plain'"));
}

}  // namespace
