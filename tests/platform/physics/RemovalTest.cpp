// Colliders and bodies leaving the world in any order: each removed collider's
// overlaps end at once, with one exit to each side still there, and leave
// every other overlap, body and collider as it was.

#include "PhysicsTestSupport.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using Engine::BoxCollider;
using Engine::GameObject;
using Engine::Rigidbody;
using Engine::Vector3;
using PhysicsTest::ContactLog;
using PhysicsTest::Heard;
using PhysicsTest::PhysicsFixture;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

// Three ways for a car to leave. The cars and gate that stay must hear the same exits whichever is
// used.
enum class How { DISABLE_COLLIDER, DEACTIVATE, DESTROY };

// Unit trigger cars on kinematic bodies, 0.8 apart in a row (each overlaps
// its neighbours only), all inside one trigger gate that joined first.
class Row {
public:
    // For 6 cars the centres run from 0 to 4.0 and their sides from -0.5 to 4.5. The gate is
    // centred at 2.0 and is 6.8 wide, so it spans -1.4 to 5.4 and holds them all. Neighbours share
    // 0.2, and cars two places apart have a gap of 0.6.
    explicit Row(int count) {
        TriggerBox("Gate", Vector3(0.4f * static_cast<float>(count - 1), 0, 0),
                   Vector3(0.8f * static_cast<float>(count) + 2.0f, 2, 2));
        for (int i = 0; i < count; ++i) {
            GameObject* car = TriggerBox(
                Name(i).c_str(), Vector3(0.8f * static_cast<float>(i), 0, 0), Vector3::one());
            car->AddComponent<Rigidbody>()->SetKinematic(true);
            m_cars.push_back(car);
            m_alive.push_back(true);
        }
    }

    // Used for the objects as well as for the expected lines, so the two cannot drift apart.
    static std::string Name(int i) { return "Car" + std::to_string(i); }

    // Takes the car out of the world and out of the model that the expected values come from. Call
    // it once for a car: after DESTROY the stored pointer must not be used again.
    void Remove(int i, How how) {
        GameObject* car = m_cars[static_cast<std::size_t>(i)];
        switch (how) {
            case How::DISABLE_COLLIDER:
                car->GetComponent<BoxCollider>()->SetEnabled(false);
                break;
            case How::DEACTIVATE:
                car->SetActive(false);
                break;
            case How::DESTROY:
                GameObject::Destroy(car);
                break;
        }
        m_alive[static_cast<std::size_t>(i)] = false;
    }

    // What those still there hear when car i leaves, in the pair order
    // (lower id first): the gate, the car before it, the car after it.
    std::vector<std::string> ExitsOf(int i) const {
        std::vector<std::string> out{"Gate exit " + Name(i)};
        // At either end of the row one of these indices is out of range, and Alive answers false
        // for it.
        for (int j : {i - 1, i + 1})
            if (Alive(j)) out.push_back(Name(j) + " exit " + Name(i));
        return out;
    }

    // The number of contacts the world should hold. Six cars in a row give 6 with the gate and 5
    // between neighbours, 11 in all.
    std::size_t Pairs() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < m_alive.size(); ++i) {
            if (!m_alive[i]) continue;
            ++n;  // with the gate
            // Counted from the lower car only, so a neighbouring pair is not counted twice.
            if (i + 1 < m_alive.size() && m_alive[i + 1]) ++n;
        }
        return n;
    }
    std::size_t Colliders() const {
        // The 1 is the gate, which Remove cannot take away.
        return 1 + static_cast<std::size_t>(std::count(m_alive.begin(), m_alive.end(), true));
    }
    bool Alive(int i) const {
        return i >= 0 && i < static_cast<int>(m_alive.size()) &&
               m_alive[static_cast<std::size_t>(i)];
    }
    // Only for cars not destroyed; there is no check here.
    GameObject& Car(int i) { return *m_cars[static_cast<std::size_t>(i)]; }

