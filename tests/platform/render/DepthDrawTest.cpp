#include "RenderTestSupport.h"

#include "PackagedPaths.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using Engine::Color;
using Engine::Vector3;
using RenderTest::Near;
using RenderTest::Rgb;

namespace {

// An axis-aligned box of a fixture scene, as the scene file placed it.
struct Box {
    std::string name;
    Vector3 min, max;
    Rgb color;
};

// Scenes of unturned boxes, drawn unlit in their own colours, so that what
// each pixel should show is known exactly: the box its ray meets first
// between the near and far planes, or the sky.
class DepthDrawTest : public RenderTest::RenderFixture {
protected:
    void Load(const std::string& scene) {
        Engine::SceneManager::LoadScene(scene);
        host.Step();
        // Every face shows its own colour: no sun, white ambient light.
        Engine::RenderSettings::SetAmbientMode(Engine::RenderSettings::AmbientMode::Flat);
        Engine::RenderSettings::SetAmbientSkyColor(Color::white());
        Engine::RenderSettings::SetAmbientIntensity(1.0f);
        m_camera = Engine::Camera::main();
        ASSERT_NE(m_camera, nullptr);
        m_sky = RenderTest::ToRgb(m_camera->backgroundColor());
        m_boxes.clear();
        for (const Engine::Renderer* r : Engine::Renderer::enabledRenderers()) {
            const auto* mesh = dynamic_cast<const Engine::MeshRenderer*>(r);
            if (!mesh) continue;
            const Engine::Transform& t = mesh->transform();
            const Vector3 half = t.lossyScale() * 0.5f;
            m_boxes.push_back({mesh->gameObject().name(), t.position() - half, t.position() + half,
                               RenderTest::ToRgb(mesh->materialColor())});
        }
    }

    // The box the ray through a screen point meets first, or none (sky).
    std::optional<std::size_t> Expected(float x, float y) const {
        const Engine::Ray ray = m_camera->ScreenPointToRay({x, y, 0});
        const Vector3 forward = m_camera->transform().forward();
        const float along = Vector3::Dot(ray.direction, forward);
        std::optional<std::size_t> best;
        float bestT = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < m_boxes.size(); ++i) {
            const Box& b = m_boxes[i];
            float t0 = 0.0f, t1 = std::numeric_limits<float>::infinity();
            const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
            const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
            const float lo[3] = {b.min.x, b.min.y, b.min.z};
            const float hi[3] = {b.max.x, b.max.y, b.max.z};
            bool hit = true;
            for (int k = 0; k < 3 && hit; ++k) {
                if (std::fabs(d[k]) < 1e-9f) {
                    hit = o[k] >= lo[k] && o[k] <= hi[k];
                    continue;
                }
                float a = (lo[k] - o[k]) / d[k], c = (hi[k] - o[k]) / d[k];
                if (a > c) std::swap(a, c);
                t0 = std::max(t0, a);
                t1 = std::min(t1, c);
                hit = t0 <= t1;
            }
            if (!hit) continue;
            const float depth = t0 * along;  // distance along the view axis
            if (depth < m_camera->nearClipPlane() || depth > m_camera->farClipPlane()) continue;
            if (t0 < bestT) {
                bestT = t0;
                best = i;
            }
        }
        return best;
    }

    Rgb ColourOf(std::optional<std::size_t> box) const { return box ? m_boxes[*box].color : m_sky; }
    std::string NameOf(std::optional<std::size_t> box) const {
        return box ? m_boxes[*box].name : "sky";
    }

