// The physics world places again only what changed since its last sync: each
// way a collider can move or change must still reach the next cast, with no
// step in between, and what did not change must stay where it was.

#include "PhysicsTestSupport.h"

#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using Engine::BoxCollider;
using Engine::GameObject;
using Engine::Physics;
using Engine::QueryTriggerInteraction;
using Engine::RaycastHit;
using Engine::Rigidbody;
using Engine::Vector3;

namespace {

// A unit box at z = 10 (on a parent object at the origin), cast at along +z
// from the origin once before the change, so the world has synced it, and
// once after. The hit is the box's near face.
struct Scene {
    GameObject* parent;
    GameObject* box;
};

struct ChangeCase {
    const char* name;
    bool kinematicBodyOnParent;
    bool trigger;
    void (*change)(Scene&);
    float distance;  // after the change; < 0: nothing hit
    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangeTrackingTest : public PhysicsTest::PhysicsFixture,
                           public ::testing::WithParamInterface<ChangeCase> {};

float CastDistance(QueryTriggerInteraction triggers) {
    RaycastHit hit;
    if (!Physics::Raycast(Vector3::zero(), Vector3(0, 0, 1), hit, 100.0f,
                          Physics::DEFAULT_RAYCAST_LAYERS, triggers))
        return -1.0f;
    return hit.distance;
}

TEST_P(ChangeTrackingTest, TheNextCastSeesTheChange) {
    const ChangeCase& c = GetParam();
    Scene s;
    s.parent = GameObject::Create("Parent");
    if (c.kinematicBodyOnParent) s.parent->AddComponent<Rigidbody>()->SetKinematic(true);
    s.box = Box("Box", Vector3(0, 0, 10), Vector3::one(), c.trigger);
    s.box->transform().SetParent(&s.parent->transform());
    ASSERT_NEAR(CastDistance(QueryTriggerInteraction::Collide), 9.5f, 0.01f);

    c.change(s);
    const float first = CastDistance(c.triggers);
    // Nothing changed since: the second cast must not lose it.
    const float second = CastDistance(c.triggers);
    if (c.distance < 0.0f) {
        EXPECT_LT(first, 0.0f);
        EXPECT_LT(second, 0.0f);
        return;
    }
    EXPECT_NEAR(first, c.distance, 0.01f);
    EXPECT_NEAR(second, c.distance, 0.01f);
}

constexpr auto IGNORE = QueryTriggerInteraction::Ignore;

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeTrackingTest,
    ::testing::Values(
        ChangeCase{.name = "moved collider",
                   .kinematicBodyOnParent = false,
                   .trigger = false,
                   .change = [](Scene& s) { s.box->transform().SetPosition(Vector3(0, 0, 20)); },
                   .distance = 19.5f},
        ChangeCase{.name = "moved parent carries its child",
                   .kinematicBodyOnParent = false,
                   .trigger = false,
                   .change = [](Scene& s) { s.parent->transform().SetPosition(Vector3(0, 0, 5)); },
                   .distance = 14.5f},
        ChangeCase{.name = "turned parent swings its child off the line",
                   .kinematicBodyOnParent = false,
                   .trigger = false,
                   .change =
                       [](Scene& s) {
                           s.parent->transform().SetRotation(
                               Engine::Quaternion::AngleAxis(90.0f, Vector3::up()));
                       },
                   .distance = -1.0f},
        ChangeCase{
            .name = "scaled parent grows its child",
            .kinematicBodyOnParent = false,
            .trigger = false,
            .change = [](Scene& s) { s.parent->transform().SetLocalScale(Vector3(1, 1, 2)); },
            .distance = 19.0f},
        ChangeCase{.name = "reparented keeping its local place",
                   .kinematicBodyOnParent = false,
                   .trigger = false,
                   .change =
                       [](Scene& s) {
                           GameObject* other = GameObject::Create("Other");
                           other->transform().SetPosition(Vector3(0, 0, 30));
                           s.box->transform().SetParent(&other->transform(), false);
                       },
                   .distance = 39.5f},
        ChangeCase{
            .name = "grown in place",
            .kinematicBodyOnParent = false,
            .trigger = false,
            .change =
                [](Scene& s) { s.box->GetComponent<BoxCollider>()->SetSize(Vector3(1, 1, 3)); },
            .distance = 8.5f},
        ChangeCase{.name = "made a trigger in place",
                   .kinematicBodyOnParent = false,
                   .trigger = false,
                   .change = [](Scene& s) { s.box->GetComponent<BoxCollider>()->SetTrigger(true); },
                   .distance = -1.0f,
                   .triggers = IGNORE},
        ChangeCase{.name = "solid child of a moved kinematic body",
                   .kinematicBodyOnParent = true,
                   .trigger = false,
                   .change = [](Scene& s) { s.parent->transform().SetPosition(Vector3(0, 0, 5)); },
                   .distance = 14.5f},
        ChangeCase{.name = "trigger of a moved kinematic body",
                   .kinematicBodyOnParent = true,
                   .trigger = true,
                   .change = [](Scene& s) { s.parent->transform().SetPosition(Vector3(0, 0, 5)); },
                   .distance = 14.5f},
        ChangeCase{
            .name = "trigger of a kinematic body made solid",
            .kinematicBodyOnParent = true,
            .trigger = true,
            .change = [](Scene& s) { s.box->GetComponent<BoxCollider>()->SetTrigger(false); },
            .distance = 9.5f,
            .triggers = IGNORE},
        ChangeCase{
            .name = "solid child of a kinematic body moved within it",
            .kinematicBodyOnParent = true,
            .trigger = false,
            .change = [](Scene& s) { s.box->transform().SetLocalPosition(Vector3(0, 0, 25)); },
            .distance = 24.5f},
        // The body's compound is made again at the sync after these.
        ChangeCase{.name = "parent made a kinematic body, then moved",
                   .kinematicBodyOnParent = false,
                   .trigger = false,
                   .change =
                       [](Scene& s) {
                           s.parent->AddComponent<Rigidbody>()->SetKinematic(true);
                           s.parent->transform().SetPosition(Vector3(0, 0, 5));
                       },
                   .distance = 14.5f},
        ChangeCase{.name = "solid child taken from its kinematic body",
                   .kinematicBodyOnParent = true,
                   .trigger = false,
                   .change =
                       [](Scene& s) {
                           GameObject* other = GameObject::Create("Other");
                           other->transform().SetPosition(Vector3(0, 0, 30));
                           s.box->transform().SetParent(&other->transform(), false);
                       },
                   .distance = 39.5f},
        ChangeCase{.name = "kinematic body taken from its solid child",
                   .kinematicBodyOnParent = true,
                   .trigger = false,
                   .change =
                       [](Scene& s) {
                           s.parent->GetComponent<Rigidbody>()->SetEnabled(false);
                           s.parent->transform().SetPosition(Vector3(0, 0, 5));
                       },
                   .distance = 14.5f}));

using PhysicsTest::PhysicsFixture;

// A kinematic body with only a trigger stays out of Bullet's broad phase, and
// its poses wait for it to join. When it gets a solid collider it must push as
// a body that moved at its real speed, not as one that jumped from where it was
// made (5,000 m/s from z = -100 in one step): it joins with the pose the last
// step ended with as the one its speed is measured from, however many syncs
// moved it since, and with no speed when it did not move since that step.
struct JoinCase {
    const char* name;
    bool castBetween;  // a sync at z = -1.5 after the last step, before it turns solid
    bool stillAtJoin;  // it reached z = -0.9 before the last step, and stays there
};

void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << c.name;
}

