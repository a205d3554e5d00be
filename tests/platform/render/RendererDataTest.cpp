/*
 * Checks the data that drawing relies on, without drawing: materials and who shares them, line
 * points and widths, bounds, the lists of enabled renderers, the choice of main light, fog and
 * ambient light. Tests set values on components or on RenderSettings and read the results back.
 * Loaded materials and RenderSettings belong to the whole engine, so they last until an engine
 * reset. Where a scene is loaded or an object destroyed, the host is stepped once before the
 * result is checked.
 */
#include "RenderTestSupport.h"

#include "platform/device/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"

#include <gmock/gmock.h>

#include <ostream>

using Engine::Color;
using Engine::GameObject;
using Engine::Material;
using Engine::MeshRenderer;
using Engine::RenderSettings;
using Engine::Vector3;

namespace {

class RendererDataTest : public RenderTest::RenderFixture {
protected:
    // The primitive is left at its default. A null material is allowed and gives a renderer with
    // no shared material.
    static MeshRenderer* MakeBox(const std::string& name, Material* shared) {
        auto* r = GameObject::Create(name)->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(shared);
        return r;
    }
};

TEST_F(RendererDataTest, PackagedMaterialsAreLoadedOnceAndShared) {
    Material* a = Material::Load("Materials/Red");
    ASSERT_NE(a, nullptr);
    // Compares pointers: a second load must return the same object, not an equal copy.
    EXPECT_EQ(Material::Load("Materials/Red"), a);
    EXPECT_EQ(a->color(), Color::red());
    EXPECT_EQ(a->name(), "Red");
    Platform::LogCapture capture;
    // A file that cannot be used and one that does not exist both give null, and the log must hold
    // at least one line about them.
    EXPECT_EQ(Material::Load("Materials/Broken"), nullptr);
    EXPECT_EQ(Material::Load("Materials/Missing"), nullptr);
    EXPECT_FALSE(capture.Lines().empty());
    // An engine reset frees it; the next load makes it again.
    Engine::HeadlessHost::Reset();
    // From the reset on, the pointer a must not be used. The new material may even get the same
    // address, so only its contents are checked.
    Engine::RegisterRenderTypes();
    Material* b = Material::Load("Materials/Red");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->color(), Color::red());
}

// A renderer's own material: made on first access from the shared one,
// used from then on, and only its renderer changes with it.
TEST_F(RendererDataTest, OwnMaterialInstanceIsMadeOnFirstAccessAndChangesOnlyItsRenderer) {
    Material* shared = Material::Create(Color::green(), "Paint");
    MeshRenderer* a = MakeBox("A", shared);
    MeshRenderer* b = MakeBox("B", shared);
    // Asking whether there is an own material must not make one; only material() does.
    EXPECT_FALSE(a->hasOwnMaterial());
    Material* own = a->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->name(), "Paint (Instance)");
    // Once the instance exists, sharedMaterial() returns it too. Code that still needs the
    // original must keep its own pointer to it, as this test does.
    EXPECT_EQ(a->sharedMaterial(), own);
    EXPECT_EQ(a->material(), own);  // the same one every time
    own->SetColor(Color::red());
    EXPECT_EQ(a->materialColor(), Color::red());
    EXPECT_EQ(b->materialColor(), Color::green());
    EXPECT_EQ(shared->color(), Color::green());
    // Without a shared material the instance starts white.
    MeshRenderer* bare = MakeBox("Bare", nullptr);
    EXPECT_EQ(bare->material()->color(), Color::white());
}

