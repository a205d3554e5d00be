/*
 * Steps small scenes through the physics layer and checks the results against values worked out by
 * hand. The first part throws and drops rigid bodies and reads their transforms, velocities and
 * the contacts noted by ContactLog. The second asks Physics::ComputePenetration for the way out of
 * an overlap, with poses given in the call. The last part checks the world bounds of colliders,
 * including that bounds read once follow later changes, and uses them against a camera's frustum.
 * Most checks are tables of cases run by one parameterized test each.
 */
#include "PhysicsTestSupport.h"

#include "platform/camera/Camera.h"
#include "platform/camera/GeometryUtility.h"
#include "platform/engine/Quaternion.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

using Engine::Bounds;
using Engine::GameObject;
using Engine::Physics;
using Engine::Quaternion;
using Engine::Rigidbody;
using Engine::Vector3;
using PhysicsTest::ContactLog;
using PhysicsTest::Heard;
using PhysicsTest::PhysicsFixture;
using ::testing::Contains;

namespace {

// The tolerance is absolute and applies to each axis on its own, so a failure names the axis while
// the message shows both whole vectors.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

// A car-sized box thrown up over the ground (its top at y 0) by each way
// the game can give it speed, from rest or as a crashed kinematic trigger car.
struct ThrowCase {
    const char* name;
    float mass;
    bool fromKinematicTrigger;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*launch)(Rigidbody& body);
    // Lower bound for the highest y of the car's centre, not of its underside; the centre starts
    // at 0.75.
    float peakAtLeast;
};

void PrintTo(const ThrowCase& c, std::ostream* os) {
    *os << c.name;
}

class ThrowTest : public PhysicsFixture, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ThrowTest, TheCarRisesFallsAndComesToRestOnTheGround) {
    const ThrowCase& c = GetParam();
    GameObject* ground = Box("Ground", Vector3(0, -0.5f, 0), Vector3(50, 1, 50));
    ground->AddComponent<ContactLog>();
    // Half the height is 0.75, so a centre at y 0.75 stands the car exactly on the ground. The
    // same position is expected again at the end.
    const Vector3 carSize(2.0f, 1.5f, 4.5f);
    GameObject* car = Box("Car", Vector3(0, 0.75f, 0), carSize, c.fromKinematicTrigger);
    car->AddComponent<ContactLog>();
    auto* body = car->AddComponent<Rigidbody>();
    body->SetMass(c.mass);
    body->SetKinematic(c.fromKinematicTrigger);
    Steps(5);
    if (c.fromKinematicTrigger) {
        // As a crash does it: solid and dynamic, then the push, all in one update.
        body->SetKinematic(false);
        // Both switches must come before the launch: a kinematic body ignores an impulse, and a
        // trigger would not be held up by the ground when it comes down.
        car->GetComponent<Engine::BoxCollider>()->SetTrigger(false);
    }
    c.launch(*body);

    float peak = 0.0f;
    // At 50 steps a second this is 5 s. A launch at 10 m/s is in the air for about 2 * 10 / 9.81 =
    // 2 s, which leaves some 3 s to bounce, settle and slow down below the limits checked
    // afterwards.
    for (int i = 0; i < 250; ++i) {
        Steps(1);
        peak = std::max(peak, car->transform().position().y);
    }
    EXPECT_GE(peak, c.peakAtLeast);
    ExpectNear(car->transform().position(), Vector3(0, 0.75f, 0), 0.05f);
    EXPECT_LT(body->velocity().magnitude(), 0.05f);
    EXPECT_LT(Quaternion::Angle(car->transform().rotation(), Quaternion::identity()), 1.0f);
    EXPECT_THAT(Heard(), Contains("Car hit Ground"));
    EXPECT_THAT(Heard(), Contains("Ground hit Car"));
    // Hits and leaves alternate, so a car that ends up lying on the ground has one more hit than
    // leaves. Standing, thrown and landed once gives 2 hits and 1 leave; each further bounce adds
    // one to both.
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), "Car hit Ground"),
              std::count(Heard().begin(), Heard().end(), "Car leave Ground") + 1);
}

