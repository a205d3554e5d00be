#include "RenderTestSupport.h"

#include "platform/engine/SceneManager.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SpriteRenderer.h"

using Engine::Color;
using Engine::MeshRenderer;
using Engine::Rect;
using Engine::Vector3;
using RenderTest::Near;
using RenderTest::Rgb;

namespace {

using Primitive = MeshRenderer::Primitive;

class WorldDrawTest : public RenderTest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        m_camera = RenderTest::MakeCamera({0, 0, -10});
        // Lit head-on from the camera's side, no ambient light: a face
        // looking at the camera shows its own colour.
        RenderTest::MakeSun(Vector3::forward());
    }
    Rgb AtWorld(const Vector3& p) const {
        const Vector3 s = m_camera->WorldToScreenPoint(p);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    Engine::Camera* m_camera = nullptr;
};

// Painter's order: the nearer box covers the further one whichever came first.
TEST_F(WorldDrawTest, NearerFacesCoverFurtherOnes) {
    RenderTest::MakeShape("Near", Primitive::Box, {0, 0, 0}, Color::red());
    RenderTest::MakeShape("Far", Primitive::Box, {0.5f, 0, 3}, Color::blue(), {3, 3, 1});
    Draw();
    EXPECT_TRUE(Near(AtWorld({0, 0, -0.5f}), {255, 0, 0}));
    EXPECT_TRUE(Near(AtWorld({1.5f, 0, 2.5f}), {0, 0, 255}));
}

// Copies of one mesh go to the GPU together: each keeps its own place,
// colour and emission, and one mirrored by its scale still shows its front.
TEST_F(WorldDrawTest, CopiesOfOneMeshKeepTheirOwnPlaceColourAndFacing) {
    struct Copy {
        float x;
        Color color;
        float scaleX;
        Color emission;
        Rgb seen;
    };
    const Copy copies[] = {
        {-3.0f, Color::red(), 1, Color::clear(), {255, 0, 0}},
        {-1.8f, Color::green(), -1, Color::clear(), {0, 255, 0}},
        {-0.6f, Color::blue(), 1, Color::clear(), {0, 0, 255}},
        {0.6f, Color::red(), -1, Color::clear(), {255, 0, 0}},
        {1.8f, {0.25f, 0.25f, 0.25f}, 1, {0.5f, 0, 0, 1}, {191, 64, 64}},
        {3.0f, Color::green(), 1, {0, 0, 1, 0.5f}, {0, 255, 128}},
    };
    for (const Copy& c : copies) {
        auto* box =
            RenderTest::MakeShape("Box", Primitive::Box, {c.x, 0, 0}, c.color, {c.scaleX, 1, 1});
        box->sharedMaterial()->SetEmission(c.emission);
    }
    Draw();
    for (const Copy& c : copies)
        EXPECT_TRUE(Near(AtWorld({c.x, 0, -0.5f}), c.seen)) << "the copy at x " << c.x;
    EXPECT_TRUE(Near(AtWorld({-2.4f, 0, -0.5f}), {0, 0, 0})) << "between two copies";
    EXPECT_EQ(m_surface->stats().faces, 6u * 12u);
}

// A solid mesh whose corners are see-through leaves out its pixels of alpha
// 0, as a see-through texture's do: nothing of it hides what is behind.
TEST_F(WorldDrawTest, ASolidMeshLeavesOutItsPixelsOfAlphaZero) {
    RenderTest::MakeShape("Behind", Primitive::Box, {0, 0, 3}, Color::blue(), {4, 4, 1});
    auto mesh = Engine::Mesh::Create("Clear corners");
    const auto quad = Engine::Mesh::Get(Primitive::Quad);
    mesh->vertices = quad->vertices;
    mesh->normals = quad->normals;
    mesh->subMeshes = quad->subMeshes;
    mesh->colors.assign(mesh->vertices.size(), Color::clear());
    mesh->MarkChanged();
    auto* g = Engine::GameObject::Create("Clear quad");
    g->transform().SetLocalScale({2, 2, 1});
    g->AddComponent<Engine::MeshFilter>()->SetMesh(mesh);
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(Engine::Material::Create(Color::red()));
    Draw();
    EXPECT_TRUE(Near(AtWorld({0, 0, 0}), {0, 0, 255}));
}

