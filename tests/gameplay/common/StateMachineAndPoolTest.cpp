/*
 * Tests a callback-driven state machine and a pool of copied components. For the machine, a driver
 * component runs its update once a frame while registered callbacks write to one journal, which is
 * compared with a script along with the state numbers and the state time. For the pool, a template
 * is copied under a holder; tests take copies out, return them, clear the pool or destroy a
 * waiting copy, then look at what is left. Frame steps matter: a requested state is entered in the
 * next update, and ordinary destruction completes at the end of a frame.
 */
#include "../GameplayTestSupport.h"

#include "gameplay/common/Pool.h"
#include "gameplay/common/SmallComponents.h"
#include "gameplay/common/StateMachine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using Engine::GameObject;
using ZBGameplay::StateMachine;

namespace {

// Runs the given step in every frame's update, as a state machine's owner does.
class Driver final : public Engine::Component {
public:
    std::function<void()> step;
    void OnUpdate() override {
        // Calling an empty std::function throws, so a driver without a step simply does nothing.
        if (step) step();
    }
};

// COUNT is the number of states and is what the fixture's machine is built with; the values before
// it match the numbers 0 to 2 registered in SetUp.
enum class Phase : int { IDLE = 0, RUN = 1, JUMP = 2, COUNT = 3 };

// What a machine did, in order, in one journal.
class StateMachineTest : public GameplayTest::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        for (int s = 0; s < 3; ++s) {
            const std::string n = std::to_string(s);
            // The callbacks copy the state's name, because they run long after this loop variable
            // is gone.
            machine.RegisterState(
                s, [this, n] { journal.push_back("enter " + n); },
                [this, n] { journal.push_back("update " + n); },
                [this, n] { journal.push_back("exit " + n); });
        }
        driver = GameObject::Create("Owner")->AddComponent<Driver>();
        driver->step = [this] { machine.Update(); };
    }

    // One frame; what the machine wrote in it.
    std::vector<std::string> Frame() {
        // Cleared just before the step, so the result holds the lines of this one frame and
        // nothing from earlier ones.
        journal.clear();
        frames.Step();
        return journal;
    }

    StateMachine machine{Phase::COUNT};
    std::vector<std::string> journal;
    Driver* driver = nullptr;
};

using Lines = std::vector<std::string>;

// One frame of a script: the states asked for before it (in order), then
// what the machine did in it and where it stands after it.
struct ScriptFrame {
    std::vector<int> requests;
    Lines journal;
    // -1 stands for no state, both here and in lastState, until a first change has happened.
    int state;
    int lastState;
    // Seconds since the last change: 0 in the frame of the change, then 0.25 more per frame.
    // Asking again for the current state does not set it back.
    float stateTime;
};

struct ScriptCase {
    const char* name;
    std::vector<ScriptFrame> frames;
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

class StateMachineScriptTest : public StateMachineTest,
                               public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(StateMachineScriptTest, RunsItsCallbacksFrameByFrame) {
    const ScriptCase& c = GetParam();
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        const ScriptFrame& f = c.frames[i];
        // A request alone runs no callback; the next update acts on it. When 1 and 2 are asked for
        // before the same frame, just 2 is entered, and the last state stays -1 because 1 was
        // never current.
        for (const int state : f.requests)
            machine.SetState(state);
        EXPECT_EQ(Frame(), f.journal) << "frame " << i;
        EXPECT_EQ(machine.GetState(), f.state) << "frame " << i;
        EXPECT_EQ(machine.GetLastState(), f.lastState) << "frame " << i;
        EXPECT_FLOAT_EQ(machine.GetStateTime(), f.stateTime) << "frame " << i;
    }
}

