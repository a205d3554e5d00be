/*
 * Checks how a camera maps points between the world, its viewport and the screen, which cameras
 * are picked and in what order, and which boxes its view takes in. Tests place a camera through
 * the fixture, set the screen size it depends on, and compare the results with numbers worked out
 * by hand or with the point they started from. Screen coordinates begin at the bottom left, and
 * the third value is the depth along the camera's forward axis. Objects and device settings are
 * shared engine state, so the fixture resets them around each test.
 */
#include "PackagedPaths.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraTypes.h"
#include "platform/camera/GeometryUtility.h"
#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using Engine::Bounds;
using Engine::Camera;
using Engine::GameObject;
using Engine::GeometryUtility;
using Engine::Quaternion;
using Engine::Rect;
using Engine::Vector3;

namespace {

class CameraFixture : public ::testing::Test {
protected:
    // The resource root points at the fixtures because the scene test loads its camera from a file
    // there. The camera types are registered so that the loader can build the component by type.
    void SetUp() override {
        Engine::HeadlessHost::Reset();
        Platform::Device::Reset();
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/platform/render");
        Engine::RegisterCameraTypes();
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Platform::Device::Reset();
        Platform::Resources::Reset();
    }

    // The angles are in degrees. The default tag keeps a camera out of Camera::main, which goes by
    // MAIN_CAMERA_TAG.
    static Camera* Make(const Vector3& position, const Vector3& euler,
                        const char* tag = "Untagged") {
        auto* g = GameObject::Create("Camera");
        g->SetTag(tag);
        g->transform().SetPositionAndRotation(position, Quaternion::Euler(euler));
        return g->AddComponent<Camera>();
    }