class ParkedJoinTest : public PhysicsFixture, public ::testing::WithParamInterface<JoinCase> {
protected:
    // The crate's speed once the pusher, a trigger until then, turns solid against it.
    float CrateSpeedAfterJoin(const JoinCase& c) {
        GameObject* pusher = Box("Pusher", Vector3(0, 0, -100), Vector3::one(), true);
        pusher->AddComponent<Rigidbody>()->SetKinematic(true);
        Steps(1);
        for (float z = -99.0f; z <= -2.0f; z += 1.0f) {
            pusher->transform().SetPosition(Vector3(0, 0, z));
            Steps(1);
        }
        GameObject* crate = Box("Crate", Vector3(0, 0, 0));
        auto* crateBody = crate->AddComponent<Rigidbody>();
        crateBody->SetUseGravity(false);
        if (c.stillAtJoin) pusher->transform().SetPosition(Vector3(0, 0, -0.9f));
        Steps(1);
        if (c.castBetween) {
            pusher->transform().SetPosition(Vector3(0, 0, -1.5f));
            CastDistance(QueryTriggerInteraction::Collide);
        }
        pusher->GetComponent<BoxCollider>()->SetTrigger(false);
        pusher->transform().SetPosition(Vector3(0, 0, -0.9f));
        Steps(1);
        return crateBody->velocity().z;
    }
};