private:
    static GameObject* TriggerBox(const char* name, const Vector3& at, const Vector3& size) {
        auto* g = GameObject::Create(name);
        g->transform().SetPosition(at);
        auto* box = g->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(true);
        g->AddComponent<ContactLog>();
        return g;
    }

    // Entries stay after a removal, so that an index keeps meaning the same car.
    std::vector<GameObject*> m_cars;
    // Runs parallel to m_cars; false once Remove has been called for that index.
    std::vector<bool> m_alive;
};

// The lines of receivers still in the world (a leaving car's own exits aside).
std::vector<std::string> ByTheRest(const std::vector<std::string>& lines,
                                   const std::vector<int>& leaving) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        // The whole first word is compared, so when Car1 leaves, the lines of Car10 to Car19 are
        // kept.
        const std::string receiver = line.substr(0, line.find(' '));
        const bool left = std::any_of(leaving.begin(), leaving.end(),
                                      [&](int i) { return Row::Name(i) == receiver; });
        if (!left) out.push_back(line);
    }
    return out;
}

struct OrderCase {
    const char* name;
    int count;
    // Car indices, each at most once, since a second removal would reach a car already gone.
    std::vector<int> order;  // empty: every car, shuffled by `seed`
    How how;
    // Must be at least 1, or the loop over the order would not advance.
    std::size_t batch;  // how many leave between two steps
    unsigned seed = 0;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class RemovalOrderTest : public PhysicsFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RemovalOrderTest, EachLeaverEndsItsOwnOverlapsOnlyAndOnce) {
    const OrderCase& c = GetParam();
    Engine::PhysicsWorld& world = Engine::PhysicsWorld::Instance();
    Row row(c.count);
    Steps(1);
    // The model and the world have to agree before the removals start, or the later counts would
    // prove nothing.
    ASSERT_EQ(world.contactCount(), row.Pairs());
    std::vector<int> order = c.order;
    if (order.empty()) {
        order.resize(static_cast<std::size_t>(c.count));
        std::iota(order.begin(), order.end(), 0);
        // The seed repeats an order with the same standard library, but std::shuffle may give
        // another order with a different one. That does no harm, as the expected lines are worked
        // out from the row for whatever order comes up.
        std::shuffle(order.begin(), order.end(), std::mt19937(c.seed));
    }
    // With 40 cars and a batch of 13 the rounds start at 0, 13, 26 and 39. The last would end at
    // 52, so it is cut at 40 and removes a single car.
    for (std::size_t at = 0; at < order.size(); at += c.batch) {
        Heard().clear();
        std::vector<int> leaving(
            order.begin() + static_cast<std::ptrdiff_t>(at),
            order.begin() + static_cast<std::ptrdiff_t>(std::min(at + c.batch, order.size())));
        std::vector<std::string> expected;
        for (int i : leaving) {
            // Asked before the removal but after those of earlier leavers in the batch. If cars 1
            // and 2 go in that order, car 1's exits still include a line for Car2, while car 2's
            // no longer include one for Car1.
            std::vector<std::string> exits = row.ExitsOf(i);
            expected.insert(expected.end(), exits.begin(), exits.end());
            row.Remove(i, c.how);
        }
        Steps(1);
        SCOPED_TRACE("leaving from position " + std::to_string(at));
        // A single leaver must give its exits in exact pair order. For a batch the order is left
        // open, and the expected lines are filtered too, because they may name a receiver that
        // leaves in the same batch, such as Car2 above.
        if (leaving.size() == 1)
            EXPECT_THAT(ByTheRest(Heard(), leaving), ElementsAreArray(expected));
        else
            EXPECT_THAT(ByTheRest(Heard(), leaving),
                        UnorderedElementsAreArray(ByTheRest(expected, leaving)));
        EXPECT_EQ(world.contactCount(), row.Pairs());
        EXPECT_EQ(world.colliderCount(), row.Colliders());
        // What is left stays touching: another step begins and ends nothing.
        Heard().clear();
        Steps(1);
        EXPECT_THAT(Heard(), IsEmpty());
        EXPECT_EQ(world.contactCount(), row.Pairs());
    }
    // Only the gate is left, with nothing to touch.
    EXPECT_EQ(world.contactCount(), 0u);
    EXPECT_EQ(world.colliderCount(), 1u);
}