    // The scene test alone steps the host. The others read results straight after a setter, so
    // setters have to take effect without a frame.
    Engine::HeadlessHost host{1.0 / 60.0};
};

// Compares axis by axis, so the tolerance bounds each coordinate and not the distance between the
// points. A failure prints both whole vectors, since one coordinate alone says little.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

// Cameras of every kind the game uses: how each is set up.
struct ProjectionCase {
    const char* name;
    Vector3 position;
    Vector3 euler;
    bool orthographic;
    float fieldOfView;  // or the orthographic size
    // Fractions of the screen from the bottom left: {0, 0.125, 1, 0.75} on a screen 1920 high
    // covers y 240 to 1680.
    Rect viewport;
    int screenWidth, screenHeight;
};

void PrintTo(const ProjectionCase& c, std::ostream* os) {
    *os << c.name;
}

class ProjectionTest : public CameraFixture, public ::testing::WithParamInterface<ProjectionCase> {
protected:
    // The case's one number goes to the field of view or to the orthographic size, by its kind.
    // The screen size has to be the case's own, because the aspect ratio and the pixel results
    // come from it.
    Camera* MakeCase() {
        const ProjectionCase& c = GetParam();
        Engine::Screen::SetResolution(c.screenWidth, c.screenHeight);
        Camera* cam = Make(c.position, c.euler);
        cam->SetOrthographic(c.orthographic);
        if (c.orthographic) {
            cam->SetOrthographicSize(c.fieldOfView);
        } else {
            cam->SetFieldOfView(c.fieldOfView);
        }
        cam->SetRect(c.viewport);
        return cam;
    }
};

// A point taken to the screen and back lands where it was, and lies on the
// ray through its screen point.
TEST_P(ProjectionTest, WorldToScreenPointAndScreenPointToRayRoundTrip) {
    Camera* cam = MakeCase();
    const Vector3 forward = cam->transform().forward();
    const Vector3 right = cam->transform().right();
    const Vector3 up = cam->transform().up();
    const Vector3 origin = cam->transform().position();
    for (float along : {0.5f, 3.0f, 40.0f, 400.0f}) {
        for (const Vector3& side : {Vector3(0, 0, 0), Vector3(0.3f, -0.2f, 0), Vector3(-1, 1, 0)}) {
            // The sideways offset grows with depth, so a side value keeps its angle: at depth 400,
            // side 1 is 160 units. Some points fall off the screen, as with the 45 degree portrait
            // camera, whose half width is about 0.23 of the depth against an offset of 0.4. The
            // mapping has to hold there too.
            const Vector3 p = origin + forward * along + right * (side.x * along * 0.4f) +
                              up * (side.y * along * 0.4f);
            const Vector3 s = cam->WorldToScreenPoint(p);
            // Depth is measured along forward and not as the distance to the point, so the
            // sideways offset does not change it. The tolerance grows with it, to 0.04 at depth
            // 400.
            EXPECT_NEAR(s.z, along, along * 1e-4f) << "depth of " << p;
            ExpectNear(cam->ScreenToWorldPoint(s), p, std::max(1e-3f, along * 1e-4f));
            const Engine::Ray ray = cam->ScreenPointToRay(s);
            EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
            // With a unit direction, the dot product is how far along the ray the spot nearest p
            // lies. It is positive while p is beyond the near plane, where the ray begins; the
            // depth of 0.5 is the tightest case.
            const float t = Vector3::Dot(p - ray.origin, ray.direction);
            EXPECT_GT(t, 0.0f) << "the point is in front of the ray's origin";
            ExpectNear(ray.GetPoint(t), p, std::max(2e-3f, along * 2e-4f));
            // The ray starts on the near plane.
            EXPECT_NEAR(Vector3::Dot(ray.origin - origin, forward), cam->nearClipPlane(), 1e-3f);
        }
    }
}

// The centre of the viewport looks straight ahead; the viewport's corners
// are where the rectangle says on the screen.
TEST_P(ProjectionTest, ViewportMapsOntoItsRectangleOfTheScreen) {
    Camera* cam = MakeCase();
    const ProjectionCase& c = GetParam();
    const Vector3 ahead = cam->transform().position() + cam->transform().forward() * 10.0f;
    const Vector3 v = cam->WorldToViewportPoint(ahead);
    ExpectNear(v, {0.5f, 0.5f, 10.0f}, 1e-4f);
    const Vector3 s = cam->WorldToScreenPoint(ahead);
    const float w = static_cast<float>(c.screenWidth), h = static_cast<float>(c.screenHeight);
    // For the right-half camera the centre is at x (0.5 + 0.25) * 1920 = 1440 and y 0.5 * 1080 =
    // 540. The depth passes through unscaled.
    ExpectNear(s,
               {(c.viewport.x + c.viewport.width * 0.5f) * w,
                (c.viewport.y + c.viewport.height * 0.5f) * h, 10.0f},
               0.05f);
    ExpectNear(cam->ViewportToScreenPoint({0, 0, 1}), {c.viewport.x * w, c.viewport.y * h, 1},
               1e-3f);
    // The top right corner goes out and back, so the return has to undo the viewport's offset and
    // scale as well as the screen size.
    ExpectNear(cam->ScreenToViewportPoint(cam->ViewportToScreenPoint({1, 1, 2})), {1, 1, 2}, 1e-5f);
}

// The fifth value is degrees of view for a perspective camera and half the visible height in units
// for an orthographic one, so 12 shows 24 units. Portrait and landscape screens are mixed with
// full and partial viewports, and some cameras combine pitch, yaw and roll, so that a swapped axis
// or sign shows up.
INSTANTIATE_TEST_SUITE_P(
    Cameras, ProjectionTest,
    ::testing::Values(
        ProjectionCase{"perspective_straight_ahead",
                       {0, 0, 0},
                       {0, 0, 0},
                       false,
                       60.0f,
                       {0, 0, 1, 1},
                       1080,
                       1920},
        ProjectionCase{"perspective_chase_camera",
                       {3, 6, -12},
                       {25, -30, 0},
                       false,
                       45.0f,
                       {0, 0, 1, 1},
                       1080,
                       1920},
        ProjectionCase{"perspective_rolled",
                       {-5, 2, 7},
                       {-10, 200, 15},
                       false,
                       90.0f,
                       {0, 0, 1, 1},
                       720,
                       1280},
        ProjectionCase{"perspective_letterboxed",
                       {0, 1.7f, 0},
                       {5, 0, 0},
                       false,
                       60.0f,
                       {0, 0.125f, 1, 0.75f},
                       1080,
                       1920},
        ProjectionCase{"perspective_right_half",
                       {1, 1, 1},
                       {0, 90, 0},
                       false,
                       70.0f,
                       {0.5f, 0, 0.5f, 1},
                       1920,
                       1080},
        ProjectionCase{
            "orthographic_top_down", {0, 50, 0}, {90, 0, 0}, true, 12.0f, {0, 0, 1, 1}, 1080, 1920},
        ProjectionCase{"orthographic_turned",
                       {4, 3, -20},
                       {10, 35, 5},
                       true,
                       3.0f,
                       {0.25f, 0.25f, 0.5f, 0.5f},
                       800,
                       600}));

// Known values: 90 degrees of view on a square screen reaches the edges at 45 degrees.
TEST_F(CameraFixture, PerspectiveEdgesAreAtHalfTheFieldOfView) {
    Engine::Screen::SetResolution(500, 500);
    Camera* cam = Make({0, 0, 0}, {0, 0, 0});
    cam->SetFieldOfView(90.0f);
    // Half of 90 degrees has a tangent of 1, so the edge is as far out as it is deep: x 2 at depth
    // 2 gives viewport x 1, and y -3 at depth 3 gives viewport y 0.
    ExpectNear(cam->WorldToViewportPoint({2, 0, 2}), {1.0f, 0.5f, 2.0f}, 1e-5f);
    ExpectNear(cam->WorldToViewportPoint({0, -3, 3}), {0.5f, 0.0f, 3.0f}, 1e-5f);
    ExpectNear(cam->WorldToScreenPoint({-1, 1, 1}), {0, 500, 1}, 1e-3f);
    // A wider screen sees further to the sides, the same up and down.
    Engine::Screen::SetResolution(1000, 500);
    // The camera follows a screen size set after it was made. The field of view is vertical: at
    // depth 1 the half height stays 1, while the half width becomes 1 * 1000 / 500 = 2.
    ExpectNear(cam->WorldToViewportPoint({2, 1, 1}), {1.0f, 1.0f, 1.0f}, 1e-5f);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

TEST_F(CameraFixture, OrthographicSizeIsHalfTheViewportHeight) {
    Engine::Screen::SetResolution(400, 800);
    Camera* cam = Make({10, 0, -5}, {0, 0, 0});
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(4.0f);
    // Size 4 reaches 4 units up and down, so 800 pixels show 8 units at 100 pixels each, and 400
    // pixels reach 2 units to either side. Distance shrinks nothing: y 4 is the top edge even at
    // depth 105, counted from the camera at z -5.
    ExpectNear(cam->WorldToScreenPoint({10, 4, 100}), {200, 800, 105}, 1e-3f);
    ExpectNear(cam->WorldToScreenPoint({12, -4, 0}), {400, 0, 5}, 1e-3f);
    // Orthographic rays run parallel and differ in where they start. The left edge at mid height
    // begins at x 10 - 2 = 8, on the near plane.
    const Engine::Ray ray = cam->ScreenPointToRay({0, 400, 0});
    ExpectNear(ray.direction, Vector3::forward(), 1e-6f);
    ExpectNear(ray.origin, {8, 0, -5 + cam->nearClipPlane()}, 1e-4f);
}

// Behind the camera and in its plane: mirrored or pushed a hair forward,
// never infinite or NaN, and the depth tells.
TEST_F(CameraFixture, PointsBehindOrBesideTheCameraStayFinite) {
    Camera* cam = Make({0, 0, 0}, {0, 0, 0});
    // One point behind, one beside at depth 0 and one at the camera itself. A perspective view
    // divides by depth, so the last two would divide by zero if they were not pushed forward.
    for (const Vector3& p : {Vector3(1, 1, -5), Vector3(1, 0, 0), Vector3(0, 0, 0)}) {
        const Vector3 v = cam->WorldToViewportPoint(p);
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
            << p << " " << v;
        EXPECT_LE(v.z, 0.0f);
    }
    // The point is on the right, but a depth of -5 turns its sign and puts it left of the centre.
    // Callers have to look at z before they use x and y.
    EXPECT_LT(cam->WorldToViewportPoint({1, 1, -5}).x, 0.5f);  // mirrored
}

TEST_F(CameraFixture, FieldOfViewIsKeptWithinItsRange) {
    Camera* cam = Make({0, 0, 0}, {0, 0, 0});
    // An angle of 0 has a tangent of 0, which leaves the view no width, and at 180 degrees the
    // tangent of the half angle has no finite value, so the range stays inside both.
    cam->SetFieldOfView(0.0f);
    EXPECT_GT(cam->fieldOfView(), 0.0f);
    cam->SetFieldOfView(500.0f);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 179.0f);
    // NaN fails every ordered comparison, so comparing against the two bounds may not catch it; it
    // gets the default instead.
    cam->SetFieldOfView(std::nanf(""));
    EXPECT_FLOAT_EQ(cam->fieldOfView(), Camera::DEFAULT_FIELD_OF_VIEW);
}

TEST_F(CameraFixture, MainIsTheFirstEnabledTaggedCameraAndAllAreByDepth) {
    Camera* plain = Make({0, 0, 0}, {}, "Untagged");
    Camera* first = Make({0, 0, 0}, {}, Camera::MAIN_CAMERA_TAG);
    Camera* second = Make({0, 0, 0}, {}, Camera::MAIN_CAMERA_TAG);
    EXPECT_EQ(Camera::main(), first);
    // Disabling the component and deactivating its object both take a camera out of the running,
    // and the next tagged one steps in. With none left the result is null, so callers have to
    // check it.
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    second->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);

