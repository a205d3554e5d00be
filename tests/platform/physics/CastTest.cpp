/*
 * Checks what the physics queries report straight after a scene is built or edited. A table of
 * cases drives one parameterised test that builds a car and a row of targets, casts a ray or a
 * ball from the origin along +z, and compares the collider, distance, transform and body in the
 * hit with the expected ones. Separate fixture tests then cover a collider moved or switched off
 * between casts, arguments that can't give a hit, and the list returned by a sphere overlap. Each
 * test builds its own objects through the fixture's Box helper.
 */
#include "PhysicsTestSupport.h"

#include "platform/engine/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using Engine::GameObject;
using Engine::Physics;
using Engine::QueryTriggerInteraction;
using Engine::RaycastHit;
using Engine::Vector3;

namespace {

// One unit box with its centre at (0, 0, z), so the cast meets it face on.
struct Target {
    float z;
    bool onCarLayer;
    bool trigger;
};

// From inside a car's own trigger box (centred on the origin, 2 long), cast
// along +z at unit boxes; the hit is the index of the target, or CASTER.
struct CastCase {
    const char* name;
    bool sphere;
    std::vector<Target> targets;
    // The car is on the Car layer too, so this mask alone does not keep the caster out of the
    // result; that takes ignoreCaster.
    bool carMaskOnly;
    bool ignoreCaster;
    QueryTriggerInteraction triggers;
    // An index counts in the order of the targets list, not by distance: with targets at 10 and 5,
    // the nearer one is 1.
    int expected;  // -1: nothing
    // Not looked at when nothing is expected. It is 0 when the shape already overlaps at the
    // start: a target at z = 0.8 has its near face at 0.3, within a ball of radius 0.5.
    float distance;
};

// Must stay above every index a targets list can have, or a case expecting that target would be
// checked against the car instead.
constexpr int CASTER = 100;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CastCase. Failure messages then show the case's name instead of its raw bytes.
void PrintTo(const CastCase& c, std::ostream* os) {
    *os << c.name;
}

class CastTest : public PhysicsTest::PhysicsFixture,
                 public ::testing::WithParamInterface<CastCase> {};

TEST_P(CastTest, FindsTheNearestAllowedColliderAlongTheCast) {
    const CastCase& c = GetParam();
    // Spans z = -1 to 1, so every cast starts inside it. Being a trigger, it is also dropped by a
    // query that ignores triggers.
    GameObject* car = Box("Car", Vector3::zero(), Vector3(1, 1, 2), true);
    car->SetLayer(CAR_LAYER);
    // Gives a hit on the car a body to report; the targets get none, which the last check below
    // relies on.
    car->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
    std::vector<GameObject*> targets;
    for (const Target& t : c.targets) {
        GameObject* g = Box("Target", Vector3(0, 0, t.z), Vector3::one(), t.trigger);
        // Otherwise the box keeps the layer it was made with, which the Car mask must leave out.
        if (t.onCarLayer) g->SetLayer(CAR_LAYER);
        // Kept in table order, because the expected index is looked up in this list.
        targets.push_back(g);
    }
    const std::uint32_t mask =
        c.carMaskOnly ? Engine::LayerMask::GetMask({"Car"}) : Physics::ALL_LAYERS;
    // With null no object is left out, so a cast starting inside the car reports the car at 0
    // before any target.
    const GameObject* ignore = c.ignoreCaster ? car : nullptr;

    // Both casts share origin, direction, mask and a reach of 50. A target at z = 60 has its near
    // face at 59.5 and is out of reach.
    RaycastHit hit;
    const bool found = c.sphere ? Physics::SphereCast(Vector3::zero(), 0.5f, Vector3(0, 0, 1), hit,
                                                      50.0f, mask, c.triggers, ignore)
                                : Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, 50.0f,
                                                   mask, c.triggers, ignore);