// Taking out 1, 3 and 5 first leaves 0, 2 and 4 without neighbours, so from then on only the gate
// hears an exit. The middle-out order leaves cars on both sides of the gap. The 40-car cases cover
// single removals, batches with a remainder, and everything at once.
INSTANTIATE_TEST_SUITE_P(
    Orders, RemovalOrderTest,
    ::testing::Values(
        OrderCase{"in the order they joined", 6, {0, 1, 2, 3, 4, 5}, How::DISABLE_COLLIDER, 1},
        OrderCase{"last joined first", 6, {5, 4, 3, 2, 1, 0}, How::DISABLE_COLLIDER, 1},
        OrderCase{"middle out, deactivated", 6, {2, 3, 1, 4, 0, 5}, How::DEACTIVATE, 1},
        OrderCase{"every other one, destroyed", 6, {1, 3, 5, 0, 2, 4}, How::DESTROY, 1},
        OrderCase{"shuffled, destroyed", 40, {}, How::DESTROY, 1, 7u},
        OrderCase{"shuffled, many in one frame", 40, {}, How::DESTROY, 13, 11u},
        OrderCase{"all in one frame", 40, {}, How::DISABLE_COLLIDER, 40, 3u}));

TEST_F(PhysicsFixture, WhatStaysStillFollowsItsMovesAfterManyLeft) {
    // Removals close up the world's lists now and then: the cars left must
    // still be placed at every step, and their bodies still found.
    Engine::PhysicsWorld& world = Engine::PhysicsWorld::Instance();
    Row row(30);
    Steps(1);
    // Cars 0, 3, 6 and so on to 27 stay: 10 of 30, none next to another, so each touches only the
    // gate.
    for (int i = 0; i < 30; ++i)
        if (i % 3 != 0) row.Remove(i, How::DESTROY);
    Steps(1);
    ASSERT_EQ(world.contactCount(), row.Pairs());
    // One for each car left; the gate has no body.
    EXPECT_EQ(world.bodyCount(), 10u);
    Heard().clear();
    // Car 27 is the last one left in the row, so many of those before it have gone. At y = 50 it
    // is far above the gate, which is only 2 high.
    row.Car(27).transform().SetPosition(Vector3(0, 50, 0));
    Steps(1);
    EXPECT_THAT(Heard(), ElementsAreArray({"Gate exit Car27", "Car27 exit Gate"}));
    // The collider must still point to its own car's body, not to one belonging to another car.
    EXPECT_EQ(row.Car(27).GetComponent<BoxCollider>()->attachedRigidbody(),
              row.Car(27).GetComponent<Rigidbody>());
}

// A collider two bodies up a hierarchy belongs to the nearest one in the
// world, whatever leaves, joins or moves.
struct BodyCase {
    const char* name;
    // May change bodies and parents, but must leave all three objects and both colliders alive,
    // since the test reads them afterwards.
    void (*change)(GameObject& top, GameObject& middle, GameObject& leaf);
    const char* leafBody;  // the object whose body the leaf's collider has, or ""
    const char* middleBody;
    // Both meet the box around them, and each other unless on one body.
    std::size_t contacts;
};

void PrintTo(const BodyCase& c, std::ostream* os) {
    *os << c.name;
}