// An impulse of 10 on mass 1 gives 10 m/s, the same as setting the velocity. The rise is then 10 *
// 10 / (2 * 9.81) = 5.1, so the centre peaks near 5.85 and clears the bound of 5. On mass 1500 the
// speed is only 0.0067 m/s and the rise a few millionths of a metre, so the bound there is the
// starting height itself.
INSTANTIATE_TEST_SUITE_P(
    Throws, ThrowTest,
    ::testing::Values(
        ThrowCase{"velocity set", 1.0f, false,
                  [](Rigidbody& b) { b.SetVelocity(Vector3(0, 10, 0)); }, 5.0f},
        ThrowCase{"impulse on mass 1", 1.0f, false,
                  [](Rigidbody& b) { b.AddForce(Vector3(0, 10, 0), Engine::ForceMode::Impulse); },
                  5.0f},
        ThrowCase{"impulse on a crashed kinematic trigger car", 1.0f, true,
                  [](Rigidbody& b) { b.AddForce(Vector3(0, 10, 0), Engine::ForceMode::Impulse); },
                  5.0f},
        ThrowCase{"the same impulse barely lifts a heavy car", 1500.0f, false,
                  [](Rigidbody& b) { b.AddForce(Vector3(0, 10, 0), Engine::ForceMode::Impulse); },
                  0.75f}));

TEST_F(PhysicsFixture, KinematicBodiesIgnoreForcesAndGravity) {
    GameObject* car = Box("Car", Vector3(0, 5, 0));
    auto* body = car->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    body->AddForce(Vector3(0, 10, 0), Engine::ForceMode::Impulse);
    // In these 0.4 s gravity alone would pull a dynamic body down by about 0.78, far more than the
    // tolerance below.
    Steps(20);
    ExpectNear(car->transform().position(), Vector3(0, 5, 0), 1e-5f);
    EXPECT_EQ(body->velocity(), Vector3::zero());
}

TEST_F(PhysicsFixture, GravityCanBeSwitchedOffPerBody) {
    GameObject* floating = Box("Floating", Vector3(0, 5, 0));
    floating->AddComponent<Rigidbody>()->SetUseGravity(false);
    GameObject* falling = Box("Falling", Vector3(5, 5, 0));
    falling->AddComponent<Rigidbody>();
    Steps(50);  // 1 s
    ExpectNear(floating->transform().position(), Vector3(0, 5, 0), 1e-4f);
    // The exact fall in 1 s is 4.905, which ends at y 0.095. Stepping that updates speed before
    // position falls 9.81 * 0.02 * 0.02 * 1275 = 5.0 instead; the tolerance of 0.15 admits both.
    EXPECT_NEAR(falling->transform().position().y, 5.0f - 0.5f * 9.81f, 0.15f);
}

TEST_F(PhysicsFixture, ABadMassIsRefusedAndTheOldOneKept) {
    auto* body = GameObject::Create("Car")->AddComponent<Rigidbody>();
    body->SetMass(3.0f);
    body->SetMass(0.0f);
    body->SetMass(-1.0f);
    // NaN compares false with everything, so a check such as mass <= 0 would let it through; it
    // needs refusing in its own right.
    body->SetMass(NAN);
    EXPECT_EQ(body->mass(), 3.0f);
}

// Two shapes placed by the call, not by their transforms.
struct PenetrationCase {
    const char* name;
    // Chooses a sphere for A, otherwise a box, both left at their default size. B is a box in
    // every case.
    bool sphereA;
    Vector3 positionA;
    Vector3 eulerA;
    bool overlaps;
    // Unit vector along which A has to move to get clear of B; zero when they do not overlap.
    Vector3 direction;
    float distance;
    // The default serves the cases that leave it out; only the turned box sets a wider one.
    float tolerance = 1e-3f;
};