    // Has to come before the lookup below: -1 would turn into a huge unsigned index there and at()
    // would throw.
    if (c.expected < 0) {
        EXPECT_FALSE(found);
        return;
    }
    // An assert, not an expect, since the lines below dereference the hit's collider, which is
    // only meaningful after a hit.
    ASSERT_TRUE(found);
    // CASTER is tested first because it is no valid index into the targets.
    GameObject* expected = c.expected == CASTER ? car : targets.at(c.expected);
    EXPECT_EQ(&hit.collider->gameObject(), expected);
    EXPECT_NEAR(hit.distance, c.distance, 0.02f);
    EXPECT_EQ(hit.transform, &expected->transform());
    EXPECT_EQ(hit.rigidbody, expected == car ? car->GetComponent<Engine::Rigidbody>() : nullptr);
}

// The cases that expect a trigger to be hit use this value, so they depend on the global setting
// letting queries hit triggers.
constexpr auto USE_GLOBAL = QueryTriggerInteraction::UseGlobal;
constexpr auto IGNORE = QueryTriggerInteraction::Ignore;

// Ray distances are to the target's near face (z - 0.5); a ball of 0.5 stops 0.5 sooner.
INSTANTIATE_TEST_SUITE_P(
    Casts, CastTest,
    ::testing::Values(CastCase{.name = "ray mask leaves out other layers",
                               .sphere = false,
                               .targets = {{10, false, false}},
                               .carMaskOnly = true,
                               .ignoreCaster = true,
                               .triggers = USE_GLOBAL,
                               .expected = -1,
                               .distance = 0},
                      CastCase{.name = "ray mask keeps its layer",
                               .sphere = false,
                               .targets = {{10, true, false}},
                               .carMaskOnly = true,
                               .ignoreCaster = true,
                               .triggers = USE_GLOBAL,
                               .expected = 0,
                               .distance = 9.5f},
                      CastCase{.name = "sphere mask leaves out other layers",
                               .sphere = true,
                               .targets = {{10, false, false}},
                               .carMaskOnly = true,
                               .ignoreCaster = true,
                               .triggers = USE_GLOBAL,
                               .expected = -1,
                               .distance = 0},
                      CastCase{.name = "ray hits a trigger",
                               .sphere = false,
                               .targets = {{10, true, true}},
                               .carMaskOnly = true,
                               .ignoreCaster = true,
                               .triggers = USE_GLOBAL,
                               .expected = 0,
                               .distance = 9.5f},
                      CastCase{.name = "sphere hits a trigger",
                               .sphere = true,
                               .targets = {{10, true, true}},
                               .carMaskOnly = true,
                               .ignoreCaster = true,
                               .triggers = USE_GLOBAL,
                               .expected = 0,
                               .distance = 9.0f},
                      CastCase{.name = "triggers left out when asked",
                               .sphere = true,
                               .targets = {{10, true, true}},
                               .carMaskOnly = true,
                               .ignoreCaster = true,
                               .triggers = IGNORE,
                               .expected = -1,
                               .distance = 0},
                      CastCase{.name = "ray leaves out the caster it starts in",
                               .sphere = false,
                               .targets = {{10, true, false}},
                               .carMaskOnly = true,
                               .ignoreCaster = true,
                               .triggers = USE_GLOBAL,
                               .expected = 0,
                               .distance = 9.5f},
                      CastCase{.name = "ray starting inside a collider hits it at 0",
                               .sphere = false,
                               .targets = {{10, true, false}},
                               .carMaskOnly = true,
                               .ignoreCaster = false,
                               .triggers = USE_GLOBAL,
                               .expected = CASTER,
                               .distance = 0.0f},
                      CastCase{.name = "sphere starting inside a collider hits it at 0",
                               .sphere = true,
                               .targets = {{10, true, false}},
                               .carMaskOnly = true,
                               .ignoreCaster = false,
                               .triggers = USE_GLOBAL,
                               .expected = CASTER,
                               .distance = 0.0f},
                      CastCase{.name = "sphere overlapping a target at the start",
                               .sphere = true,
                               .targets = {{0.8f, true, false}},
                               .carMaskOnly = true,
                               .ignoreCaster = true,
                               .triggers = USE_GLOBAL,
                               .expected = 0,
                               .distance = 0.0f},
                      CastCase{.name = "ray takes the nearer of two",
                               .sphere = false,
                               .targets = {{10, true, false}, {5, true, false}},
                               .carMaskOnly = true,
                               .ignoreCaster = true,
                               .triggers = USE_GLOBAL,
                               .expected = 1,
                               .distance = 4.5f},
                      CastCase{.name = "sphere takes the nearer of two",
                               .sphere = true,
                               .targets = {{10, true, false}, {5, true, true}},
                               .carMaskOnly = true,
                               .ignoreCaster = true,
                               .triggers = USE_GLOBAL,
                               .expected = 1,
                               .distance = 4.0f},
                      CastCase{.name = "beyond the distance is a miss",
                               .sphere = false,
                               .targets = {{60, true, false}},
                               .carMaskOnly = true,
                               .ignoreCaster = true,
                               .triggers = USE_GLOBAL,
                               .expected = -1,
                               .distance = 0}));

}  // namespace