    first->SetEnabled(true);
    plain->SetDepth(5.0f);
    first->SetDepth(-1.0f);
    // The second tagged camera is still inactive and so is missing. The order is by rising depth,
    // -1 before 5, although plain was created first.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{first, plain}));
    Engine::HeadlessHost::Reset();
    EXPECT_TRUE(Camera::allCameras().empty());
    EXPECT_EQ(Camera::main(), nullptr);
}

// Boxes against what a camera sees: in front, behind, past the far plane,
// off to a side, across an edge; the same for an orthographic camera.
struct FrustumCase {
    const char* name;
    bool orthographic;
    // Built from a centre and a full size, not a half size: centre y 5.6 with size 1 spans 5.1 to
    // 6.1, just above the orthographic view's top at 5.
    Bounds box;
    bool seen;
};

void PrintTo(const FrustumCase& c, std::ostream* os) {
    *os << c.name;
}

class FrustumTest : public CameraFixture, public ::testing::WithParamInterface<FrustumCase> {};

TEST_P(FrustumTest, BoxesOutsideOnePlaneAreNotSeen) {
    const FrustumCase& c = GetParam();
    // A square screen makes the 90 degrees hold sideways as well as up and down.
    Engine::Screen::SetResolution(1000, 1000);
    // From (0, 0, -10) along +Z, 90 degrees of view, 1 to 100 deep (ortho: 10 across).
    Camera* cam = Make({0, 0, -10}, {0, 0, 0});
    cam->SetFieldOfView(90.0f);
    cam->SetNearClipPlane(1.0f);
    cam->SetFarClipPlane(100.0f);
    // The angle and the size are set for each case alike; this flag decides which of them shapes
    // the view.
    cam->SetOrthographic(c.orthographic);
    cam->SetOrthographicSize(5.0f);
    const GeometryUtility::FrustumPlanes planes = GeometryUtility::CalculateFrustumPlanes(*cam);
    EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, c.box), c.seen);
    // Every plane faces inwards: a point straight ahead is on all positive sides.
    for (const Engine::Plane& p : planes)
        EXPECT_GT(p.GetDistanceToPoint({0, 0, 0}), 0.0f);
}

