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
    bool carMaskOnly;
    bool ignoreCaster;
    QueryTriggerInteraction triggers;
    int expected;  // -1: nothing
    float distance;
};

constexpr int CASTER = 100;

void PrintTo(const CastCase& c, std::ostream* os) {
    *os << c.name;
}

class CastTest : public PhysicsTest::PhysicsFixture,
                 public ::testing::WithParamInterface<CastCase> {};

TEST_P(CastTest, FindsTheNearestAllowedColliderAlongTheCast) {
    const CastCase& c = GetParam();
    GameObject* car = Box("Car", Vector3::zero(), Vector3(1, 1, 2), true);
    car->SetLayer(CAR_LAYER);
    car->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
    std::vector<GameObject*> targets;
    for (const Target& t : c.targets) {
        GameObject* g = Box("Target", Vector3(0, 0, t.z), Vector3::one(), t.trigger);
        if (t.onCarLayer) g->SetLayer(CAR_LAYER);
        targets.push_back(g);
    }
    const std::uint32_t mask =
        c.carMaskOnly ? Engine::LayerMask::GetMask({"Car"}) : Physics::ALL_LAYERS;
    const GameObject* ignore = c.ignoreCaster ? car : nullptr;

    RaycastHit hit;
    const bool found = c.sphere ? Physics::SphereCast(Vector3::zero(), 0.5f, Vector3(0, 0, 1), hit,
                                                      50.0f, mask, c.triggers, ignore)
                                : Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, 50.0f,
                                                   mask, c.triggers, ignore);

    if (c.expected < 0) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    GameObject* expected = c.expected == CASTER ? car : targets.at(c.expected);
    EXPECT_EQ(&hit.collider->gameObject(), expected);
    EXPECT_NEAR(hit.distance, c.distance, 0.02f);
    EXPECT_EQ(hit.transform, &expected->transform());
    EXPECT_EQ(hit.rigidbody, expected == car ? car->GetComponent<Engine::Rigidbody>() : nullptr);
}

constexpr auto USE_GLOBAL = QueryTriggerInteraction::UseGlobal;
constexpr auto IGNORE = QueryTriggerInteraction::Ignore;

// Ray distances are to the target's near face (z - 0.5); a ball of 0.5 stops 0.5 sooner.
INSTANTIATE_TEST_SUITE_P(
    Casts, CastTest,
    ::testing::Values(
        CastCase{"ray mask leaves out other layers",
                 false,
                 {{10, false, false}},
                 true,
                 true,
                 USE_GLOBAL,
                 -1,
                 0},
        CastCase{"ray mask keeps its layer",
                 false,
                 {{10, true, false}},
                 true,
                 true,
                 USE_GLOBAL,
                 0,
                 9.5f},
        CastCase{"sphere mask leaves out other layers",
                 true,
                 {{10, false, false}},
                 true,
                 true,
                 USE_GLOBAL,
                 -1,
                 0},
        CastCase{"ray hits a trigger", false, {{10, true, true}}, true, true, USE_GLOBAL, 0, 9.5f},
        CastCase{
            "sphere hits a trigger", true, {{10, true, true}}, true, true, USE_GLOBAL, 0, 9.0f},
        CastCase{
            "triggers left out when asked", true, {{10, true, true}}, true, true, IGNORE, -1, 0},
        CastCase{"ray leaves out the caster it starts in",
                 false,
                 {{10, true, false}},
                 true,
                 true,
                 USE_GLOBAL,
                 0,
                 9.5f},
        CastCase{"ray starting inside a collider hits it at 0",
                 false,
                 {{10, true, false}},
                 true,
                 false,
                 USE_GLOBAL,
                 CASTER,
                 0.0f},
        CastCase{"sphere starting inside a collider hits it at 0",
                 true,
                 {{10, true, false}},
                 true,
                 false,
                 USE_GLOBAL,
                 CASTER,
                 0.0f},
        CastCase{"sphere overlapping a target at the start",
                 true,
                 {{0.8f, true, false}},
                 true,
                 true,
                 USE_GLOBAL,
                 0,
                 0.0f},
        CastCase{"ray takes the nearer of two",
                 false,
                 {{10, true, false}, {5, true, false}},
                 true,
                 true,
                 USE_GLOBAL,
                 1,
                 4.5f},
        CastCase{"sphere takes the nearer of two",
                 true,
                 {{10, true, false}, {5, true, true}},
                 true,
                 true,
                 USE_GLOBAL,
                 1,
                 4.0f},
        CastCase{"beyond the distance is a miss",
                 false,
                 {{60, true, false}},
                 true,
                 true,
                 USE_GLOBAL,
                 -1,
                 0}));

}  // namespace

namespace {

using PhysicsTest::PhysicsFixture;

TEST_F(PhysicsFixture, CastsSeeWhereTheGameMovedAColliderWithoutWaitingForAStep) {
    GameObject* target = Box("Target", Vector3(0, 0, 10));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, 50.0f));
    EXPECT_NEAR(hit.distance, 9.5f, 0.01f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    target->transform().SetPosition(Vector3(0, 0, 20));
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, 50.0f));
    EXPECT_NEAR(hit.distance, 19.5f, 0.01f);
    EXPECT_NEAR(hit.point.z, 19.5f, 0.01f);
}

TEST_F(PhysicsFixture, ADisabledColliderIsNotHit) {
    GameObject* target = Box("Target", Vector3(0, 0, 10));
    target->GetComponent<Engine::BoxCollider>()->SetEnabled(false);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, 50.0f));
    target->GetComponent<Engine::BoxCollider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, 50.0f));
}

TEST_F(PhysicsFixture, UnusableCastsHitNothing) {
    Box("Target", Vector3(0, 0, 10));
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::zero(), hit, 50.0f));
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, -1.0f));
    EXPECT_FALSE(Physics::SphereCast(Vector3::zero(), 0.0f, Vector3(0, 0, 1), hit, 50.0f));
    EXPECT_FALSE(Physics::Raycast(Vector3(NAN, 0, 0), Vector3(0, 0, 1), hit, 50.0f));
}

TEST_F(PhysicsFixture, OverlapSphereListsEachTouchingColliderOnce) {
    GameObject* near = Box("Near", Vector3(1.2f, 0, 0));
    Box("Far", Vector3(5, 0, 0));
    GameObject* inside = Box("Inside", Vector3::zero(), Vector3(0.2f, 0.2f, 0.2f), true);
    const auto found = Physics::OverlapSphere(Vector3::zero(), 1.0f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(&found[0]->gameObject(), near);
    EXPECT_EQ(&found[1]->gameObject(), inside);
    EXPECT_EQ(Physics::OverlapSphere(Vector3::zero(), 1.0f, Physics::ALL_LAYERS,
                                     QueryTriggerInteraction::Ignore)
                  .size(),
              1u);
}

}  // namespace