namespace {

using PhysicsTest::PhysicsFixture;

// A cast that still used the pose from the first one would report 9.5 again instead of 19.5.
TEST_F(PhysicsFixture, CastsSeeWhereTheGameMovedAColliderWithoutWaitingForAStep) {
    GameObject* target = Box("Target", Vector3(0, 0, 10));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, 50.0f));
    EXPECT_NEAR(hit.distance, 9.5f, 0.01f);
    // The normal points out of the face that was hit, back towards the origin of the ray.
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    target->transform().SetPosition(Vector3(0, 0, 20));
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, 50.0f));
    EXPECT_NEAR(hit.distance, 19.5f, 0.01f);
    // Equals the distance because the ray starts at z = 0 and its direction has length 1.
    EXPECT_NEAR(hit.point.z, 19.5f, 0.01f);
}

TEST_F(PhysicsFixture, ADisabledColliderIsNotHit) {
    GameObject* target = Box("Target", Vector3(0, 0, 10));
    target->GetComponent<Engine::BoxCollider>()->SetEnabled(false);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, 50.0f));
    // Switching it on again shows that the miss came from the disabled collider and not from a
    // badly aimed ray.
    target->GetComponent<Engine::BoxCollider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, 50.0f));
}

TEST_F(PhysicsFixture, UnusableCastsHitNothing) {
    // Stands in the path of the casts below, so each miss comes from the one bad argument: no
    // direction, a negative reach, no radius or a NaN origin.
    Box("Target", Vector3(0, 0, 10));
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::zero(), hit, 50.0f));
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, -1.0f));
    // A ball without a radius counts as unusable; it does not fall back to a ray, which would hit
    // the box.
    EXPECT_FALSE(Physics::SphereCast(Vector3::zero(), 0.0f, Vector3(0, 0, 1), hit, 50.0f));
    EXPECT_FALSE(Physics::Raycast(Vector3(NAN, 0, 0), Vector3(0, 0, 1), hit, 50.0f));
}

TEST_F(PhysicsFixture, OverlapSphereListsEachTouchingColliderOnce) {
    // Its centre lies outside the sphere of radius 1, but its near face at x = 0.7 is inside, so
    // touching is enough to be listed.
    GameObject* near = Box("Near", Vector3(1.2f, 0, 0));
    Box("Far", Vector3(5, 0, 0));
    // Reaches only 0.1 from the centre, so it lies wholly within the sphere without crossing its
    // surface, and must still be found.
    GameObject* inside = Box("Inside", Vector3::zero(), Vector3(0.2f, 0.2f, 0.2f), true);
    const auto found = Physics::OverlapSphere(Vector3::zero(), 1.0f);
    // Stops the test on a wrong count, as the next lines index both entries.
    ASSERT_EQ(found.size(), 2u);
    // The expected order is that of creation, not of distance: the trigger at the centre comes
    // second.
    EXPECT_EQ(&found[0]->gameObject(), near);
    EXPECT_EQ(&found[1]->gameObject(), inside);
    // Without triggers only the solid box at 1.2 is left.
    EXPECT_EQ(Physics::OverlapSphere(Vector3::zero(), 1.0f, Physics::ALL_LAYERS,
                                     QueryTriggerInteraction::Ignore)
                  .size(),
              1u);
}

}  // namespace