class BodyRemovalTest : public PhysicsFixture, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyRemovalTest, CollidersFallToTheNearestBodyLeft) {
    const BodyCase& c = GetParam();
    GameObject* top = GameObject::Create("Top");
    top->AddComponent<Rigidbody>()->SetKinematic(true);
    GameObject* middle = GameObject::Create("Middle", top);
    middle->AddComponent<Rigidbody>()->SetKinematic(true);
    middle->AddComponent<BoxCollider>();
    GameObject* leaf = GameObject::Create("Leaf", middle);
    leaf->AddComponent<BoxCollider>()->SetTrigger(true);
    GameObject* other = Box("Other", Vector3(0, 0, 0), Vector3(3, 3, 3), true);
    other->AddComponent<ContactLog>();
    Steps(1);
    // The starting point: with bodies on both Top and Middle, the nearer one wins. Without this
    // check a case expecting "Middle" could pass for the wrong reason.
    ASSERT_EQ(leaf->GetComponent<BoxCollider>()->attachedRigidbody(),
              middle->GetComponent<Rigidbody>());
    c.change(*top, *middle, *leaf);
    Steps(1);
    const auto bodyOf = [](GameObject& g) -> std::string {
        Rigidbody* body = g.GetComponent<BoxCollider>()->attachedRigidbody();
        // No body gives an empty name. Returning std::string also makes the comparisons below go
        // by text and not by pointer.
        return body ? body->gameObject().name() : "";
    };
    EXPECT_EQ(bodyOf(*leaf), c.leafBody);
    EXPECT_EQ(bodyOf(*middle), c.middleBody);
    // Other meets Middle and Leaf, which makes 2. Middle and Leaf overlap as well, and add a third
    // contact only when they do not share a body.
    EXPECT_EQ(Engine::PhysicsWorld::Instance().contactCount(), c.contacts);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyRemovalTest,
    ::testing::Values(BodyCase{"nothing changes", [](GameObject&, GameObject&, GameObject&) {},
                               "Middle", "Middle", 2},
                      BodyCase{"the middle body disabled",
                               [](GameObject&, GameObject& m, GameObject&) {
                                   m.GetComponent<Rigidbody>()->SetEnabled(false);
                               },
                               "Top", "Top", 2},
                      BodyCase{"the middle body destroyed",
                               [](GameObject&, GameObject& m, GameObject&) {
                                   // Destroys the component alone; the object and its collider
                                   // stay and fall to Top.
                                   GameObject::Destroy(m.GetComponent<Rigidbody>());
                               },
                               "Top", "Top", 2},
                      BodyCase{"the top body disabled",
                               [](GameObject& t, GameObject&, GameObject&) {
                                   t.GetComponent<Rigidbody>()->SetEnabled(false);
                               },
                               "Middle", "Middle", 2},
                      BodyCase{"both bodies disabled, top first",
                               [](GameObject& t, GameObject& m, GameObject&) {
                                   t.GetComponent<Rigidbody>()->SetEnabled(false);
                                   // With no body left on either, the two colliders no longer
                                   // count as parts of one body, so they meet each other: 3
                                   // contacts.
                                   m.GetComponent<Rigidbody>()->SetEnabled(false);
                               },
                               "", "", 3},
                      BodyCase{"the middle body off and on again",
                               [](GameObject&, GameObject& m, GameObject&) {
                                   m.GetComponent<Rigidbody>()->SetEnabled(false);
                                   // Both switches happen before the next step, and the colliders
                                   // must come back to Middle and not stay with Top.
                                   m.GetComponent<Rigidbody>()->SetEnabled(true);
                               },
                               "Middle", "Middle", 2},
                      BodyCase{"the leaf moved up to the top",
                               [](GameObject& t, GameObject&, GameObject& l) {
                                   // The test gives these objects no offset, so a new parent
                                   // changes the body and not the place. Leaf on Top and Middle on
                                   // its own body are two bodies, hence 3.
                                   l.transform().SetParent(&t.transform());
                               },
                               "Top", "Middle", 3},
                      BodyCase{"the leaf moved out of the tree",
                               [](GameObject&, GameObject&, GameObject& l) {
                                   // With no parent and no body of its own, Leaf ends up without
                                   // one.
                                   l.transform().SetParent(nullptr);
                               },
                               "", "Middle", 3}));

}  // namespace
