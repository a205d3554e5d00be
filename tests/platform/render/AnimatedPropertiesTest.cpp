/*
 * Checks that animation curves read from JSON reach the properties of lights, renderers and
 * images. A case builds an object, adds an Animator whose controller holds a single state with one
 * curve, advances it by hand with Update, and reads the property back. Two further tests cover
 * what a single curve cannot show: that tinting leaves a shared material alone, and how a sprite
 * list behaves during a cross-fade.
 */
#include "RenderTestSupport.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <ostream>
#include <string>

using Engine::Animator;
using Engine::AnimatorController;
using Engine::Color;
using Engine::GameObject;

namespace {

// One property a curve drives: what the object has, the curve, and what is
// read back after a quarter and a half of a second.
struct PropertyCase {
    const char* name;
    // Adds the component the curve will drive; called before the Animator is added.
    std::function<void(GameObject&)> make;
    nlohmann::json curve;
    // May hold extra expectations of its own, as it runs after both updates.
    std::function<float(GameObject&)> read;
    float atQuarter;
    float atHalf;
};

// Without this GoogleTest would print the functions and the JSON value as raw bytes.
void PrintTo(const PropertyCase& c, std::ostream* os) {
    *os << c.name;
}

nlohmann::json Curve(const char* type, const char* property) {
    // The value rises in a straight line from 0 to 4 over one second, so it is 1 at a quarter and
    // 2 at a half. The inner braces begin with numbers, so they become arrays of time and value
    // and not JSON objects.
    return {{"type", type}, {"property", property}, {"keys", {{0, 0}, {1, 4}}}};
}

// Which listed sprite an image shows: its index, or -1.
float SpriteIndex(GameObject& g) {
    // The paths below must stand in the same order as the "sprites" lists of the cases, or the
    // index would mean something else.
    const auto& sprite = g.GetComponent<Engine::UI::Image>()->sprite();
    if (!sprite) return -1.0f;
    if (sprite->path == "Sprites/Quarters") return 0.0f;
    if (sprite->path == "Sprites/Wide") return 1.0f;
    // A sprite is set but is neither of the two, which a failure can then tell apart from an empty
    // image.
    return -2.0f;
}

// For tests without a parameter; on the parameterised class GetParam would have no value to
// return.
class AnimatedPropertiesTest : public RenderTest::RenderFixture {};

class AnimatedPropertyTest : public RenderTest::RenderFixture,
                             public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(AnimatedPropertyTest, ACurveDrivesIt) {
    const PropertyCase& c = GetParam();
    auto* g = GameObject::Create("Animated");
    c.make(*g);
    auto* a = g->AddComponent<Animator>();
    // The braces around c.curve make an array of one. The controller's only state is never named
    // to the Animator, so it has to start by itself.
    a->SetController(AnimatorController::FromJson(
        {{"layers", {{{"states", {{{"name", "S"}, {"length", 1.0}, {"curves", {c.curve}}}}}}}}},
        "test"));
    // The first update already moves time on, to 0.25. Twice 0.25 is exactly 0.5 in a float, so
    // the second lands right on the key at 0.5 in the sprite cases.
    a->Update(0.25f);
    EXPECT_NEAR(c.read(*g), c.atQuarter, 1e-4f);
    a->Update(0.25f);
    EXPECT_NEAR(c.read(*g), c.atHalf, 1e-4f);
}

// Number curves are read as straight lines: alpha from 1 to 0 is 0.75 at a quarter. Sprite curves
// give an index into their list. Between keys 0 at 0 s and 1 at 0.5 s a straight line would be at
// 0.5 after a quarter, and the first sprite must still show. Values off the list are held to its
// ends: -1 shows entry 0, and 9 shows entry 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatedPropertyTest,
    ::testing::Values(
        PropertyCase{"light_intensity", [](GameObject& g) { g.AddComponent<Engine::Light>(); },
                     Curve("Light", "intensity"),
                     [](GameObject& g) { return g.GetComponent<Engine::Light>()->intensity(); }, 1,
                     2},
        PropertyCase{"light_colour",
                     [](GameObject& g) {
                         // Green starts at 0.2, which is neither expected value, so a curve that
                         // did nothing would fail.
                         g.AddComponent<Engine::Light>()->SetColor({0.1f, 0.2f, 0.3f, 1});
                     },
                     {{"type", "Light"}, {"property", "color.g"}, {"keys", {{0, 0}, {1, 1}}}},
                     [](GameObject& g) {
                         const Color c = g.GetComponent<Engine::Light>()->color();
                         EXPECT_FLOAT_EQ(c.r, 0.1f);  // the other channels stay
                         EXPECT_FLOAT_EQ(c.b, 0.3f);
                         return c.g;
                     },
                     0.25f,
                     0.5f},
        PropertyCase{
            "mesh_renderer_material_colour",
            [](GameObject& g) {
                // White has blue at 1, so the 0.25 read later can only come from the curve.
                g.AddComponent<Engine::MeshRenderer>()->SetSharedMaterial(
                    Engine::Material::Create(Color::white(), "Shared"));
            },
            {{"type", "MeshRenderer"},
             {"property", "material.color.b"},
             {"keys", {{0, 0}, {1, 1}}}},
            [](GameObject& g) { return g.GetComponent<Engine::MeshRenderer>()->materialColor().b; },
            0.25f,
            0.5f},
        PropertyCase{
            "any_renderer_material_alpha",
            [](GameObject& g) { g.AddComponent<Engine::SpriteRenderer>(); },
            {{"type", "Renderer"}, {"property", "material.color.a"}, {"keys", {{0, 1}, {1, 0}}}},
            [](GameObject& g) {
                // The curve names the type "Renderer", yet it must find this SpriteRenderer.
                return g.GetComponent<Engine::SpriteRenderer>()->materialColor().a;
            },
            0.75f,
            0.5f},
        PropertyCase{
            "sprite_renderer_colour",
            [](GameObject& g) { g.AddComponent<Engine::SpriteRenderer>(); },
            {{"type", "SpriteRenderer"}, {"property", "color.r"}, {"keys", {{0, 0}, {1, 1}}}},
            [](GameObject& g) { return g.GetComponent<Engine::SpriteRenderer>()->color().r; },
            0.25f,
            0.5f},
        PropertyCase{"image_sprite_from_its_list",
                     [](GameObject& g) { g.AddComponent<Engine::UI::Image>(); },
                     {{"type", "UI.Image"},
                      {"property", "sprite"},
                      {"sprites", {"Sprites/Quarters", "Sprites/Wide"}},
                      {"keys", {{0, 0}, {0.5, 1}}}},
                     SpriteIndex,
                     0,
                     1},
        PropertyCase{"image_sprite_outside_the_list_is_its_nearest_end",
                     [](GameObject& g) { g.AddComponent<Engine::UI::Image>(); },
                     {{"type", "UI.Image"},
                      {"property", "sprite"},
                      {"sprites", {"Sprites/Quarters", "Sprites/Wide"}},
                      {"keys", {{0, -3}, {0.25, -1}, {0.5, 9}}}},
                     SpriteIndex,
                     0,
                     1}));