TEST_F(WorldDrawTest, FacesAreShadedByTheAngleToTheMainLightAndTheAmbient) {
    Engine::RenderSettings::SetAmbientSkyColor({0.25f, 0.25f, 0.25f});
    // Turned 60 degrees: its front face meets the light at cos 60 = 0.5.
    auto* box = RenderTest::MakeShape("Box", Primitive::Box, {0, 0, 0}, Color::white(), {2, 2, 2});
    box->transform().SetRotation(Engine::Quaternion::Euler(0, 60, 0));
    Draw();
    const Vector3 onFront = box->transform().TransformPoint({0, 0, -0.5f});
    EXPECT_TRUE(Near(AtWorld(onFront), {191, 191, 191}));  // 0.25 + 0.5
    // No main light: ambient only.
    Engine::GameObject::DestroyImmediate(Engine::Light::MainLight());
    Draw();
    EXPECT_TRUE(Near(AtWorld(onFront), {64, 64, 64}));
}

TEST_F(WorldDrawTest, TheSunOfTheRenderSettingsShadesBeforeAnyOtherLight) {
    auto* box = RenderTest::MakeShape("Box", Primitive::Box, {0, 0, 0}, Color::white());
    // A second light shining from behind the box, made the sun.
    auto* g = Engine::GameObject::Create("Back light");
    g->transform().SetRotation(Engine::Quaternion::LookRotation(Vector3::back()));
    auto* back = g->AddComponent<Engine::Light>();
    back->SetIntensity(0.2f);
    Engine::RenderSettings::SetSun(back);
    Draw();
    EXPECT_TRUE(Near(AtWorld({0, 0, -0.5f}), {0, 0, 0}));
    (void)box;
}

TEST_F(WorldDrawTest, QuadsAreSeenFromTheirFrontOnlyAndCylindersFromAnySide) {
    // Lying flat, facing up, below the camera: seen from above it shows.
    auto* floor =
        RenderTest::MakeShape("Floor", Primitive::Quad, {-1.5f, -1, 0}, Color::green(), {2, 2, 1});
    floor->transform().SetRotation(Engine::Quaternion::Euler(90, 0, 0));
    // Facing down, above the camera: its back is towards it.
    auto* ceiling =
        RenderTest::MakeShape("Ceiling", Primitive::Quad, {-1.5f, 1, 0}, Color::green(), {2, 2, 1});
    ceiling->transform().SetRotation(Engine::Quaternion::Euler(90, 0, 0));
    Engine::RenderSettings::SetAmbientSkyColor({0.5f, 0.5f, 0.5f});
    RenderTest::MakeShape("Pillar", Primitive::Cylinder, {2, 0, 0}, Color::red());
    Draw();
    EXPECT_TRUE(Near(AtWorld({-1.5f, -1, 0}), {0, 128, 0}));
    EXPECT_TRUE(Near(AtWorld({-1.5f, 1, 0}), {0, 0, 0}));
    EXPECT_TRUE(Near(AtWorld({2, 0, -0.5f}), {255, 0, 0}));
    EXPECT_TRUE(Near(AtWorld({2, 0.9f, -0.45f}), {255, 0, 0}));  // a cylinder is 2 tall
    EXPECT_TRUE(Near(AtWorld({2, 1.2f, -0.45f}), {0, 0, 0}));
}

// A face that reaches behind the camera is cut at the near plane, not drawn mirrored.
TEST_F(WorldDrawTest, ARoadRunningPastTheCameraIsCutAtTheNearPlane) {
    auto* road = RenderTest::MakeShape("Road", Primitive::Quad, {0, -1, 40}, {0.5f, 0.5f, 0.5f},
                                       {3, 100, 1});
    road->transform().SetRotation(Engine::Quaternion::Euler(90, 0, 0));
    Engine::RenderSettings::SetAmbientSkyColor({1, 1, 1});
    Draw();
    // The road fills the bottom middle of the view, up to its far end.
    EXPECT_TRUE(Near(At(WIDTH / 2, 5), {128, 128, 128}));
    EXPECT_TRUE(Near(At(5, HEIGHT - 5), {0, 0, 0}));
    EXPECT_TRUE(Near(At(WIDTH / 2, HEIGHT - 5), {0, 0, 0}));
}