void PrintTo(const PenetrationCase& c, std::ostream* os) {
    *os << c.name;
}

class PenetrationTest : public PhysicsFixture,
                        public ::testing::WithParamInterface<PenetrationCase> {};

TEST_P(PenetrationTest, GivesTheWayOutAndHowFar) {
    const PenetrationCase& c = GetParam();
    GameObject* a = GameObject::Create("A");
    a->transform().SetPosition(Vector3(100, 100, 100));  // ignored: the call places it
    Engine::Collider* shapeA = nullptr;
    if (c.sphereA)
        shapeA = a->AddComponent<Engine::SphereCollider>();
    else
        shapeA = a->AddComponent<Engine::BoxCollider>();
    // This position is ignored as well: the call puts B at the origin, unturned.
    GameObject* b = Box("B", Vector3(-100, 0, 0));

    // Both outputs start with values no case expects, so the "boxes apart" case proves that the
    // call writes zeros even when it returns false.
    Vector3 direction(9, 9, 9);
    float distance = -1.0f;
    const bool overlaps = Physics::ComputePenetration(
        *shapeA, c.positionA, Quaternion::Euler(c.eulerA), *b->GetComponent<Engine::BoxCollider>(),
        Vector3::zero(), Quaternion::identity(), direction, distance);
    EXPECT_EQ(overlaps, c.overlaps);
    ExpectNear(direction, c.direction, 1e-3f);
    EXPECT_NEAR(distance, c.distance, c.tolerance);
}

// The depth is the sum of the half sizes along the way out, less the distance between centres:
// side by side, 0.5 + 0.5 - 0.8 = 0.2. The way out is the shortest one: sunk from above, y needs 1
// - 0.7 = 0.3 but x would need 1 - 0.1 = 0.9, so the answer is up. A box turned by 45 degrees
// reaches half its diagonal, 0.70711, towards B, which gives about 0.107.
INSTANTIATE_TEST_SUITE_P(
    Penetrations, PenetrationTest,
    ::testing::Values(PenetrationCase{.name = "boxes side by side",
                                      .sphereA = false,
                                      .positionA = {0.8f, 0, 0},
                                      .eulerA = {},
                                      .overlaps = true,
                                      .direction = {1, 0, 0},
                                      .distance = 0.2f},
                      PenetrationCase{.name = "box sunk from above",
                                      .sphereA = false,
                                      .positionA = {0.1f, 0.7f, 0},
                                      .eulerA = {},
                                      .overlaps = true,
                                      .direction = {0, 1, 0},
                                      .distance = 0.3f},
                      PenetrationCase{.name = "box behind",
                                      .sphereA = false,
                                      .positionA = {0, 0, -0.9f},
                                      .eulerA = {},
                                      .overlaps = true,
                                      .direction = {0, 0, -1},
                                      .distance = 0.1f},
                      PenetrationCase{.name = "boxes apart",
                                      .sphereA = false,
                                      .positionA = {1.5f, 0, 0},
                                      .eulerA = {},
                                      .overlaps = false,
                                      .direction = {},
                                      .distance = 0.0f},
                      PenetrationCase{.name = "a ball in a box's side",
                                      .sphereA = true,
                                      .positionA = {0.9f, 0, 0},
                                      .eulerA = {},
                                      .overlaps = true,
                                      .direction = {1, 0, 0},
                                      .distance = 0.1f},
                      // Bullet rounds a box's corners by its margin: a centimetre or two.
                      PenetrationCase{.name = "a turned box's corner",
                                      .sphereA = false,
                                      .positionA = {1.1f, 0, 0},
                                      .eulerA = {0, 45, 0},
                                      .overlaps = true,
                                      .direction = {1, 0, 0},
                                      .distance = 0.5f + 0.70711f - 1.1f,
                                      .tolerance = 0.02f}));

