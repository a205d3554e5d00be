/*
 * Checks how flock agents steer: the pull toward a leader, the push between neighbours, the speed
 * limit and the search for the closest agent. The fixture registers a leader with the shared
 * manager, and each test places agents around it. Some tests then call the force and velocity
 * functions directly, while others step a frame and read the velocity written to the agent's body.
 * Positions are compared on the ground plane, so several tests add height that must change
 * nothing.
 */
#include "../GameplayTestSupport.h"

#include "gameplay/flock/FlockAgent.h"
#include "gameplay/flock/FlockManager.h"
#include "gameplay/flock/VelocityBody.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using Engine::GameObject;
using Engine::Vector3;
using ZBGameplay::FlockAgent;
using ZBGameplay::FlockManager;
using ZBGameplay::VelocityBody;

namespace {

class FlockTest : public GameplayTest::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        manager = FlockManager::Instance();
        // The leader is a plain body without a FlockAgent, so it is not counted in the flock size
        // or found as a neighbour.
        GameObject* leaderObject = GameObject::Create("Leader");
        leader = leaderObject->AddComponent<VelocityBody>();
        manager->RegisterLeader(leader);
    }

    // The position is set before the components are added, and registration is explicit: the
    // manager's pushes and searches are tested on agents handed to it here.
    FlockAgent* Agent(const Vector3& at) {
        GameObject* object = GameObject::Create("Agent");
        object->transform().SetPosition(at);
        object->AddComponent<VelocityBody>();
        FlockAgent* agent = object->AddComponent<FlockAgent>();
        manager->RegisterFlockAgent(agent);
        return agent;
    }
    // Reads what the body was given, which can differ from the agent's lastKnownVelocity() once
    // the agent may not move.
    static Vector3 VelocityOf(const FlockAgent* agent) {
        return agent->GetComponent<VelocityBody>()->velocity();
    }

    FlockManager* manager = nullptr;
    VelocityBody* leader = nullptr;
};

