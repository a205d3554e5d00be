/*
 * Checks how a button shows its state on its target graphic, by tinting it, scaling it or both.
 * The cases bring a button into a state with the pointer, its own switch or a canvas group, read
 * the target's colour and scale, then undo it and expect the target's own look back. Expected
 * values are the target's own colour and scale times the state's. Other tests cover a button read
 * from a template, a target recoloured by code, and a change of target.
 */
#include "UITestSupport.h"

#include "platform/engine/Templates.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

#include <ostream>

using Engine::Color;
using Engine::GameObject;
using Engine::Rect;
using Engine::Vector3;
using Engine::UI::Button;
using Engine::UI::EventSystem;

namespace {

// Channels within a rounding step.
::testing::AssertionResult SameColour(const Color& actual, const Color& expected) {
    // Far below 1 / 255, about 0.004, so a channel off by one 8-bit step still fails.
    const float e = 1e-5f;
    if (std::fabs(actual.r - expected.r) < e && std::fabs(actual.g - expected.g) < e &&
        std::fabs(actual.b - expected.b) < e && std::fabs(actual.a - expected.a) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// Ways to bring the button into its state: the pointer, its own switch, or a canvas group above
// it.
enum class Make { Normal, Pressed, Switched, GroupOff };

struct TransitionCase {
    const char* name;
    Button::Transition transition;
    Make make;
    Button::State state;
    Color colour;  // the target's, from its own (0.5, 1, 1, 1)
    float scale;   // the target's x and y, from its own 2
};

void PrintTo(const TransitionCase& c, std::ostream* os) {
    *os << c.name;
}

const Color OWN{0.5f, 1.0f, 1.0f, 1.0f};

class ButtonTransitionTest : public UITest::UIFixture,
                             public ::testing::WithParamInterface<TransitionCase> {
protected:
    // A button whose image is its target, tinted and scaled by state.
    Button* MakeTinted(Button::Transition transition) {
        auto* canvas = UITest::MakeCanvas("Canvas");
        Button* b = UITest::MakeButton("Button", canvas, Rect(0, 0, 200, 100), nullptr);
        auto* image = b->gameObject().GetComponent<Engine::UI::Image>();
        image->SetColor(OWN);
        b->transform().SetLocalScale({2, 2, 1});
        // Both lists go normal, pressed, disabled. A normal entry of white or 1 leaves the target
        // as it is.
        b->SetColors({Color::white(), {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 0.4f}});
        b->SetScales({1.0f, 0.9f, 0.8f});
        b->SetTransition(transition);
        // The image sits on the button's own object, so scaling the target scales the button.
        b->SetTargetGraphic(image);
        return b;
    }
};

TEST_P(ButtonTransitionTest, TheTargetShowsTheState) {
    const TransitionCase& c = GetParam();
    Button* b = MakeTinted(c.transition);
    auto* image = b->gameObject().GetComponent<Engine::UI::Image>();
    host.Step();
    switch (c.make) {
        case Make::Normal:
            break;
        case Make::Pressed:
            EventSystem::PointerDown({100, 50});
            break;
        case Make::Switched:
            b->SetInteractable(false);
            break;
        case Make::GroupOff:
            b->transform()
                .parent()
                ->gameObject()
                .AddComponent<Engine::UI::CanvasGroup>()
                ->SetInteractable(false);
            // A group's switch is given a frame to reach the button; the other changes are checked
            // with no frame between.
            host.Step();
            break;
    }
    EXPECT_EQ(b->state(), c.state);
    EXPECT_TRUE(SameColour(image->color(), c.colour));
    EXPECT_FLOAT_EQ(b->transform().localScale().x, c.scale);
    EXPECT_FLOAT_EQ(b->transform().localScale().y, c.scale);
    // The factor applies to z too, which starts at 1 where x and y start at 2: pressed gives 1.8 /
    // 2 = 0.9.
    EXPECT_FLOAT_EQ(b->transform().localScale().z, c.scale / 2);

    // Released, or made interactable again: its own colour and scale.
    EventSystem::PointerUp({100, 50});
    // The pointer, switch and group are put back whatever the case did, so the cases share one way
    // home.
    b->SetInteractable(true);
    if (auto* group = b->transform().parent()->gameObject().GetComponent<Engine::UI::CanvasGroup>())
        group->SetInteractable(true);
    host.Step();
    EXPECT_EQ(b->state(), Button::State::Normal);
    EXPECT_TRUE(SameColour(image->color(), OWN));
    EXPECT_EQ(b->transform().localScale(), Vector3(2, 2, 1));
}

using T = Button::Transition;
using S = Button::State;

// Pressed tint: (0.5, 1, 1, 1) times (0.5, 0.5, 0.5, 1) is (0.25, 0.5, 0.5, 1); disabled takes
// just the alpha to 0.4. Scales are 2 * 0.9 = 1.8 and 2 * 0.8 = 1.6. With no transition the state
// still changes but the look does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonTransitionTest,
    ::testing::Values(
        TransitionCase{"tint_normal", T::ColorTint, Make::Normal, S::Normal, OWN, 2},
        TransitionCase{
            "tint_pressed", T::ColorTint, Make::Pressed, S::Pressed, {0.25f, 0.5f, 0.5f, 1}, 2},
        TransitionCase{
            "tint_disabled", T::ColorTint, Make::Switched, S::Disabled, {0.5f, 1, 1, 0.4f}, 2},
        TransitionCase{"tint_disabled_by_a_group",
                       T::ColorTint,
                       Make::GroupOff,
                       S::Disabled,
                       {0.5f, 1, 1, 0.4f},
                       2},
        TransitionCase{"scale_normal", T::Scale, Make::Normal, S::Normal, OWN, 2},
        TransitionCase{"scale_pressed", T::Scale, Make::Pressed, S::Pressed, OWN, 1.8f},
        TransitionCase{"scale_disabled", T::Scale, Make::Switched, S::Disabled, OWN, 1.6f},
        TransitionCase{"both_pressed",
                       T::ColorTintAndScale,
                       Make::Pressed,
                       S::Pressed,
                       {0.25f, 0.5f, 0.5f, 1},
                       1.8f},
        TransitionCase{"both_disabled",
                       T::ColorTintAndScale,
                       Make::Switched,
                       S::Disabled,
                       {0.5f, 1, 1, 0.4f},
                       1.6f},
        TransitionCase{"none_pressed", T::None, Make::Pressed, S::Pressed, OWN, 2}));

class ButtonTargetTest : public UITest::UIFixture {};

TEST_F(ButtonTargetTest, AFileSetsTheTransitionAndItsTarget) {
    GameObject* root = Engine::Templates::Instantiate("Prefabs/TintedButton");
    ASSERT_NE(root, nullptr);
    auto* b = root->transform().Find("Button")->gameObject().GetComponent<Button>();
    auto* face =
        root->transform().Find("Button/Face")->gameObject().GetComponent<Engine::UI::Image>();
    ASSERT_TRUE(b && face);
    EXPECT_EQ(b->transition(), Button::Transition::ColorTintAndScale);
    EXPECT_EQ(b->targetGraphic(), face);
    EXPECT_FLOAT_EQ(b->scales().normal, 1.0f);  // not in the file: the default
    host.Step();
    EventSystem::PointerDown({100, 50});
    // The colours expected here follow from values in the prefab, so the two have to change
    // together.
    EXPECT_TRUE(SameColour(face->color(), {0.5f, 0.25f, 0, 1}));
    EXPECT_FLOAT_EQ(face->transform().localScale().x, 0.9f);
    // The button's own image is not its target.
    EXPECT_TRUE(
        SameColour(b->gameObject().GetComponent<Engine::UI::Image>()->color(), {0.5f, 1, 1, 1}));
    EventSystem::PointerUp({100, 50});
    b->SetInteractable(false);
    EXPECT_TRUE(SameColour(face->color(), {1, 0.5f, 0, 0.25f}));
}

TEST_F(ButtonTargetTest, ColourSetByOthersIsTheTargetsOwnAndSwitchingOffPutsItBack) {
    auto* canvas = UITest::MakeCanvas("Canvas");
    Button* b = UITest::MakeButton("Button", canvas, Rect(0, 0, 200, 100), nullptr);
    auto* image = b->gameObject().GetComponent<Engine::UI::Image>();
    b->SetColors({Color::white(), {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 0.4f}});
    b->SetTargetGraphic(image);
    b->SetInteractable(false);
    EXPECT_TRUE(SameColour(image->color(), {1, 1, 1, 0.4f}));
    image->SetColor({0, 1, 0, 1});  // code recolours it while disabled
    host.Step();
    // Green becomes the target's own colour and the disabled tint goes over it once: alpha is 1 *
    // 0.4, not the 0.4 shown before times 0.4.
    EXPECT_TRUE(SameColour(image->color(), {0, 1, 0, 0.4f}));
    b->SetEnabled(false);
    EXPECT_TRUE(SameColour(image->color(), {0, 1, 0, 1}));
    // A new target: the old one gets its own colour back.
    b->SetEnabled(true);
    // The button is enabled again but still not interactable, so the new white image takes the
    // disabled tint at once and the old one returns to opaque green.
    auto* other =
        UITest::MakeRect("Other", canvas, Rect(300, 0, 50, 50))->AddComponent<Engine::UI::Image>();
    b->SetTargetGraphic(other);
    EXPECT_TRUE(SameColour(image->color(), {0, 1, 0, 1}));
    EXPECT_TRUE(SameColour(other->color(), {1, 1, 1, 0.4f}));
}

}  // namespace