// A long road is sorted by its parts, so a car far down it stands on it
// rather than under it.
TEST_F(WorldDrawTest, ShapesFarDownALongFaceAreNotCoveredByIt) {
    // Zoomed in, so the far car is a good size on the small screen.
    m_camera->transform().SetPositionAndRotation({0, 2, -10}, Engine::Quaternion::Euler(3, 0, 0));
    m_camera->SetFieldOfView(10.0f);
    auto* road =
        RenderTest::MakeShape("Road", Primitive::Quad, {0, 0, 90}, {0.5f, 0.5f, 0.5f}, {8, 200, 1});
    road->transform().SetRotation(Engine::Quaternion::Euler(90, 0, 0));
    RenderTest::MakeShape("Car", Primitive::Box, {0, 1, 150}, Color::red(), {4, 2, 4});
    Engine::RenderSettings::SetAmbientSkyColor({1, 1, 1});
    Draw();
    // Past the road's middle, with the road going on behind it there.
    EXPECT_TRUE(Near(AtWorld({0, 0.4f, 148}), {255, 0, 0}));
    EXPECT_TRUE(Near(AtWorld({0, 0, 60}), {128, 128, 128}));
}

TEST_F(WorldDrawTest, CullingMaskViewportAndClearColourOfEachCamera) {
    RenderTest::MakeShape("Box", Primitive::Box, {0, 0, 0}, Color::red(), {2, 2, 2});
    auto* hidden = RenderTest::MakeShape("OnLayer3", Primitive::Box, {3, 0, 0}, Color::blue());
    hidden->gameObject().SetLayer(3);
    m_camera->SetCullingMask(~(1 << 3));
    // A second camera in the upper-left quarter, drawn after (deeper).
    Engine::Camera* inset = RenderTest::MakeCamera({0, 0, -10}, {}, false);
    inset->SetRect(Rect(0, 0.75f, 0.25f, 0.25f));
    inset->SetDepth(1.0f);
    inset->SetBackgroundColor({0, 1, 1});
    Draw();
    EXPECT_TRUE(Near(AtWorld({0, 0, -1}), {255, 0, 0}));
    EXPECT_TRUE(Near(AtWorld({3, 0, -0.5f}), {0, 0, 0}));
    EXPECT_TRUE(Near(At(5, HEIGHT - 5), {0, 255, 255}));  // the inset's corner
    const Vector3 centre = inset->WorldToScreenPoint({0, 0, -1});
    EXPECT_TRUE(Near(At(static_cast<int>(centre.x), static_cast<int>(centre.y)), {255, 0, 0}));
    EXPECT_TRUE(Near(At(WIDTH / 2 + 50, HEIGHT - 5), {0, 0, 0}));  // outside it
}

TEST_F(WorldDrawTest, SkyboxCamerasClearToTheSkyboxMaterialElseTheirBackground) {
    m_camera->SetClearFlags(Engine::Camera::ClearFlags::Skybox);
    m_camera->SetBackgroundColor({0, 0, 1});
    Draw();
    EXPECT_TRUE(Near(At(5, 5), {0, 0, 255}));
    Engine::RenderSettings::SetSkybox(Engine::Material::Create({1, 1, 0}));
    Draw();
    EXPECT_TRUE(Near(At(5, 5), {255, 255, 0}));
}

TEST_F(WorldDrawTest, FogFadesFacesTowardsTheFogColourWithDistance) {
    RenderTest::MakeShape("Near", Primitive::Box, {-1.5f, 0, 0}, Color::red());
    RenderTest::MakeShape("Far", Primitive::Box, {8, 0, 30}, Color::red(), {4, 4, 4});
    Engine::RenderSettings::SetFog(true);
    Engine::RenderSettings::SetFogMode(Engine::RenderSettings::FogMode::Linear);
    Engine::RenderSettings::SetFogStartDistance(12.0f);
    Engine::RenderSettings::SetFogEndDistance(30.0f);
    Engine::RenderSettings::SetFogColor({0, 1, 0});
    Draw();
    EXPECT_TRUE(Near(AtWorld({-1.5f, 0, -0.5f}), {255, 0, 0}));  // before the fog starts
    EXPECT_TRUE(Near(AtWorld({8, 0, 28}), {0, 255, 0}));         // past its end
}