TEST_F(PhysicsFixture, PenetrationOfAPlainColliderIsNone) {
    auto* plain = GameObject::Create("Plain")->AddComponent<Engine::Collider>();
    GameObject* b = Box("B", Vector3::zero());
    Vector3 direction(1, 1, 1);
    float distance = 1.0f;
    // A bare Collider has no shape to overlap with, even though both are placed at the same point.
    // The outputs must still be cleared from their starting ones.
    EXPECT_FALSE(Physics::ComputePenetration(
        *plain, Vector3::zero(), Quaternion::identity(), *b->GetComponent<Engine::BoxCollider>(),
        Vector3::zero(), Quaternion::identity(), direction, distance));
    EXPECT_EQ(direction, Vector3::zero());
    EXPECT_EQ(distance, 0.0f);
}

// World bounds of each shape, placed, turned and scaled.
struct BoundsCase {
    const char* name;
    // Adds the collider under test to the object and returns it; a plain function pointer, so each
    // shape has its own free function below.
    Engine::Collider* (*make)(GameObject& g);
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
    Vector3 center;
    // Half sizes along the world axes, not full sizes.
    Vector3 extents;
};

void PrintTo(const BoundsCase& c, std::ostream* os) {
    *os << c.name;
}

class BoundsTest : public PhysicsFixture, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(BoundsTest, HoldTheShapeInWorldSpace) {
    const BoundsCase& c = GetParam();
    GameObject* g = GameObject::Create("Shape");
    g->transform().SetPositionAndRotation(c.position, Quaternion::Euler(c.euler));
    g->transform().SetLocalScale(c.scale);
    const Bounds b = c.make(*g)->bounds();
    ExpectNear(b.center, c.center, 1e-4f);
    ExpectNear(b.extents, c.extents, 1e-4f);
}

// A box read once keeps its answer until something it stands on changes:
// each change below, made after a first read, must show in the next one.
struct BoundsChange {
    const char* name;
    // Makes the change; returns the collider to read (a copy may be another).
    Engine::BoxCollider* (*change)(GameObject& parent, GameObject& child, Engine::BoxCollider& box);
};

void PrintTo(const BoundsChange& c, std::ostream* os) {
    *os << c.name;
}

class KeptBoundsTest : public PhysicsFixture, public ::testing::WithParamInterface<BoundsChange> {};