TEST_F(RendererDataTest, OwnInstanceGoesWithItsRendererAndACopyGetsItsOwn) {
    MeshRenderer* a = MakeBox("A", Material::Create(Color::green(), "Paint"));
    // A Ref reads as null once its material is destroyed, which the check near the end needs; a
    // raw pointer would be left dangling.
    Engine::Ref<Material> own = a->material();
    own->SetColor(Color::blue());
    Material* loaded = Material::Load("Materials/Red");
    MeshRenderer* sharing = MakeBox("Sharing", loaded);

    // Copying a renderer that has its own instance makes another instance with the same colour, so
    // the two can change separately.
    auto* copy = GameObject::Instantiate(a->gameObject())->GetComponent<MeshRenderer>();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->hasOwnMaterial());
    EXPECT_NE(copy->sharedMaterial(), own.Get());
    EXPECT_EQ(copy->materialColor(), Color::blue());
    auto* sharingCopy =
        GameObject::Instantiate(sharing->gameObject())->GetComponent<MeshRenderer>();
    // A renderer that only shares its material passes the same pointer on to its copy, and no
    // instance is made.
    EXPECT_EQ(sharingCopy->sharedMaterial(), loaded);
    EXPECT_FALSE(sharingCopy->hasOwnMaterial());

    // The frame after Destroy completes the removal. The instance must go with its renderer, while
    // the copy's instance is untouched.
    GameObject::Destroy(&a->gameObject());
    host.Step();
    EXPECT_EQ(own.Get(), nullptr);
    EXPECT_EQ(copy->materialColor(), Color::blue());
    EXPECT_NE(Material::Load("Materials/Red"), nullptr);
}

TEST_F(RendererDataTest, SceneFilesNameSharedAndInlineMaterials) {
    Engine::SceneManager::LoadScene("RenderScene");
    host.Step();
    auto* left = GameObject::Find("Left Box")->GetComponent<MeshRenderer>();
    auto* right = GameObject::Find("Right Box")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(left && right);
    // A material named in a scene file is the very object that Load returns, so changing it would
    // show on every renderer sharing it.
    EXPECT_EQ(left->sharedMaterial(), Material::Load("Materials/Red"));
    EXPECT_EQ(right->materialColor(), Color::blue());
    EXPECT_EQ(right->primitive(), MeshRenderer::Primitive::Box);
    EXPECT_EQ(Engine::Light::MainLight(), GameObject::Find("Sun")->GetComponent<Engine::Light>());
}