struct AttractionCase {
    const char* name;
    float distance;
    float minRange;
    float maxRange;
    float strength;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in place
// of the struct's bytes.
void PrintTo(const AttractionCase& c, std::ostream* os) {
    *os << c.name;
}

class AttractionTest : public ::testing::TestWithParam<AttractionCase> {};

// The rows fit a straight ramp held to 0..1: distance 5 in the range 2 to 8 gives (5 - 2) / (8 -
// 2) = 0.5. With equal ranges the ramp has no width, so the result is a step: 0 at 1.9 and 1 from
// 2 on.
TEST_P(AttractionTest, PullGrowsFromTheMinimumToTheMaximumRange) {
    const AttractionCase& c = GetParam();
    EXPECT_FLOAT_EQ(FlockAgent::AttractionStrength(c.distance, c.minRange, c.maxRange), c.strength);
}

INSTANTIATE_TEST_SUITE_P(Distances, AttractionTest,
                         ::testing::Values(AttractionCase{"OneUnitNone", 1, 2, 8, 0},
                                           AttractionCase{"FiveUnitsHalf", 5, 2, 8, 0.5f},
                                           AttractionCase{"EightUnitsFull", 8, 2, 8, 1},
                                           AttractionCase{"FarStillFull", 30, 2, 8, 1},
                                           AttractionCase{"EqualRangesBelow", 1.9f, 2, 2, 0},
                                           AttractionCase{"EqualRangesAtTheRange", 2, 2, 2, 1},
                                           AttractionCase{"EqualRangesBeyond", 9, 2, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlockTest, TheLeaderPullsAtTheFlockWeighting) {
    leader->transform().SetPosition({5, 3, 0});  // height does not count
    FlockAgent* agent = Agent({0, 0, 0});
    agent->SetPersonalSpaceWeighting(1.0f);
    // The flat distance is 5, which gives half strength, so 0.5 * 46.8 = 23.4 along x. That is
    // above the limit of 10 seen after a frame, so FlockVelocity() returns the value before
    // limiting.
    EXPECT_TRUE((agent->FlockVelocity() - Vector3(0.5f * 46.8f, 0, 0)).magnitude() < 1e-3f);
}

struct RepulsionCase {
    const char* name;
    float apart;
    float push;
};

void PrintTo(const RepulsionCase& c, std::ostream* os) {
    *os << c.name;
}

class RepulsionTest : public FlockTest, public ::testing::WithParamInterface<RepulsionCase> {};

// The two non-zero rows fit 1.5 / distance: 3 gives 0.5 and 1.5 gives 1. At 15 the same rule would
// give 0.1, so the zero there shows a cut-off. The agent at the lower x is pushed toward -x and
// the other by the same amount toward +x.
TEST_P(RepulsionTest, CloseAgentsPushEachOtherApart) {
    const RepulsionCase& c = GetParam();
    FlockAgent* a = Agent({0, 0, 0});
    FlockAgent* b = Agent({c.apart, 4, 0});  // height does not count
    const Vector3 onA = manager->CumulativeRepulsiveForce(*a);
    const Vector3 onB = manager->CumulativeRepulsiveForce(*b);
    EXPECT_NEAR(onA.x, -c.push, 1e-5f);
    EXPECT_NEAR(onB.x, c.push, 1e-5f);
    EXPECT_EQ(onA.y, 0.0f);
    EXPECT_EQ(onA.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Distances, RepulsionTest,
                         ::testing::Values(RepulsionCase{"ThreeUnitsHalf", 3, 0.5f},
                                           RepulsionCase{"OneAndAHalfUnitsOne", 1.5f, 1.0f},
                                           RepulsionCase{"TwentyUnitsNone", 20, 0},
                                           RepulsionCase{"FifteenUnitsNone", 15, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two agents on one flat spot have no direction between them, and normalising that zero offset
// could spread NaN into the velocities.
TEST_F(FlockTest, AgentsAtOnePlaceGetFiniteVelocities) {
    leader->transform().SetPosition({10, 0, 0});
    FlockAgent* a = Agent({1, 0, 1});
    FlockAgent* b = Agent({1, 5, 1});  // the same flat place
    Agent({2, 0, 1});
    frames.Step();
    for (const FlockAgent* agent : {a, b}) {
        const Vector3 v = VelocityOf(agent);
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_LE(v.magnitude(), manager->MaxVelocity() + 1e-4f);
    }
    // The third one still pushes: the pair alone is passed over.
    EXPECT_LT(manager->CumulativeRepulsiveForce(*a).x, 0.0f);
}

TEST_F(FlockTest, VelocitiesAreLimitedToTheMaximum) {
    // Half of the leader's velocity is taken over, so 100 would give 50 without the limit.
    leader->SetVelocity({100, 0, 0});
    FlockAgent* agent = Agent({0, 0, 0});
    frames.Step();
    EXPECT_NEAR(VelocityOf(agent).magnitude(), 10.0f, 1e-4f);
    EXPECT_NEAR(VelocityOf(agent).x, 10.0f, 1e-4f);
}

TEST_F(FlockTest, AnAgentThatCannotMoveStandsStillAndKeepsItsLastVelocity) {
    leader->SetVelocity({2, 0, 0});
    leader->transform().SetPosition({1, 0, 0});
    FlockAgent* agent = Agent({0, 0, 0});
    frames.Step();
    const Vector3 last = agent->lastKnownVelocity();
    // Half of the leader's 2 gives 1. The leader is only 1 unit away, too close to add any pull.
    EXPECT_NEAR(last.x, 1.0f, 1e-5f);
    agent->SetCanMove(false);
    frames.Step();
    EXPECT_EQ(VelocityOf(agent), Vector3::zero());
    EXPECT_EQ(agent->lastKnownVelocity(), last);
}

TEST_F(FlockTest, NotMovingTowardTheLeaderKeepsFivePercentOfThePush) {
    leader->SetVelocity({0, 0, 4});
    leader->transform().SetPosition({50, 0, 0});
    FlockAgent* a = Agent({0, 0, 0});
    Agent({3, 0, 0});
    a->SetPersonalSpaceWeighting(1.0f);
    a->SetFollowMode(FlockAgent::DONT_MOVE_TOWARDS_LEADER);
    const Vector3 v = a->FlockVelocity();
    // The leader at x = 50 would pull hard toward +x, but this mode drops the pull and keeps half
    // of its velocity: 4 * 0.5 = 2. The neighbour's push of 0.5 becomes -0.5 * 2 * 0.05 = -0.05.
    EXPECT_NEAR(v.z, 4 * 0.5f, 1e-5f);
    EXPECT_NEAR(v.x, -0.5f * 2.0f * 0.05f, 1e-5f);
}

TEST_F(FlockTest, ClosestAgentsAreFoundOnTheGround) {
    FlockAgent* a = Agent({0, 0, 0});
    FlockAgent* near = Agent({2, 50, 0});
    FlockAgent* far = Agent({3, 0, 0});
    // Counting height, the first neighbour would be about 50 away and lose to the one at 3; on the
    // ground it wins with 2.
    EXPECT_EQ(manager->GetClosestAgent(*a), near);
    EXPECT_EQ(manager->SizeOfFlock(), 3);
    EXPECT_EQ(a->id(), static_cast<std::int32_t>(a->gameObject().instanceId()));
    const auto notNear = [near](FlockAgent& agent) { return &agent != near; };
    EXPECT_EQ(manager->GetClosestAgentThatCanDoSomething(*a, notNear, 10.0f), far);
    // The radius is compared with squared distances: 3 units are 9.
    EXPECT_EQ(manager->GetClosestAgentThatCanDoSomething(*a, notNear, 9.0f), nullptr);
    manager->ClearAgentList();
    EXPECT_EQ(manager->GetClosestAgent(*a), nullptr);
}

TEST_F(FlockTest, PersonalSpaceIsDrawnOnTheFirstFrameWithinItsRange) {
    // A spacing of 100 is far beyond the reach of the push, so these agents do not disturb each
    // other.
    for (int i = 0; i < 20; ++i)
        Agent({static_cast<float>(i) * 100.0f, 0, 0});
    leader->SetVelocity({0, 0, 0});
    frames.Step();
    // Only the weighting scales the push; measure it through two agents 3 apart.
    FlockAgent* a = Agent({0, 0, 1000});
    Agent({3, 0, 1000});
    // Without a leader neither its pull nor its velocity takes part, which leaves the push alone
    // in the measured x.
    manager->RegisterLeader(nullptr);
    frames.Step();
    // The push at 3 units is 0.5 and is doubled, so v.x = -1 * weighting and the division gives
    // the weighting back.
    const float weighting = -VelocityOf(a).x / (0.5f * 2.0f);
    EXPECT_GE(weighting, 0.8f - 1e-4f);
    EXPECT_LE(weighting, 1.25f + 1e-4f);
}

}  // namespace