TEST_F(WorldDrawTest, OrthographicCamerasDrawShapesAtTheirSize) {
    m_camera->SetOrthographic(true);
    m_camera->SetOrthographicSize(2.0f);  // 4 units over 320 pixels: 80 a unit
    RenderTest::MakeShape("Box", Primitive::Box, {0, 0, 0}, Color::red());
    Draw();
    EXPECT_TRUE(Near(At(WIDTH / 2, HEIGHT / 2 + 38), {255, 0, 0}));
    EXPECT_TRUE(Near(At(WIDTH / 2, HEIGHT / 2 + 42), {0, 0, 0}));
    EXPECT_TRUE(Near(At(WIDTH / 2 + 38, HEIGHT / 2), {255, 0, 0}));
    EXPECT_TRUE(Near(At(WIDTH / 2 + 42, HEIGHT / 2), {0, 0, 0}));
}

TEST_F(WorldDrawTest, SpritesStandInTheWorldTintedAndLinesRunThroughTheirPoints) {
    auto* g = Engine::GameObject::Create("Sign");
    g->transform().SetPosition({-2, 1, 0});
    g->transform().SetLocalScale({100, 100, 1});  // 8 pixels a unit: 8 x 8 units
    auto* sprite = g->AddComponent<Engine::SpriteRenderer>();
    sprite->SetSprite(Engine::UI::Sprite::FromPath("Sprites/Quarters"));
    sprite->SetColor({1, 1, 0});
    g->transform().SetLocalScale({25, 25, 1});  // 2 x 2 units
    auto* lineObject = Engine::GameObject::Create("Line");
    auto* line = lineObject->AddComponent<Engine::LineRenderer>();
    line->SetPositions({{-3, -2, 0}, {3, -2, 0}});
    line->SetWidthMultiplier(0.4f);
    line->SetSharedMaterial(Engine::Material::Create({0, 0, 1}));
    Draw();
    EXPECT_EQ(sprite->size(), Engine::Vector2(0.08f, 0.08f));
    EXPECT_TRUE(Near(AtWorld({-2.5f, 1.5f, 0}), {255, 0, 0}));    // red stays red
    EXPECT_TRUE(Near(AtWorld({-1.5f, 0.5f, 0}), {255, 255, 0}));  // white takes the tint
    // The line faces the camera and is lit as a face turned that way: by
    // the cosine of its angle to the sun, which shines along +Z.
    const Vector3 towardsCamera = (Vector3(0, 0, -10) - Vector3(0, -2, 0)).normalized();
    const int lit = static_cast<int>(std::lround(255 * Vector3::Dot(towardsCamera, {0, 0, -1})));
    EXPECT_TRUE(Near(AtWorld({0, -2, 0}), {0, 0, lit}));
    EXPECT_TRUE(Near(AtWorld({0, -2.4f, 0}), {0, 0, 0}));
}

TEST_F(WorldDrawTest, ASceneFileDrawsItsCameraLightSharedMaterialsAndUI) {
    Engine::GameObject::DestroyImmediate(&m_camera->gameObject());
    Engine::GameObject::DestroyImmediate(Engine::GameObject::Find("Sun"));
    Engine::SceneManager::LoadScene("RenderScene");
    Draw();
    Engine::Camera* camera = Engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vector3 left = camera->WorldToScreenPoint({-1, 0, -0.5f});
    const Vector3 right = camera->WorldToScreenPoint({1, 0, -0.5f});
    EXPECT_TRUE(Near(At(static_cast<int>(left.x), static_cast<int>(left.y)), {255, 0, 0}));
    EXPECT_TRUE(Near(At(static_cast<int>(right.x), static_cast<int>(right.y)), {0, 0, 255}));
    EXPECT_TRUE(Near(At(20, HEIGHT - 20), {255, 0, 0}));  // the badge's red quarter
}

}  // namespace