// Frames are 0.25 s.
INSTANTIATE_TEST_SUITE_P(
    Scripts, StateMachineScriptTest,
    ::testing::Values(
        ScriptCase{"BeforeAnyRequestOnlyTimePasses",
                   {{{}, {}, -1, -1, 0.25f}, {{}, {}, -1, -1, 0.5f}}},
        ScriptCase{"EnterAndFirstUpdateComeInTheFrameOfTheChange",
                   {{{1}, {"enter 1", "update 1"}, 1, -1, 0.0f},
                    {{}, {"update 1"}, 1, -1, 0.25f},
                    {{2}, {"exit 1", "enter 2", "update 2"}, 2, 1, 0.0f}}},
        ScriptCase{"OnlyTheLastOfTwoRequestsTakesEffect",
                   {{{1, 2}, {"enter 2", "update 2"}, 2, -1, 0.0f}}},
        ScriptCase{"AskingForTheCurrentStateChangesNothing",
                   {{{0}, {"enter 0", "update 0"}, 0, -1, 0.0f},
                    {{}, {"update 0"}, 0, -1, 0.25f},
                    {{0}, {"update 0"}, 0, -1, 0.5f}}},
        ScriptCase{"GoingBackToTheLastState",
                   {{{0}, {"enter 0", "update 0"}, 0, -1, 0.0f},
                    {{1}, {"exit 0", "enter 1", "update 1"}, 1, 0, 0.0f},
                    {{0}, {"exit 1", "enter 0", "update 0"}, 0, 1, 0.0f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateMachineTest, TakesEnumerationValues) {
    machine.SetState(Phase::JUMP);
    frames.Step();
    EXPECT_TRUE(machine.IsState(Phase::JUMP));
    EXPECT_FALSE(machine.IsState(Phase::RUN));
}

TEST_F(StateMachineTest, StatesWithoutCallbacksAndOutsideTheRangeAreHarmless) {
    // Made for two states, 0 and 1, so both 5 and 7 lie outside its range.
    StateMachine bare(2, true);
    bare.RegisterState(
        5, [] {}, [] {}, [] {});  // refused
    // Replaces the step that drives the fixture's machine. It refers to a local object, so it is
    // valid only while this test body runs.
    driver->step = [&bare] { bare.Update(); };
    bare.SetState(1);
    frames.Step();
    EXPECT_EQ(bare.GetState(), 1);
    bare.SetState(7);  // no such state: nothing to call, the number is kept
    frames.Step();
    EXPECT_EQ(bare.GetState(), 7);
    EXPECT_EQ(bare.GetLastState(), 1);
}

// ---- pools

class PoolTest : public GameplayTest::GameplayFixture {
protected:
    using Item = ZBGameplay::MatchBoxCollider;

    void SetUp() override {
        GameplayFixture::SetUp();
        holder = GameObject::Create("Holder");
        // The holder stands away from the origin so that local and world placement differ: a copy
        // at local (1, 2, 3) is at world (101, 2, 3).
        holder->transform().SetPosition({100, 0, 0});
        prefab = GameObject::Create("Crate")->AddComponent<Item>();
        prefab->transform().SetPosition({1, 2, 3});
        elsewhere = GameObject::Create("Elsewhere");
    }

    // Objects named like the template under `parent`.
    static int Copies(GameObject* parent) {
        // Looks at direct children by exact name, so it relies on copies bearing the template's
        // name without a suffix.
        int n = 0;
        for (int i = 0; i < parent->transform().childCount(); ++i)
            n += parent->transform().GetChild(i)->gameObject().name() == "Crate" ? 1 : 0;
        return n;
    }

    GameObject* holder = nullptr;
    GameObject* elsewhere = nullptr;
    Item* prefab = nullptr;
};

struct PoolCase {
    const char* name;
    bool dynamicSize;
    int initialSize;
    int asks;
    int handedOut;  // non-null answers
    int made;       // copies in all
};

void PrintTo(const PoolCase& c, std::ostream* os) {
    *os << c.name;
}

class PoolSizeTest : public PoolTest, public ::testing::WithParamInterface<PoolCase> {};

TEST_P(PoolSizeTest, HandsOutWhatItHoldsAndMakesMoreOnlyWhenDynamic) {
    const PoolCase& c = GetParam();
    ZBGameplay::Pool<Item> pool(c.dynamicSize, prefab, c.initialSize, holder);
    // A negative initial size counts as zero.
    EXPECT_EQ(Copies(holder), std::max(c.initialSize, 0));
    int handedOut = 0;
    for (int i = 0; i < c.asks; ++i) {
        Item* item = pool.GetElement(elsewhere, false);
        // An empty answer is allowed here; how many there may be is checked by the count after the
        // loop.
        if (!item) continue;
        ++handedOut;
        EXPECT_EQ(item->gameObject().name(), "Crate");
        EXPECT_TRUE(item->gameObject().activeSelf());
        EXPECT_EQ(item->gameObject().parent(), elsewhere);
    }
    EXPECT_EQ(handedOut, c.handedOut);
    // Copies move from the holder to the new parent when handed out, so both places are added up
    // to find how many were made.
    EXPECT_EQ(Copies(elsewhere) + Copies(holder), c.made);
}

// A fixed pool of 3 asked 4 times gives 3 copies and then null; a dynamic one makes a fourth, so 4
// are handed out and 4 exist.
INSTANTIATE_TEST_SUITE_P(Pools, PoolSizeTest,
                         ::testing::Values(PoolCase{"Fixed3ThenNone", false, 3, 4, 3, 3},
                                           PoolCase{"Dynamic3MakesAFourth", true, 3, 4, 4, 4},
                                           PoolCase{"FixedEmpty", false, 0, 2, 0, 0},
                                           PoolCase{"NegativeSizeMakesNone", false, -2, 1, 0, 0},
                                           PoolCase{"DynamicFromEmpty", true, 0, 2, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PoolTest, IdleCopiesWaitInactiveUnderTheDefaultParent) {
    ZBGameplay::Pool<Item> pool(false, prefab, 2, holder);
    for (int i = 0; i < holder->transform().childCount(); ++i) {
        const GameObject& copy = holder->transform().GetChild(i)->gameObject();
        EXPECT_FALSE(copy.activeSelf());
        // Placed under the holder by its local placement, not its world one.
        EXPECT_EQ(copy.transform().localPosition(), Engine::Vector3(1, 2, 3));
    }
    // The default form hands out under the default parent.
    Item* item = pool.GetElement();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->gameObject().parent(), holder);
    EXPECT_TRUE(item->gameObject().activeSelf());
}

TEST_F(PoolTest, ReturnedCopiesQueueBehindOlderOnes) {
    ZBGameplay::Pool<Item> pool(false, prefab, 3, holder);
    Item* a = pool.GetElement(elsewhere, true);
    Item* b = pool.GetElement(elsewhere, true);
    // The returned copy joins the end of the queue, behind the third one that has not been out
    // yet. The next request therefore gets the third copy, the one after it gets the returned
    // copy, and then the fixed pool is empty.
    pool.ReturnElement(a);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_EQ(a->gameObject().parent(), holder);
    Item* c = pool.GetElement(elsewhere, true);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(pool.GetElement(elsewhere, true), a);  // now the oldest
    EXPECT_EQ(pool.GetElement(elsewhere, true), nullptr);
}

TEST_F(PoolTest, ClearLeavesNoPooledObjectInTheScene) {
    ZBGameplay::Pool<Item> pool(false, prefab, 3, holder);
    // Taken out before Clear and not returned, to show that Clear destroys the waiting copies and
    // leaves this one to its user.
    Item* out = pool.GetElement(elsewhere, false);
    pool.Clear();
    frames.Step();  // destruction happens at the end of the frame
    EXPECT_EQ(Copies(holder), 0);
    EXPECT_EQ(holder->transform().childCount(), 0);  // no empty objects left behind
    // The search includes inactive objects. Of three copies two were waiting and are gone, so one
    // copy and the template remain.
    EXPECT_EQ(GameObject::FindObjectsOfType<Item>(true).size(), 2u);  // the template and `out`
    ASSERT_TRUE(Engine::Ref<Item>(out));
    EXPECT_EQ(pool.GetElement(elsewhere, false), nullptr);
}

TEST_F(PoolTest, ACopyDestroyedWhileWaitingIsPassedOver) {
    ZBGameplay::Pool<Item> pool(false, prefab, 2, holder);
    // Destroyed at once and behind the pool's back, so the pool still has an entry for it. The
    // first request must skip that entry and give the remaining copy; the second finds nothing.
    GameObject::DestroyImmediate(&holder->transform().GetChild(0)->gameObject());
    Item* item = pool.GetElement(elsewhere, false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(pool.GetElement(elsewhere, false), nullptr);
}

}  // namespace