TEST_F(RendererDataTest, LinePointsAndWidths) {
    auto* line = GameObject::Create("Line")->AddComponent<Engine::LineRenderer>();
    line->SetPositionCount(3);
    EXPECT_EQ(line->GetPosition(2), Vector3::zero());
    line->SetPosition(1, {1, 2, 3});
    Platform::LogCapture capture;
    // With 3 points the valid indices are 0 to 2. Both 3 and -1 are refused with one log line
    // each, and the points stay as they were.
    line->SetPosition(3, {9, 9, 9});
    line->SetPosition(-1, {9, 9, 9});
    EXPECT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(line->positions(), (std::vector<Vector3>{{0, 0, 0}, {1, 2, 3}, {0, 0, 0}}));
    // A negative count is taken as zero.
    line->SetPositionCount(-4);
    EXPECT_EQ(line->positionCount(), 0);

    // Width: the curve over the line's length, times the multiplier.
    line->SetWidthCurve(Engine::AnimationCurve::Linear(0, 2, 1, 0));
    line->SetWidthMultiplier(0.5f);
    EXPECT_FLOAT_EQ(line->WidthAt(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(line->WidthAt(1.0f), 0.0f);

    // Local points follow the object.
    line->SetPositions({{0, 0, 0}, {1, 0, 0}});
    line->SetUseWorldSpace(false);
    line->transform().SetPosition({10, 0, 0});
    // The local point (1, 0, 0) is moved by the object's (10, 0, 0).
    EXPECT_EQ(line->WorldPositions()[1], Vector3(11, 0, 0));
    const Engine::Bounds b = line->bounds();
    // The widest width is 1, so the bounds reach 0.5 past the ends at 10 and 11.
    EXPECT_NEAR(b.min().x, 9.5f, 1e-5f);  // half the widest width beyond the ends
    EXPECT_NEAR(b.max().x, 11.5f, 1e-5f);
}

TEST_F(RendererDataTest, BoundsFollowTheTransformAndTheShape) {
    auto* r = GameObject::Create("Pillar")->AddComponent<MeshRenderer>();
    r->SetPrimitive(MeshRenderer::Primitive::Cylinder);
    r->transform().SetPosition({5, 0, 0});
    r->transform().SetLocalScale({2, 1, 2});
    // An unscaled cylinder is 1 wide and 2 high, so a scale of (2, 1, 2) makes it 2 on each axis.
    EXPECT_EQ(r->bounds().size(), Vector3(2, 2, 2));
    EXPECT_EQ(r->bounds().center, Vector3(5, 0, 0));
    r->SetPrimitive(MeshRenderer::Primitive::Box);
    r->transform().SetRotation(Engine::Quaternion::Euler(0, 45, 0));
    // The box is 2 wide and 2 deep after scaling. Turned by 45 degrees its diagonal lies along x,
    // about 2.83, and the bounds must grow to hold it.
    EXPECT_NEAR(r->bounds().size().x, 2.0f * std::sqrt(2.0f) * 1.0f + 0.0f, 1e-4f * 10);
    // A sprite's size comes from its picture's header, 100 pixels a unit.
    auto* s = GameObject::Create("Sign")->AddComponent<Engine::SpriteRenderer>();
    s->SetSprite(Engine::UI::Sprite::FromPath("Sprites/Wide"));
    // A picture of 8 by 2 pixels gives 0.08 by 0.02 units.
    EXPECT_EQ(s->size(), Engine::Vector2(0.08f, 0.02f));
}

TEST_F(RendererDataTest, EnabledRenderersAndLightsAreListedWhileEnabled) {
    MeshRenderer* a = MakeBox("A", nullptr);
    MeshRenderer* b = MakeBox("B", nullptr);
    EXPECT_THAT(Engine::Renderer::enabledRenderers(), ::testing::ElementsAre(a, b));
    a->SetEnabled(false);
    // Switching off the whole object takes its renderer off the list just as disabling the
    // component does. Enabling a again must not bring b back.
    b->gameObject().SetActive(false);
    EXPECT_TRUE(Engine::Renderer::enabledRenderers().empty());
    a->SetEnabled(true);
    EXPECT_THAT(Engine::Renderer::enabledRenderers(), ::testing::ElementsAre(a));

    auto* dim = GameObject::Create("Dim")->AddComponent<Engine::Light>();
    dim->SetIntensity(0.3f);
    auto* bright = GameObject::Create("Bright")->AddComponent<Engine::Light>();
    bright->SetIntensity(2.0f);
    auto* point = GameObject::Create("Point")->AddComponent<Engine::Light>();
    point->SetType(Engine::Light::Type::Point);
    point->SetIntensity(9.0f);
    // The point light is the strongest at 9 but is passed over; among the others the brighter one
    // wins, 2 against 0.3.
    EXPECT_EQ(Engine::Light::MainLight(), bright);
    RenderSettings::SetSun(dim);
    // A sun set by hand wins over a brighter light, but only while it is enabled. Once disabled,
    // the choice falls back to the brightest.
    EXPECT_EQ(Engine::Light::MainLight(), dim);
    dim->SetEnabled(false);
    EXPECT_EQ(Engine::Light::MainLight(), bright);
}

struct FogCase {
    const char* name;
    RenderSettings::FogMode mode;
    // Start and end matter only to linear fog, density only to the exponential modes. The expected
    // factor is 1 for no fog and 0 for full fog.
    float start, end, density, distance, expected;
};

void PrintTo(const FogCase& c, std::ostream* os) {
    *os << c.name;
}

class FogTest : public RenderTest::RenderFixture, public ::testing::WithParamInterface<FogCase> {};

TEST_P(FogTest, FogFactorByMode) {
    const FogCase& c = GetParam();
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(c.mode);
    RenderSettings::SetFogStartDistance(c.start);
    RenderSettings::SetFogEndDistance(c.end);
    RenderSettings::SetFogDensity(c.density);
    EXPECT_NEAR(RenderSettings::FogFactor(c.distance), c.expected, 1e-5f);
}

using F = RenderSettings::FogMode;
// Linear fog from 10 to 20 gives (20 - 15) / (20 - 10) = 0.5 at 15 and is held between 0 and 1
// outside that range. Equal ends would divide by zero, so that case needs its own handling.
// Density 0.1 at distance 10 makes an exponent of 1, and as 1 squared is still 1, both exponential
// modes expect the same value there.
INSTANTIATE_TEST_SUITE_P(
    Modes, FogTest,
    ::testing::Values(
        FogCase{"linear_before_start", F::Linear, 10, 20, 0, 5, 1.0f},
        FogCase{"linear_halfway", F::Linear, 10, 20, 0, 15, 0.5f},
        FogCase{"linear_past_end", F::Linear, 10, 20, 0, 50, 0.0f},
        FogCase{"linear_equal_ends", F::Linear, 10, 10, 0, 10.5f, 0.0f},
        FogCase{"exponential", F::Exponential, 0, 0, 0.1f, 10, std::exp(-1.0f)},
        FogCase{"exponential_squared", F::ExponentialSquared, 0, 0, 0.1f, 10, std::exp(-1.0f)},
        FogCase{"exponential_squared_near", F::ExponentialSquared, 0, 0, 0.1f, 0, 1.0f}));

TEST_F(RendererDataTest, RenderSettingsGoBackToTheirDefaultsAtAnEngineReset) {
    RenderSettings::SetFog(true);
    RenderSettings::SetAmbientIntensity(3.0f);
    RenderSettings::SetReflectionIntensity(0.25f);
    RenderSettings::SetSkybox(Material::Create(Color::red()));
    EXPECT_FLOAT_EQ(RenderSettings::reflectionIntensity(), 0.25f);
    EXPECT_FLOAT_EQ(RenderSettings::ambientIntensity(), 3.0f);
    Engine::HeadlessHost::Reset();
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_FLOAT_EQ(RenderSettings::ambientIntensity(), 1.0f);
    EXPECT_FLOAT_EQ(RenderSettings::reflectionIntensity(), 1.0f);
    EXPECT_EQ(RenderSettings::skybox(), nullptr);
    // With fog off the factor is 1 at any distance, even one as large as this.
    EXPECT_EQ(RenderSettings::FogFactor(1000.0f), 1.0f);
}

TEST_F(RendererDataTest, AmbientLightByModeAndNormal) {
    RenderSettings::SetAmbientSkyColor({1, 0, 0});
    RenderSettings::SetAmbientEquatorColor({0, 1, 0});
    RenderSettings::SetAmbientGroundColor({0, 0, 1});
    RenderSettings::SetAmbientIntensity(0.5f);
    RenderSettings::SetAmbientMode(RenderSettings::AmbientMode::Trilight);
    // The argument is how far the normal points up: 1 takes the sky colour, 0 the equator's and -1
    // the ground's, each multiplied by the intensity of 0.5.
    EXPECT_EQ(RenderSettings::AmbientFor(1.0f), Color(0.5f, 0, 0));
    EXPECT_EQ(RenderSettings::AmbientFor(0.0f), Color(0, 0.5f, 0));
    EXPECT_EQ(RenderSettings::AmbientFor(-1.0f), Color(0, 0, 0.5f));
    RenderSettings::SetAmbientMode(RenderSettings::AmbientMode::Flat);
    // Flat mode uses the sky colour even for a normal pointing straight down, still scaled by the
    // intensity.
    EXPECT_EQ(RenderSettings::AmbientFor(-1.0f), Color(0.5f, 0, 0));
}

}  // namespace