TEST_P(KeptBoundsTest, FollowEveryChange) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition(Vector3(10, 0, 0));
    GameObject* child = GameObject::Create("Child");
    // With false the child keeps its local pose, here zero, and so lands on the parent at (10, 0,
    // 0).
    child->transform().SetParent(&parent->transform(), false);
    auto* box = child->AddComponent<Engine::BoxCollider>();
    // The x and z sizes differ on purpose of the turning case: with a square base, a quarter turn
    // about y would leave the bounds unchanged and the last check would fail.
    box->SetSize(Vector3(2, 2, 4));
    // This first read is what gives the collider an answer to keep; without it the change would
    // come before anything could go stale.
    const Bounds before = box->bounds();
    ExpectNear(before.center, Vector3(10, 0, 0), 1e-5f);
    Engine::BoxCollider* read = GetParam().change(*parent, *child, *box);
    const Bounds now = read->bounds();
    // Worked out directly from the shape and the current transform, so it serves as the reference
    // for the answer given by bounds().
    const Bounds fresh = read->shape().WorldBounds(read->transform());
    ExpectNear(now.center, fresh.center, 1e-5f);
    ExpectNear(now.extents, fresh.extents, 1e-5f);
    // The change moved or resized the box: an answer kept from before is wrong.
    EXPECT_FALSE(now.center == before.center && now.extents == before.extents);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptBoundsTest,
    ::testing::Values(BoundsChange{"ItsObjectMoves",
                                   [](GameObject&, GameObject& c, Engine::BoxCollider& b) {
                                       c.transform().SetLocalPosition(Vector3(0, 3, 0));
                                       return &b;
                                   }},
                      BoundsChange{"ItsParentMoves",
                                   [](GameObject& p, GameObject&, Engine::BoxCollider& b) {
                                       p.transform().SetPosition(Vector3(-4, 0, 0));
                                       return &b;
                                   }},
                      BoundsChange{"ItsParentTurns",
                                   [](GameObject& p, GameObject&, Engine::BoxCollider& b) {
                                       // The child sits at the parent's origin, so the centre
                                       // stays at (10, 0, 0) and only the extents change, from (1,
                                       // 1, 2) to (2, 1, 1).
                                       p.transform().SetRotation(
                                           Quaternion::Euler(Vector3(0, 90, 0)));
                                       return &b;
                                   }},
                      BoundsChange{"ItsParentScales",
                                   [](GameObject& p, GameObject&, Engine::BoxCollider& b) {
                                       p.transform().SetLocalScale(Vector3(3, 3, 3));
                                       return &b;
                                   }},
                      BoundsChange{"ItMovesToAnotherParent",
                                   [](GameObject&, GameObject& c, Engine::BoxCollider& b) {
                                       GameObject* other = GameObject::Create("Other");
                                       other->transform().SetPosition(Vector3(0, 0, 50));
                                       // The local pose is kept again, so the centre jumps from
                                       // (10, 0, 0) to (0, 0, 50).
                                       c.transform().SetParent(&other->transform(), false);
                                       return &b;
                                   }},
                      BoundsChange{"ItsSizeIsSet",
                                   [](GameObject&, GameObject&, Engine::BoxCollider& b) {
                                       b.SetSize(Vector3(6, 2, 4));
                                       return &b;
                                   }},
                      BoundsChange{"ItsCenterIsSet",
                                   [](GameObject&, GameObject&, Engine::BoxCollider& b) {
                                       b.SetCenter(Vector3(0, 0, 5));
                                       return &b;
                                   }},
                      BoundsChange{"ACopyStandsElsewhere",
                                   [](GameObject&, GameObject& c, Engine::BoxCollider&) {
                                       // The original has already been read at this point. The
                                       // copy must report bounds around its own place at y 20, not
                                       // an answer carried over from the original.
                                       GameObject* copy = GameObject::Instantiate(
                                           c, Vector3(0, 20, 0), Quaternion::identity());
                                       return copy->GetComponent<Engine::BoxCollider>();
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Three different sizes and a centre off the origin, so that swapped axes or a forgotten offset
// show up in the expected numbers.
Engine::Collider* OffsetBox(GameObject& g) {
    auto* box = g.AddComponent<Engine::BoxCollider>();
    box->SetSize(Vector3(4, 1, 2));
    box->SetCenter(Vector3(0, 0, 1));
    return box;
}
Engine::Collider* Ball(GameObject& g) {
    auto* s = g.AddComponent<Engine::SphereCollider>();
    s->SetRadius(0.5f);
    s->SetCenter(Vector3(0, 1, 0));
    return s;
}
Engine::Collider* CapsuleAlongZ(GameObject& g) {
    auto* c = g.AddComponent<Engine::CapsuleCollider>();
    // Direction 2 is the z axis, as the expected bounds of the capsule cases show.
    c->SetDirection(2);
    c->SetRadius(0.5f);
    // The height is the whole length with the round ends included: the expected half length is 2,
    // not 2 plus the radius.
    c->SetHeight(4.0f);
    return c;
}
Engine::Collider* Tetrahedron(GameObject& g) {
    auto mesh = Engine::Mesh::Create("tetra");
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    auto* m = g.AddComponent<Engine::MeshCollider>();
    m->SetSharedMesh(mesh);
    return m;
}

// A quarter turn about y takes the box's centre (0, 0, 1) to (1, 0, 0) and its half sizes (2, 0.5,
// 1) to (1, 0.5, 2). A ball stays round under uneven scale: factors (1, 3, 2) give radius 0.5 * 3
// = 1.5 on all axes, while its centre (0, 1, 0) scales by axis to (0, 3, 0). The tetrahedron spans
// 0..1, 0..2 and 0..3, so its half sizes are (0.5, 1, 1.5) and its centre, moved by 1 in x, is
// (1.5, 1, 1.5).
INSTANTIATE_TEST_SUITE_P(
    Shapes, BoundsTest,
    ::testing::Values(
        BoundsCase{
            "box with a centre", &OffsetBox, {1, 2, 3}, {}, {1, 1, 1}, {1, 2, 4}, {2, 0.5f, 1}},
        BoundsCase{"box turned a quarter",
                   &OffsetBox,
                   {0, 0, 0},
                   {0, 90, 0},
                   {1, 1, 1},
                   {1, 0, 0},
                   {1, 0.5f, 2}},
        BoundsCase{"box scaled", &OffsetBox, {0, 0, 0}, {}, {2, 1, 1}, {0, 0, 1}, {4, 0.5f, 1}},
        BoundsCase{"ball scaled by its largest factor",
                   &Ball,
                   {0, 0, 0},
                   {},
                   {1, 3, 2},
                   {0, 3, 0},
                   {1.5f, 1.5f, 1.5f}},
        BoundsCase{"capsule along z",
                   &CapsuleAlongZ,
                   {0, 0, 5},
                   {},
                   {1, 1, 1},
                   {0, 0, 5},
                   {0.5f, 0.5f, 2}},
        BoundsCase{"capsule turned upright",
                   &CapsuleAlongZ,
                   {0, 0, 0},
                   {90, 0, 0},
                   {1, 1, 1},
                   {0, 0, 0},
                   {0.5f, 2, 0.5f}},
        BoundsCase{"mesh hull",
                   &Tetrahedron,
                   {1, 0, 0},
                   {},
                   {1, 1, 1},
                   {1.5f, 1, 1.5f},
                   {0.5f, 1, 1.5f}}));

TEST_F(PhysicsFixture, ACollidersBoundsTellWhetherACameraSeesIt) {
    auto* camObject = GameObject::Create("Camera");
    auto* camera = camObject->AddComponent<Engine::Camera>();
    // Taken once for the whole table; the camera keeps its starting pose and looks along +z.
    const auto planes = Engine::GeometryUtility::CalculateFrustumPlanes(*camera);

    struct Placement {
        const char* name;
        Vector3 position;
        Vector3 center;
        bool seen;
    };
    // In the third row the object stands at z -10 but its shape is offset by 20, so the bounds lie
    // around z 10 and are seen. Testing the object's position instead of its bounds would fail
    // that row.
    const Placement placements[] = {
        {"ahead", {0, 0, 10}, {}, true},
        {"behind", {0, 0, -10}, {}, false},
        {"behind, its shape moved ahead", {0, 0, -10}, {0, 0, 20}, true},
        {"far to the side", {200, 0, 10}, {}, false},
        {"past the far plane", {0, 0, 5000}, {}, false},
    };
    for (const Placement& p : placements) {
        GameObject* g = Box(p.name, p.position, Vector3(2, 2, 2));
        g->GetComponent<Engine::BoxCollider>()->SetCenter(p.center);
        EXPECT_EQ(Engine::GeometryUtility::TestPlanesAABB(
                      planes, g->GetComponent<Engine::BoxCollider>()->bounds()),
                  p.seen)
            << p.name;
    }
}

TEST_F(PhysicsFixture, AMeshColliderWithoutAMeshTouchesNothing) {
    GameObject* g = GameObject::Create("Empty");
    g->AddComponent<Engine::MeshCollider>();
    Engine::RaycastHit hit;
    // The ray starts at z -5 and runs 10 along +z, straight through the object at the origin, so a
    // collider with any extent there would be hit.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, -5), Vector3(0, 0, 1), hit, 10.0f));
    EXPECT_EQ(g->GetComponent<Engine::MeshCollider>()->bounds().center, Vector3::zero());
}

}  // namespace
