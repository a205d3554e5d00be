/*
 * Runs a live physics world step by step and checks which contact messages its objects hear:
 * overlaps beginning and ending, the shapes compared, ends forced by removal, a resized capsule, a
 * trigger turned solid, and a world reset. An object writes to the shared Heard() list only if it
 * carries a ContactLog, so in several tests just one side of a pair appears. The tests compare the
 * list in order, and a move, switch or removal is always followed by Steps before the list is
 * read.
 */
#include "PhysicsTestSupport.h"

#include "platform/engine/Quaternion.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using Engine::GameObject;
using Engine::Vector3;
using PhysicsTest::ContactLog;
using PhysicsTest::Heard;
using PhysicsTest::PhysicsFixture;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// A kinematic car teleported through a static box and out again:
// off to one side, onto it, held there, past it to the other side, back
// onto it, and away.
struct PassCase {
    const char* name;
    bool carTrigger;
    bool gateTrigger;
    bool colliderOnChild;  // the car's collider on a child, its body on the car
    // The whole of Heard() after the run, messages and position marks together.
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PassCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerPassTest : public PhysicsFixture, public ::testing::WithParamInterface<PassCase> {};

TEST_P(TriggerPassTest, EachOverlapBeginsAndEndsOnce) {
    const PassCase& c = GetParam();
    // The gate spans -1 to 1 on x and is created before the car. In the expected lists its line
    // comes first in each group.
    GameObject* gate = Box("Gate", Vector3::zero(), Vector3(2, 2, 2), c.gateTrigger);
    gate->AddComponent<ContactLog>();
    GameObject* car = GameObject::Create("Car");
    car->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
    car->AddComponent<ContactLog>();
    // The object that holds the collider. The child gets a log of its own only when there is one;
    // a second log on the car itself would write every line twice.
    GameObject* shape = car;
    if (c.colliderOnChild) {
        shape = GameObject::Create("Body", car);
        shape->AddComponent<ContactLog>();
    }
    auto* box = shape->AddComponent<Engine::BoxCollider>();
    box->SetTrigger(c.carTrigger);
    // Read before any step has run: the collider must already find the body, on its own object or
    // on the parent.
    EXPECT_EQ(box->attachedRigidbody(), car->GetComponent<Engine::Rigidbody>());

    // The repeated 0 and -10 hold the car still, where no new message may appear. The 0.5 comes
    // back from the far side and is off centre, but still inside the gate.
    for (float x : {-10.0f, 0.0f, 0.0f, 10.0f, 0.5f, -10.0f, -10.0f}) {
        car->transform().SetPosition(Vector3(x, 0, 0));
        Steps(1);
        // Written after the step, so the messages a move causes stand before its mark. The cast
        // cuts 0.5 to 0, which is why the second visit also reads "at 0".
        Heard().push_back("at " + std::to_string(static_cast<int>(x)));
    }
    EXPECT_THAT(Heard(), ElementsAreArray(c.expected));
}

// Builds the full list for the seven positions: each group of messages goes in front of the mark
// of the position that caused it. With two enters and two exits that makes 7 marks and 8 messages,
// 15 lines; with empty lists only the marks are left.
std::vector<std::string> Pass(const std::vector<std::string>& onEnter,
                              const std::vector<std::string>& onExit) {
    std::vector<std::string> out{"at -10"};
    out.insert(out.end(), onEnter.begin(), onEnter.end());
    out.insert(out.end(), {"at 0", "at 0"});
    out.insert(out.end(), onExit.begin(), onExit.end());
    out.push_back("at 10");
    out.insert(out.end(), onEnter.begin(), onEnter.end());
    out.push_back("at 0");
    out.insert(out.end(), onExit.begin(), onExit.end());
    out.insert(out.end(), {"at -10", "at -10"});
    return out;
}

// One trigger in the pair is enough for both sides to hear. With the collider on a child there is
// a third line, because the body's object hears as well, while the gate still names Body, the
// object of the collider. A kinematic body against a solid box without a body gives no message.
INSTANTIATE_TEST_SUITE_P(
    Passes, TriggerPassTest,
    ::testing::Values(PassCase{.name = "both triggers",
                               .carTrigger = true,
                               .gateTrigger = true,
                               .colliderOnChild = false,
                               .expected = Pass({"Gate enter Car", "Car enter Gate"},
                                                {"Gate exit Car", "Car exit Gate"})},
                      PassCase{.name = "trigger car through a solid gate",
                               .carTrigger = true,
                               .gateTrigger = false,
                               .colliderOnChild = false,
                               .expected = Pass({"Gate enter Car", "Car enter Gate"},
                                                {"Gate exit Car", "Car exit Gate"})},
                      PassCase{.name = "solid car through a trigger gate",
                               .carTrigger = false,
                               .gateTrigger = true,
                               .colliderOnChild = false,
                               .expected = Pass({"Gate enter Car", "Car enter Gate"},
                                                {"Gate exit Car", "Car exit Gate"})},
                      PassCase{
                          .name = "the body's object hears its child's collider",
                          .carTrigger = true,
                          .gateTrigger = true,
                          .colliderOnChild = true,
                          .expected = Pass({"Gate enter Body", "Body enter Gate", "Car enter Gate"},
                                           {"Gate exit Body", "Body exit Gate", "Car exit Gate"})},
                      PassCase{.name = "two solid static-moving parts report nothing",
                               .carTrigger = false,
                               .gateTrigger = false,
                               .colliderOnChild = false,
                               .expected = Pass({}, {})}));

TEST_F(PhysicsFixture, OverlapIsOfTheShapesNotTheirBoundingBoxes) {
    // Turned 45 degrees, the gate's bounding box reaches past its corners.
    GameObject* gate = Box("Gate", Vector3::zero(), Vector3(2, 2, 2), true);
    // Turning about y puts the gate's corners at about 1.41 on the x and z axes, while its faces
    // stay 1 from the centre.
    gate->transform().SetRotation(Engine::Quaternion::Euler(0, 45, 0));
    gate->AddComponent<ContactLog>();
    GameObject* ball = GameObject::Create("Ball");
    ball->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
    ball->AddComponent<Engine::SphereCollider>()->SetRadius(0.1f);
    // Both coordinates are below 1.41, yet the ball's centre lies 1.2 * 1.41 = 1.70 out along the
    // diagonal: 0.70 beyond the face, with a radius of only 0.1.
    ball->transform().SetPosition(Vector3(1.2f, 0, 1.2f));  // inside the box's bounds, outside it
    Steps(3);
    EXPECT_THAT(Heard(), IsEmpty());
    // Now 0.6 * 1.41 = 0.85 along the diagonal, so the centre is within the face at 1.
    ball->transform().SetPosition(Vector3(0.6f, 0, 0.6f));
    Steps(1);
    EXPECT_THAT(Heard(), ElementsAre("Gate enter Ball"));
}

struct EndCase {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything.
    void (*end)(GameObject& car);
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class OverlapEndTest : public PhysicsFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(OverlapEndTest, LeavingTheWorldEndsTheOverlapOnce) {
    GameObject* gate = Box("Gate", Vector3::zero(), Vector3(2, 2, 2), true);
    gate->AddComponent<ContactLog>();
    GameObject* car = Box("Car", Vector3::zero(), Vector3::one(), true);
    car->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
    Steps(1);
    ASSERT_THAT(Heard(), ElementsAre("Gate enter Car"));
    // This may destroy the car, so from here on only the gate's log and the world's count are
    // read.
    GetParam().end(*car);
    // Three steps, not one: an exit sent again on a later step would show as an extra line.
    Steps(3);
    EXPECT_THAT(Heard(), ElementsAre("Gate enter Car", "Gate exit Car"));
    EXPECT_EQ(Engine::PhysicsWorld::Instance().contactCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, OverlapEndTest,
    ::testing::Values(EndCase{"collider disabled",
                              [](GameObject& car) {
                                  car.GetComponent<Engine::BoxCollider>()->SetEnabled(false);
                              }},
                      EndCase{"object deactivated", [](GameObject& car) { car.SetActive(false); }},
                      EndCase{"object destroyed",
                              [](GameObject& car) { GameObject::Destroy(&car); }}));

TEST_F(PhysicsFixture, ACapsuleStretchedAtRunTimeReachesWhatItNowSpans) {
    // A capsule from its object forwards, to a box 10 ahead, as long as it is told.
    GameObject* building = Box("Building", Vector3(0, 0, 10), Vector3(2, 2, 2));
    building->AddComponent<ContactLog>();
    GameObject* hider = GameObject::Create("Hider");
    auto* capsule = hider->AddComponent<Engine::CapsuleCollider>();
    capsule->SetTrigger(true);
    capsule->SetDirection(2);
    // The capsule runs from 0 to d on z. At 4 it stops short of the box's near face at 9, at 12 it
    // reaches through it, and back at 4 it has left again.
    for (float d : {4.0f, 12.0f, 4.0f}) {
        capsule->SetCenter(Vector3(0, 0, d * 0.5f));
        capsule->SetHeight(d);
        Steps(1);
    }
    EXPECT_THAT(Heard(), ElementsAre("Building enter Hider", "Building exit Hider"));
}

TEST_F(PhysicsFixture, TogglingTheTriggerSwitchEndsTheOldKindOfContact) {
    GameObject* gate = Box("Gate", Vector3::zero(), Vector3(2, 2, 2), true);
    gate->AddComponent<ContactLog>();
    GameObject* car = Box("Car", Vector3(0, 3, 0), Vector3::one());
    // Without gravity the speed stays at 5, so 30 steps of 0.02 s cover 3 units, from y = 3 to 0.
    // The boxes first meet at y = 1.5, about half way.
    car->AddComponent<Engine::Rigidbody>()->SetUseGravity(false);
    car->GetComponent<Engine::Rigidbody>()->SetVelocity(Vector3(0, -5, 0));
    Steps(30);  // down to the gate's centre: a trigger lets it in
    ASSERT_THAT(Heard(), ElementsAre("Gate enter Car"));
    // Stopped, so that the car is still inside the gate when the switch flips.
    car->GetComponent<Engine::Rigidbody>()->SetVelocity(Vector3::zero());
    gate->GetComponent<Engine::BoxCollider>()->SetTrigger(false);
    Steps(1);
    // The trigger overlap has to end before the solid contact is reported, both within the one
    // step.
    EXPECT_THAT(Heard(), ElementsAre("Gate enter Car", "Gate exit Car", "Gate hit Car"));
}

TEST_F(PhysicsFixture, AResetDropsEveryColliderAndBody) {
    Box("Gate", Vector3::zero());
    Box("Car", Vector3::zero())->AddComponent<Engine::Rigidbody>();
    Steps(1);
    // This reference is used again after the reset, so the reset must empty the same instance and
    // not replace it.
    Engine::PhysicsWorld& world = Engine::PhysicsWorld::Instance();
    EXPECT_EQ(world.colliderCount(), 2u);
    // Moved off its default so that the last check proves the reset restores gravity.
    world.SetGravity(Vector3::zero());
    Engine::HeadlessHost::Reset();
    EXPECT_EQ(world.colliderCount(), 0u);
    EXPECT_EQ(world.bodyCount(), 0u);
    EXPECT_EQ(world.contactCount(), 0u);
    EXPECT_EQ(world.gravity(), Vector3(0, -9.81f, 0));
}

}  // namespace