TEST_P(ParkedJoinTest, JoinsWithTheSpeedSinceTheLastStep) {
    const JoinCase& c = GetParam();
    const float speed = CrateSpeedAfterJoin(c);
    if (c.stillAtJoin)
        EXPECT_LT(speed, 1.0f);
    else  // 1.1 m from the last step's z = -2 in one 0.02 s step, not 0.6 m from -1.5
        EXPECT_NEAR(speed, 55.0f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParkedJoinTest,
    ::testing::Values(
        JoinCase{.name = "MovedInTheJoiningSync", .castBetween = false, .stillAtJoin = false},
        JoinCase{.name = "MovedByASyncBeforeToo", .castBetween = true, .stillAtJoin = false},
        JoinCase{.name = "StillSinceTheLastStep", .castBetween = false, .stillAtJoin = true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Between two steps a sync looks only at what sits on or below a transform
// changed since the last one, and at what joined since; every way a pose
// can change without a setting being touched must still reach the next
// cast. The scene: box A at z = 10 under P under G (all at the origin),
// box B off the line; casts along +z from the origin, once before the
// change so the world has synced everything.
struct Tree {
    GameObject* g;
    GameObject* p;
    GameObject* a;
};

struct MoveCase {
    const char* name;
    void (*change)(Tree&, PhysicsFixture&);
    float distance;  // < 0: nothing hit
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class MovedOnlyTest : public PhysicsFixture, public ::testing::WithParamInterface<MoveCase> {
public:
    static float Cast() { return CastDistance(QueryTriggerInteraction::Collide); }
    // A unit box set up without a setter, so no edit sends the next sync over everything.
    static GameObject* MakeBox(const char* name, const Vector3& at) {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition(at);
        g->AddComponent<BoxCollider>();
        return g;
    }
};

TEST_P(MovedOnlyTest, TheNextCastSeesEveryMove) {
    const MoveCase& c = GetParam();
    Tree t;
    t.g = GameObject::Create("G");
    t.p = GameObject::Create("P", t.g);
    t.a = MakeBox("A", Vector3(0, 0, 10));
    t.a->transform().SetParent(&t.p->transform());
    MakeBox("B", Vector3(5, 0, 10));
    ASSERT_NEAR(Cast(), 9.5f, 0.01f);
    ASSERT_NEAR(Cast(), 9.5f, 0.01f);  // nothing moved since

    c.change(t, *this);
    const float first = Cast();
    const float second = Cast();
    if (c.distance < 0.0f) {
        EXPECT_LT(first, 0.0f);
        EXPECT_LT(second, 0.0f);
        return;
    }
    EXPECT_NEAR(first, c.distance, 0.01f);
    EXPECT_NEAR(second, c.distance, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MovedOnlyTest,
    ::testing::Values(
        MoveCase{"grandparent moved",
                 [](Tree& t, PhysicsFixture&) { t.g->transform().SetPosition(Vector3(0, 0, 5)); },
                 14.5f},
        MoveCase{"moved twice",
                 [](Tree& t, PhysicsFixture&) {
                     t.a->transform().SetPosition(Vector3(0, 0, 20));
                     t.a->transform().SetPosition(Vector3(0, 0, 30));
                 },
                 29.5f},
        MoveCase{"moved, cast at, moved back",
                 [](Tree& t, PhysicsFixture&) {
                     t.a->transform().SetPosition(Vector3(0, 0, 20));
                     EXPECT_NEAR(MovedOnlyTest::Cast(), 19.5f, 0.01f);
                     t.a->transform().SetPosition(Vector3(0, 0, 10));
                 },
                 9.5f},
        MoveCase{"under a parent made since the last cast, which then moves",
                 [](Tree& t, PhysicsFixture&) {
                     GameObject* n = GameObject::Create("N");
                     t.a->transform().SetParent(&n->transform());
                     EXPECT_NEAR(MovedOnlyTest::Cast(), 9.5f, 0.01f);
                     n->transform().SetPosition(Vector3(0, 0, 5));
                 },
                 14.5f},
        MoveCase{"its parent turned by its local rotation",
                 [](Tree& t, PhysicsFixture&) {
                     t.p->transform().SetLocalRotation(
                         Engine::Quaternion::AngleAxis(90.0f, Vector3::up()));
                 },
                 -1.0f},
        MoveCase{"a box made nearer",
                 [](Tree&, PhysicsFixture&) { MovedOnlyTest::MakeBox("C", Vector3(0, 0, 5)); },
                 4.5f},
        MoveCase{"a body made nearer and destroyed before any cast",
                 [](Tree&, PhysicsFixture&) {
                     GameObject* c = MovedOnlyTest::MakeBox("C", Vector3(0, 0, 5));
                     c->AddComponent<Rigidbody>()->SetKinematic(true);
                     GameObject::DestroyImmediate(c);
                 },
                 9.5f},
        MoveCase{"moved nearer, then destroyed",
                 [](Tree& t, PhysicsFixture&) {
                     GameObject* c = MovedOnlyTest::MakeBox("C", Vector3(0, 0, 50));
                     EXPECT_NEAR(MovedOnlyTest::Cast(), 9.5f, 0.01f);
                     c->transform().SetPosition(Vector3(0, 0, 5));
                     GameObject::DestroyImmediate(c);
                     t.a->transform().SetPosition(Vector3(0, 0, 20));
                 },
                 19.5f},
        MoveCase{"switched off and on again, then moved",
                 [](Tree& t, PhysicsFixture&) {
                     auto* box = t.a->GetComponent<BoxCollider>();
                     box->SetEnabled(false);
                     EXPECT_NEAR(MovedOnlyTest::Cast(), -1.0f, 0.01f);
                     box->SetEnabled(true);
                     EXPECT_NEAR(MovedOnlyTest::Cast(), 9.5f, 0.01f);
                     t.a->transform().SetPosition(Vector3(0, 0, 20));
                 },
                 19.5f}));

}  // namespace