    // Every pixel away from an edge (its neighbours a pixel off meet the
    // same box) shows the box its ray meets first; the count of pixels
    // checked, so a test can say enough were.
    int CheckEveryPixel(int step = 1) {
        int checked = 0, wrong = 0;
        for (int y = 1; y < HEIGHT - 1; y += step) {
            for (int x = 1; x < WIDTH - 1; x += step) {
                const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                const auto want = Expected(cx, cy);
                if (Expected(cx - 1.5f, cy) != want || Expected(cx + 1.5f, cy) != want ||
                    Expected(cx, cy - 1.5f) != want || Expected(cx, cy + 1.5f) != want)
                    continue;
                ++checked;
                if (!Near(At(x, y), ColourOf(want), 8)) {
                    if (++wrong <= 5)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows " << At(x, y)
                                      << ", expected " << NameOf(want) << " " << ColourOf(want);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels wrong of " << checked << " checked";
        return checked;
    }

    // The pixel where a world point lands.
    Rgb AtWorld(const Vector3& p) const {
        const Vector3 s = m_camera->WorldToScreenPoint(p);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    Engine::Camera* m_camera = nullptr;
    Rgb m_sky{};
    std::vector<Box> m_boxes;
};

struct SceneCase {
    const char* scene;
    const char* what;
};

void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.scene;
}

class DepthSceneTest : public DepthDrawTest, public ::testing::WithParamInterface<SceneCase> {};

// Ground alone seen at 14 degrees pitch (no sky below the horizon), a road
// and its lane line on the ground, a 14 m box lying on the road, and two
// boxes passing through each other: each pixel as the nearest surface says.
TEST_P(DepthSceneTest, EveryPixelShowsTheNearestSurface) {
    SCOPED_TRACE(GetParam().what);
    Load(GetParam().scene);
    Draw();
    EXPECT_GT(CheckEveryPixel(), WIDTH * HEIGHT / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DepthSceneTest,
    ::testing::Values(SceneCase{"DepthGround", "ground alone: no sky pixel below the horizon"},
                      SceneCase{"DepthRoad", "a road on ground with its lane line"},
                      SceneCase{"DepthBoxOnRoad", "a 14 m box lying on the road"},
                      SceneCase{"DepthCrossing", "two boxes meeting at their true intersection"}),
    [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.scene); });

// The lane line is one unbroken stripe from near the camera to 40 m.
TEST_F(DepthDrawTest, ALaneLineIsUnbrokenAlongItsLength) {
    Load("DepthRoad");
    Draw();
    int checked = 0;
    for (float z = 3.0f; z <= 40.0f; z += 0.25f) {
        SCOPED_TRACE(::testing::Message() << "at " << z << " m");
        EXPECT_TRUE(Near(AtWorld({0, 0.03f, z}), {255, 255, 255}, 8));
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// Fog thickens with distance: the road 10 m off is nearer its own grey than
// the road 80 m off, which is nearer the fog's white.
TEST_F(DepthDrawTest, TheNearRoadIsClearerThanTheFarRoad) {
    Load("DepthRoad");
    Engine::RenderSettings::SetFog(true);
    Engine::RenderSettings::SetFogMode(Engine::RenderSettings::FogMode::Linear);
    Engine::RenderSettings::SetFogColor(Color::white());
    Engine::RenderSettings::SetFogStartDistance(0.0f);
    Engine::RenderSettings::SetFogEndDistance(150.0f);
    Draw();
    const Rgb near = AtWorld({2, 0.02f, 10});
    const Rgb far = AtWorld({2, 0.02f, 80});
    EXPECT_GT(near.r, 128);  // some fog already
    EXPECT_LT(near.r, far.r);
    EXPECT_LT(far.r, 255);
    EXPECT_EQ(near.r, near.g);
    EXPECT_EQ(near.g, near.b);
}

}  // namespace

namespace {

// The packaged OBJ cube with a colour per face (its front one half
// see-through) under a white ambient light: seen from two opposite corners,
// each face turned to the camera shows its own colour, the see-through one
// at half over the black behind it. A broken file draws nothing and says so.
class ObjDrawTest : public RenderTest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Engine::RenderSettings::SetAmbientMode(Engine::RenderSettings::AmbientMode::Flat);
        Engine::RenderSettings::SetAmbientSkyColor(Color::white());
        Engine::RenderSettings::SetAmbientIntensity(1.0f);
    }
    Engine::MeshRenderer* Place(const char* path) {
        auto* g = Engine::GameObject::Create(path);
        g->transform().SetLocalScale({2, 2, 2});
        g->AddComponent<Engine::MeshFilter>()->SetMesh(Engine::Mesh::Load(path));
        auto* r = g->AddComponent<Engine::MeshRenderer>();
        r->SetSharedMaterial(Engine::Material::Create(Color::white(), "White"));
        return r;
    }
};

TEST_F(ObjDrawTest, EachFaceOfTheCubeShowsItsOwnColour) {
    Engine::MeshRenderer* cube = Place("Meshes/Cube");
    const Engine::MeshPtr mesh = cube->mesh();
    ASSERT_EQ(mesh->subMeshes.size(), 6u);
    int seen = 0;
    for (const Vector3& eye : {Vector3(4, 5, -6), Vector3(-4, -5, 6)}) {
        Engine::Camera* camera = RenderTest::MakeCamera(eye);
        camera->transform().LookAt(Vector3::zero());
        Draw();
        for (const Engine::Mesh::SubMesh& sub : mesh->subMeshes) {
            // The face's middle and outward normal, in the cube's space.
            Vector3 centre, normal;
            for (std::uint32_t i : sub.indices)
                centre += mesh->vertices[i];
            centre /= static_cast<float>(sub.indices.size());
            normal = mesh->normals[sub.indices[0]];
            const Vector3 world = cube->transform().TransformPoint(centre);
            if (Vector3::Dot(cube->transform().TransformDirection(normal), eye - world) <= 0)
                continue;  // turned away
            SCOPED_TRACE(sub.material);
            const Vector3 s = camera->WorldToScreenPoint(world);
            const Color& c = sub.color;
            const Rgb want = RenderTest::ToRgb({c.r * c.a, c.g * c.a, c.b * c.a});
            EXPECT_TRUE(Near(At(static_cast<int>(s.x), static_cast<int>(s.y)), want, 4));
            ++seen;
        }
        Engine::GameObject::DestroyImmediate(&camera->gameObject());
    }
    EXPECT_EQ(seen, 6);
}

TEST_F(ObjDrawTest, ABrokenFileLogsAndDrawsNothing) {
    for (const char* path : {"Meshes/NoSuchMesh", "Meshes/IndexPastEnd", "Meshes/NaN",
                             "Meshes/Overflow"}) {
        SCOPED_TRACE(path);
        Engine::HeadlessHost::Reset();
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/platform/render");
        Engine::RegisterRenderTypes();
        Engine::RegisterCameraTypes();
        Platform::LogCapture log;
        auto* g = Engine::GameObject::Create("Broken");
        g->AddComponent<Engine::MeshFilter>()->SetMesh(Engine::Mesh::Load(path));
        auto* r = g->AddComponent<Engine::MeshRenderer>();
        r->SetSharedMaterial(Engine::Material::Create(Color::white(), "White"));
        EXPECT_TRUE(log.Contains(path));
        EXPECT_EQ(r->mesh(), nullptr);
        RenderTest::MakeCamera({0, 0, -5});
        Draw();
        EXPECT_TRUE(Near(At(WIDTH / 2, HEIGHT / 2), {0, 0, 0}));
    }
}

}  // namespace