// Seen from z -10, the near plane lies at z -9 and the far plane at z 90. A box at z 95 with size
// 2 starts at 94 and is out, while one at z 90 spans 89 to 91 and is cut by the plane. At z 0 the
// view reaches about 10 units sideways: the box spanning x -12.5 to -11.5 is out, and the one
// spanning -10.5 to -9.5 lies across the edge. The box around the camera is seen although its
// centre is not in front of the near plane.
INSTANTIATE_TEST_SUITE_P(Boxes, FrustumTest,
                         ::testing::Values(FrustumCase{.name = "ahead",
                                                       .orthographic = false,
                                                       .box = Bounds({0, 0, 0}, {1, 1, 1}),
                                                       .seen = true},
                                           FrustumCase{.name = "behind",
                                                       .orthographic = false,
                                                       .box = Bounds({0, 0, -20}, {1, 1, 1}),
                                                       .seen = false},
                                           FrustumCase{
                                               .name = "before_the_near_plane",
                                               .orthographic = false,
                                               .box = Bounds({0, 0, -9.6f}, {0.5f, 0.5f, 0.5f}),
                                               .seen = false},
                                           FrustumCase{.name = "past_the_far_plane",
                                                       .orthographic = false,
                                                       .box = Bounds({0, 0, 95}, {2, 2, 2}),
                                                       .seen = false},
                                           FrustumCase{.name = "across_the_far_plane",
                                                       .orthographic = false,
                                                       .box = Bounds({0, 0, 90}, {2, 2, 2}),
                                                       .seen = true},
                                           FrustumCase{.name = "off_to_the_left",
                                                       .orthographic = false,
                                                       .box = Bounds({-12, 0, 0}, {1, 1, 1}),
                                                       .seen = false},
                                           FrustumCase{.name = "across_the_left_edge",
                                                       .orthographic = false,
                                                       .box = Bounds({-10, 0, 0}, {1, 1, 1}),
                                                       .seen = true},
                                           FrustumCase{.name = "above",
                                                       .orthographic = false,
                                                       .box = Bounds({0, 30, 10}, {4, 4, 4}),
                                                       .seen = false},
                                           FrustumCase{.name = "holding_the_camera",
                                                       .orthographic = false,
                                                       .box = Bounds({0, 0, -10}, {50, 50, 50}),
                                                       .seen = true},
                                           FrustumCase{.name = "ortho_ahead",
                                                       .orthographic = true,
                                                       .box = Bounds({4, -4, 50}, {1, 1, 1}),
                                                       .seen = true},
                                           FrustumCase{.name = "ortho_beside",
                                                       .orthographic = true,
                                                       .box = Bounds({6, 0, 0}, {1, 1, 1}),
                                                       .seen = false},
                                           FrustumCase{.name = "ortho_above_its_size",
                                                       .orthographic = true,
                                                       .box = Bounds({0, 5.6f, 0}, {1, 1, 1}),
                                                       .seen = false}));

TEST_F(CameraFixture, SceneFilesSetTheCamerasFields) {
    bool loaded = false;
    // The callback writes to a local by reference, so the load has to finish before the test
    // returns; one step is enough here.
    Engine::SceneManager::LoadScene("CameraOnly", Engine::LoadSceneMode::Additive,
                                    [&loaded](Engine::Scene, bool ok) { loaded = ok; });
    host.Step();
    ASSERT_TRUE(loaded);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // The expected numbers are those of the CameraOnly scene under the fixtures root. Finding the
    // camera through main also shows that its tag was applied.
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 40.0f);
    EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0.5f);
    EXPECT_FLOAT_EQ(cam->farClipPlane(), 250.0f);
    EXPECT_EQ(cam->rect(), Rect(0, 0.1f, 1, 0.8f));
    EXPECT_EQ(cam->clearFlags(), Camera::ClearFlags::SolidColor);
    // Each bit of the mask stands for a layer. 5 is binary 101, so layers 0 and 2 are drawn and
    // layer 1 is not.
    EXPECT_EQ(cam->cullingMask(), 5);
    EXPECT_TRUE(cam->DrawsLayer(2));
    EXPECT_FALSE(cam->DrawsLayer(1));
}

}  // namespace