TEST_F(AnimatedPropertiesTest, AMaterialColourCurveTintsTheRenderersOwnMaterialOnly) {
    // Red starts at 1 and the curve holds it at 0, so a write to the shared material would show at
    // once.
    Engine::Material* shared = Engine::Material::Create({1, 1, 1, 1}, "Shared");
    auto* animated = GameObject::Create("Animated")->AddComponent<Engine::MeshRenderer>();
    auto* other = GameObject::Create("Other")->AddComponent<Engine::MeshRenderer>();
    animated->SetSharedMaterial(shared);
    other->SetSharedMaterial(shared);
    auto* a = animated->gameObject().AddComponent<Animator>();
    a->SetController(AnimatorController::FromJson({{"layers",
                                                    {{{"states",
                                                       {{{"name", "S"},
                                                         {"length", 1.0},
                                                         {"curves",
                                                          {{{"type", "MeshRenderer"},
                                                            {"property", "material.color.r"},
                                                            {"keys", {{0, 0}, {1, 0}}}}}}}}}}}}},
                                                  "test"));
    // Both keys are 0, so the time chosen here makes no difference to the value.
    a->Update(0.5f);
    // The renderer must have taken a material of its own to hold the tint, since the shared one is
    // still used by the other renderer.
    EXPECT_TRUE(animated->hasOwnMaterial());
    EXPECT_FLOAT_EQ(animated->materialColor().r, 0.0f);
    EXPECT_FLOAT_EQ(shared->color().r, 1.0f);
    EXPECT_EQ(other->sharedMaterial(), shared);
}

TEST_F(AnimatedPropertiesTest, ASpriteCurveFadesInFromTheListedSpriteShownAtItsStart) {
    // A cross-fade into a sprite curve starts from the sprite shown, when the list has it.
    auto* g = GameObject::Create("Icon");
    auto* image = g->AddComponent<Engine::UI::Image>();
    auto* a = g->AddComponent<Animator>();
    // Two plain strings make a JSON array, not an object. States A and B share this list, so an
    // index means the same sprite in both.
    const nlohmann::json sprites = {"Sprites/Quarters", "Sprites/Wide"};
    a->SetController(AnimatorController::FromJson({{"layers",
                                                    {{{"states",
                                                       {{{"name", "A"},
                                                         {"length", 1.0},
                                                         {"curves",
                                                          {{{"type", "UI.Image"},
                                                            {"property", "sprite"},
                                                            {"sprites", sprites},
                                                            {"keys", {{0, 0}, {1, 0}}}}}}},
                                                        {{"name", "B"},
                                                         {"length", 1.0},
                                                         {"curves",
                                                          {{{"type", "UI.Image"},
                                                            {"property", "sprite"},
                                                            {"sprites", sprites},
                                                            {"keys", {{0, 1}, {1, 1}}}}}}}}}}}}},
                                                  "test"));
    // Needed before the fade: it puts the first sprite on the image, and the fade must then find
    // that sprite in B's list as its starting index, 0.
    a->Update(0.1f);
    EXPECT_EQ(SpriteIndex(*g), 0.0f);
    a->CrossFade("B", 1.0f);
    a->Update(0.4f);  // 0.4 of the way: still the first
    EXPECT_EQ(SpriteIndex(*g), 0.0f);
    // 0.4 + 0.7 = 1.1 is past the fade's length of 1, so B alone decides and shows index 1.
    a->Update(0.7f);
    EXPECT_EQ(SpriteIndex(*g), 1.0f);
    EXPECT_NE(image->sprite(), nullptr);
}

}  // namespace
