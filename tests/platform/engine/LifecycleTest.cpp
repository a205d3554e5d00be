/*
 * Pins down when the engine runs component callbacks and when objects really go away. Tests build
 * GameObjects, attach recorders that write "name:callback" lines to the shared Journal, advance
 * time through host.Step and compare the lines in order. Setup lines must be cleared from the
 * Journal before the part under test, since it keeps everything written since the last Clear.
 * Destroy is checked as deferred to the end of a frame and DestroyImmediate as acting inside the
 * call. Raw pointers dangle once their object is destroyed, so a Ref is taken beforehand wherever
 * a test asks afterwards whether something is gone.
 */
#include "EngineTestSupport.h"

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

#include <gmock/gmock.h>

using namespace Engine;
using EngineTest::FrameRecorder;
using EngineTest::Journal;
using EngineTest::Recorder;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

class LifecycleTest : public EngineTest::EngineFixture {};

// Journals each step, and its end when its frame goes.
Routine Steps(std::string name) {
    // The loop below never finishes, so this destructor can only run when the suspended coroutine
    // frame is destroyed. That makes the "routine ended" line proof that the engine dropped the
    // routine.
    struct Ending {
        std::string name;
        ~Ending() { Journal::Add(name + ":routine ended"); }
    } ending{name};
    for (;;) {
        Journal::Add(name + ":step");
        // Suspends until the engine resumes the routine, which gives one "step" line per frame.
        // The first step needs no frame, because it runs before the first suspension.
        co_await NextFrame{};
    }
}

TEST_F(LifecycleTest, CallbacksRunInFrameOrderAndDestructionIsDeferred) {
    GameObject* go = GameObject::Create("A");
    FrameRecorder* rec = go->AddComponent<FrameRecorder>();
    ASSERT_NE(rec, nullptr);
    // Creation callbacks run inside AddComponent.
    EXPECT_THAT(Journal::Lines(), ElementsAre("A:OnCreate", "A:OnEnable"));
    Journal::Clear();

    // 0.04 / 0.02 gives two OnFixedUpdate lines, and they come after OnFirstFrame but before the
    // single OnUpdate.
    host.Step(0.04);  // two fixed steps of 0.02
    EXPECT_THAT(Journal::Lines(), ElementsAre("A:OnFirstFrame", "A:OnFixedUpdate",
                                              "A:OnFixedUpdate", "A:OnUpdate", "A:OnLateUpdate"));
    Journal::Clear();

    // Destroy is called from inside the object's own OnUpdate. The callback finishes normally, but
    // OnLateUpdate of the same frame is already withheld.
    rec->onUpdate = [](FrameRecorder& r) { GameObject::Destroy(&r.gameObject()); };
    // Taken while go is still valid; after the step only the Ref can be asked, as go then dangles.
    Ref<GameObject> ref(go);
    host.Step(0.01);  // no fixed step yet
    // Destroyed at the end of the frame; from the call on it gets no more updates.
    EXPECT_THAT(Journal::Lines(), ElementsAre("A:OnUpdate", "A:OnDisable", "A:OnDestroy"));
    EXPECT_FALSE(ref);
    Journal::Clear();
    // Long enough for several fixed steps, so an empty journal shows that neither fixed nor
    // per-frame callbacks are still bound to the destroyed object.
    host.Step(0.1);
    EXPECT_THAT(Journal::Lines(), IsEmpty());
}

// Destruction makes two passes over the whole tree: OnDisable for everything from the parent down,
// then OnDestroy in the same order. While OnDisable runs, no object of the tree has had its
// OnDestroy yet.
TEST_F(LifecycleTest, DestroyRunsDisableThenDestroyParentFirst) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent);
    GameObject* grandchild = GameObject::Create("G", child);
    parent->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    grandchild->AddComponent<Recorder>();
    // A second recorder on C, so C appears once among the OnDisable lines and twice among the
    // OnDestroy lines.
    auto* disabled = child->AddComponent<Recorder>();
    disabled->SetEnabled(false);
    // Drops the creation lines and the OnDisable that SetEnabled(false) has just caused.
    Journal::Clear();

    GameObject::Destroy(parent);
    EXPECT_THAT(Journal::Lines(), IsEmpty()) << "deferred to the end of the frame";
    host.Step();
    // Going at the end of the frame, they get no first frame; the disabled one
    // gets no second OnDisable, but still its OnDestroy.
    EXPECT_THAT(Journal::Lines(),
                ElementsAre("P:OnDisable", "C:OnDisable", "G:OnDisable", "P:OnDestroy",
                            "C:OnDestroy", "C:OnDestroy", "G:OnDestroy"));
}

// Both recorders sit on one object and journal under the same name "A", so the lines alone can't
// tell which one went. The Refs and the component count do that.
TEST_F(LifecycleTest, DestroyImmediateRunsCallbacksAtOnce) {
    GameObject* go = GameObject::Create("A");
    Ref<Recorder> a = go->AddComponent<Recorder>();
    Ref<Recorder> b = go->AddComponent<Recorder>();
    Journal::Clear();

    // No host.Step follows, so the lines checked next must have been written inside this call.
    GameObject::DestroyImmediate(b);
    EXPECT_THAT(Journal::Lines(), ElementsAre("A:OnDisable", "A:OnDestroy"));
    EXPECT_FALSE(b);
    EXPECT_TRUE(a);
    EXPECT_EQ(go->componentCount(), 1u);

    // Destroying the object takes its remaining component along, which is why a turns empty
    // although it was never destroyed by itself.
    GameObject::DestroyImmediate(go);
    EXPECT_FALSE(a);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

// A component's creation waits for its object to be active in the hierarchy, not merely active
// itself. Once created, later switches of the parent only bring OnDisable and OnEnable.
TEST_F(LifecycleTest, ComponentsOnInactiveObjectsWaitUntilActivated) {
    GameObject* parent = GameObject::Create("P");
    // Must come before the child gets its component; on an active object AddComponent would run
    // OnCreate and OnEnable straight away.
    parent->SetActive(false);
    GameObject* child = GameObject::Create("C", parent);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    child->AddComponent<FrameRecorder>();
    host.Step();
    EXPECT_THAT(Journal::Lines(), IsEmpty())
        << "nothing runs on an inactive object, not even OnCreate";

    // Activating the parent runs the postponed callbacks of the child inside this call, before any
    // frame.
    parent->SetActive(true);
    EXPECT_THAT(Journal::Lines(), ElementsAre("C:OnCreate", "C:OnEnable"));
    Journal::Clear();
    host.Step(0.01);
    // How many fixed steps fall into this frame depends on time left over from earlier ones, so
    // those lines are filtered out and only the per-frame order is compared.
    EXPECT_THAT(Journal::Without("Fixed"),
                ElementsAre("C:OnFirstFrame", "C:OnUpdate", "C:OnLateUpdate"));
    Journal::Clear();

    // OnDisable runs inside SetActive, without waiting for a frame.
    parent->SetActive(false);
    EXPECT_THAT(Journal::Lines(), ElementsAre("C:OnDisable"));
    Journal::Clear();
    host.Step(0.01);
    EXPECT_THAT(Journal::Lines(), IsEmpty());
    // The journal isn't cleared after this, so the OnEnable it causes is expected ahead of the
    // frame's own lines.
    parent->SetActive(true);
    host.Step(0.01);
    // Created and started once only.
    EXPECT_THAT(Journal::Without("Fixed"),
                ElementsAre("C:OnEnable", "C:OnUpdate", "C:OnLateUpdate"));
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
    GameObject* go = GameObject::Create("A");
    auto* rec = go->AddComponent<FrameRecorder>();
    // OnCreate and OnEnable have already run in AddComponent. Disabling before the first step
    // holds back OnFirstFrame, which stays owed until the component is enabled again.
    rec->SetEnabled(false);
    Journal::Clear();
    host.Step(0.01);
    EXPECT_THAT(Journal::Lines(), IsEmpty()) << "no first frame and no updates while disabled";

    rec->SetEnabled(true);
    EXPECT_THAT(Journal::Lines(), ElementsAre("A:OnEnable"));
    Journal::Clear();
    host.Step(0.01);
    EXPECT_THAT(Journal::Without("Fixed"),
                ElementsAre("A:OnFirstFrame", "A:OnUpdate", "A:OnLateUpdate"));
}

// Objects vanish while the engine is walking the list of updates: one ahead of the current
// position, the current one itself, and one that is only marked. The walk must skip the dead ones
// and still reach B.
TEST_F(LifecycleTest, DestroyDuringUpdateIsSafe) {
    std::vector<Ref<FrameRecorder>> recs;
    for (const char* name : {"A", "B", "C", "D"})
        recs.emplace_back(GameObject::Create(name)->AddComponent<FrameRecorder>());
    // Uses up the OnFirstFrame callbacks, so that the next frame holds updates only.
    host.Step(0.01);
    Journal::Clear();

    // A destroys C now and itself now; B destroys D at the end of the frame,
    // and D gets no updates from then on.
    recs[0]->onUpdate = [&](FrameRecorder& self) {
        // C's turn comes after A's, so C is destroyed before its OnUpdate and journals only its
        // end.
        GameObject::DestroyImmediate(&recs[2]->gameObject());
        // This ends the component whose callback is still running; self must not be used after it.
        GameObject::DestroyImmediate(&self.gameObject());
    };
    // Get hands over the component, so it's D's recorder that is marked here, not the object that
    // carries it.
    recs[1]->onUpdate = [&](FrameRecorder&) { GameObject::Destroy(recs[3].Get()); };
    host.Step(0.01);
    EXPECT_THAT(
        Journal::Without("Fixed"),
        ElementsAre("A:OnUpdate", "C:OnDisable", "C:OnDestroy", "A:OnDisable", "A:OnDestroy",
                    "B:OnUpdate", "B:OnLateUpdate", "D:OnDisable", "D:OnDestroy"));
    EXPECT_FALSE(recs[0]);
    EXPECT_TRUE(recs[1]);
    EXPECT_FALSE(recs[2]);
    EXPECT_FALSE(recs[3]);
    Journal::Clear();
    // B's callback is still set and asks again to destroy what recs[3] refers to, which is now
    // empty. Nothing but B's own updates may come of it.
    host.Step(0.01);
    EXPECT_THAT(Journal::Without("Fixed"), ElementsAre("B:OnUpdate", "B:OnLateUpdate"));
}

// A component added in the middle of a frame is created and enabled at once, but joins neither the
// running update pass nor the late update after it.
TEST_F(LifecycleTest, ObjectsAddedDuringUpdateJoinNextFrame) {
    auto* spawner = GameObject::Create("S")->AddComponent<FrameRecorder>();
    host.Step(0.01);
    Journal::Clear();
    spawner->onUpdate = [](FrameRecorder& self) {
        // Clears itself first so that N is made once; otherwise the second step would spawn
        // another.
        self.onUpdate = nullptr;
        GameObject::Create("N")->AddComponent<FrameRecorder>();
    };
    host.Step(0.01);
    EXPECT_THAT(Journal::Without("Fixed"),
                ElementsAre("S:OnUpdate", "N:OnCreate", "N:OnEnable", "S:OnLateUpdate"));
    Journal::Clear();
    host.Step(0.01);
    // N's OnFirstFrame comes before any OnUpdate of the frame, even that of the older S.
    EXPECT_THAT(Journal::Without("Fixed"), ElementsAre("N:OnFirstFrame", "S:OnUpdate", "N:OnUpdate",
                                                       "S:OnLateUpdate", "N:OnLateUpdate"));
}

TEST_F(LifecycleTest, ComponentThatDestroysItselfInCreateIsNotReturned) {
    GameObject* go = GameObject::Create("A");
    Recorder* kept = go->AddComponent<Recorder>();
    EXPECT_NE(kept, nullptr);

    struct SelfDestroying : Component {
        // Runs inside AddComponent, so the component is already gone when AddComponent is about to
        // return it. The caller gets null instead of a dangling pointer.
        void OnCreate() override { GameObject::DestroyImmediate(this); }
    };
    EXPECT_EQ(go->AddComponent<SelfDestroying>(), nullptr);
    // Only kept is left; the component that destroyed itself no longer counts.
    EXPECT_EQ(go->componentCount(), 1u);

    GameObject::DestroyImmediate(go);
    EXPECT_EQ(go = GameObject::Create("B"), go);
    // A destroyed object takes no new components.
    Ref<GameObject> b(go);
    // The expectation sits in the callback, because only during OnDestroy is the object both
    // reachable and already being destroyed.
    go->AddComponent<Recorder>()->onDestroy = [](Recorder& r) {
        EXPECT_EQ(r.gameObject().AddComponent<Recorder>(), nullptr);
    };
    // Fires the onDestroy callback above and with it the check it holds.
    GameObject::DestroyImmediate(go);
    EXPECT_FALSE(b);
}

TEST_F(LifecycleTest, ThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    // Has to exist before the steps, since it's asked afterwards for what they logged.
    Platform::LogCapture log;
    struct Thrower : Component {
        void OnUpdate() override { throw std::runtime_error("boom"); }
    };
    // Created before A, so the exception is thrown ahead of A's update in the same frame.
    GameObject::Create("T")->AddComponent<Thrower>();
    GameObject::Create("A")->AddComponent<FrameRecorder>();
    host.Step(0.01);
    host.Step(0.01);
    // One update of A for each of the two steps: the throw stopped neither frame.
    EXPECT_EQ(Journal::Matching("A:OnUpdate").size(), 2u);
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_TRUE(log.Contains("OnUpdate"));
}

// Scaled frame time collects until it holds whole steps of 0.02, and the remainder carries over to
// the next frame. The expected counts are running totals, so each check builds on the ones before
// it.
TEST_F(LifecycleTest, FixedStepsFollowScaledTimeAndAreCapped) {
    struct Counter : Component {
        int fixed = 0;
        void OnFixedUpdate() override {
            ++fixed;
            // During a fixed step deltaTime must report the fixed step length, not the length of
            // the frame.
            EXPECT_FLOAT_EQ(Time::deltaTime(), Time::fixedDeltaTime());
        }
    };
    auto* c = GameObject::Create("F")->AddComponent<Counter>();
    host.Step(0.01);  // first frame: 0.01 accumulated
    EXPECT_EQ(c->fixed, 0);
    host.Step(0.05);  // 0.06: three steps
    EXPECT_EQ(c->fixed, 3);
    Time::SetTimeScale(0.5f);
    host.Step(0.08);  // 0.04 scaled: two steps
    EXPECT_EQ(c->fixed, 5);
    Time::SetTimeScale(0.0f);
    // At scale zero even a whole second adds nothing to the collected time.
    host.Step(1.0);
    EXPECT_EQ(c->fixed, 5);
    Time::SetTimeScale(1.0f);
    // The cap allows about 0.333 s, and 0.333 / 0.02 = 16.7, so 16 whole steps run instead of the
    // 500 that 10 s would hold.
    host.Step(10.0);  // a long frame runs at most a third of a second of steps
    EXPECT_EQ(c->fixed, 5 + 16);
}

TEST_F(LifecycleTest, ObjectDestroyedInItsCreationGetsNoFrameOnlyItsEnd) {
    // A second copy of a start-up object removes itself as soon as it is made.
    GameObject* go = GameObject::Create("Dup");
    // Keeps OnCreate from running in AddComponent, which leaves time to install onCreate before
    // activation triggers it.
    go->SetActive(false);
    auto* rec = go->AddComponent<FrameRecorder>();
    rec->onCreate = [](Recorder& r) {
        // Only marks the object, so its activation still completes and OnEnable follows.
        GameObject::Destroy(&r.gameObject());
        r.StartRoutine(Steps(r.name()));  // its first step runs at once, and that is all
    };
    go->SetActive(true);
    host.Step(0.04);  // two fixed steps were due
    // Its routines stop before its OnDisable.
    EXPECT_THAT(Journal::Lines(),
                ElementsAre("Dup:OnCreate", "Dup:step", "Dup:OnEnable", "Dup:routine ended",
                            "Dup:OnDisable", "Dup:OnDestroy"));
    EXPECT_EQ(GameObject::Find("Dup"), nullptr);
}

// One run of the reparenting test: the direction of the move, the lines M must journal in the
// following frame, and whether M can still be found after it.
struct MoveCase {
    const char* label;
    bool intoTheDestroyed;  // moved under the destroyed object (else out from under it)
    std::vector<std::string> frame;
    bool survives;
};

TEST_F(LifecycleTest, MovingOutFromUnderADestroyedObjectSparesIt) {
    const MoveCase cases[] = {
        {"moved out", false, {"M:OnUpdate", "M:step", "M:OnLateUpdate"}, true},
        {"moved in", true, {"M:routine ended", "M:OnDisable", "M:OnDestroy"}, false},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.label);
        // M survives the first case, so without a fresh start the second case's search by name
        // would still find it.
        HeadlessHost::Reset();
        GameObject* doomed = GameObject::Create("Doomed");
        GameObject* safe = GameObject::Create("Safe");
        GameObject* mover = GameObject::Create("M", c.intoTheDestroyed ? safe : doomed);
        mover->AddComponent<FrameRecorder>()->StartRoutine(Steps("M"));
        host.Step(0.01);
        Journal::Clear();

        // Marks Doomed but leaves it in place until the frame ends, so the move below still
        // decides whether M goes along.
        GameObject::Destroy(doomed);
        // Takes effect at once for the coming frame: moved in, M gets no OnUpdate at all; moved
        // out, it gets a full frame with its routine step between OnUpdate and OnLateUpdate.
        mover->SetParent(c.intoTheDestroyed ? doomed : safe);
        host.Step(0.01);
        EXPECT_THAT(Journal::Without("Fixed"), ElementsAreArray(c.frame));
        EXPECT_EQ(GameObject::Find("M") != nullptr, c.survives);
        EXPECT_EQ(GameObject::Find("Doomed"), nullptr);
    }
}

// Destruction re-entered from a callback: C1 is being destroyed, and its OnDisable destroys the
// parent that still holds it. Each object must get each callback once, although two destructions
// cover C1.
TEST_F(LifecycleTest, ParentDestroyedFromTheDisableOfAChildThatGoesFirst) {
    GameObject* parent = GameObject::Create("P");
    GameObject* first = GameObject::Create("C1", parent);
    GameObject* second = GameObject::Create("C2", parent);
    parent->AddComponent<Recorder>();
    first->AddComponent<Recorder>()->onDisable = [parent](Recorder&) {
        GameObject::DestroyImmediate(parent);
    };
    second->AddComponent<Recorder>();
    const Ref<GameObject> p(parent), c1(first), c2(second);
    Journal::Clear();

    // C1 is under way already, so the parent's destruction leaves it to finish on its own.
    GameObject::DestroyImmediate(first);
    EXPECT_THAT(Journal::Lines(), ElementsAre("C1:OnDisable", "P:OnDisable", "C2:OnDisable",
                                              "P:OnDestroy", "C2:OnDestroy", "C1:OnDestroy"));
    EXPECT_FALSE(p);
    EXPECT_FALSE(c1);
    EXPECT_FALSE(c2);
    // A further frame shows that nothing of the nested destruction was left queued.
    host.Step();
    EXPECT_EQ(GameObject::Find("P"), nullptr);
}

TEST_F(LifecycleTest, DestroyAfterADelayGoesAtTheEndOfTheFrameItIsDueIn) {
    GameObject* object = GameObject::Create("Late");
    object->AddComponent<FrameRecorder>();
    GameObject* component = GameObject::Create("Host");
    Ref<Recorder> part = component->AddComponent<Recorder>();
    GameObject* now = GameObject::Create("Now");
    GameObject::Destroy(object, 0.25f);  // the fixture steps 0.1 s
    GameObject::Destroy(part, 0.15f);
    GameObject::Destroy(now, 0.0f);
    Ref<GameObject> late(object);
    Ref<GameObject> atOnce(now);
    // Set after the Destroy calls and yet it stretches their delays, so a delay counts scaled time
    // as it passes: 0.25 s now takes five frames instead of three.
    Time::SetTimeScale(0.5f);  // scaled time: 0.05 s a frame
    host.Step();
    EXPECT_FALSE(atOnce) << "no delay: this frame";
    EXPECT_TRUE(late);
    host.RunFrames(2);  // 0.15 s
    EXPECT_FALSE(part) << "due in the third frame";
    // The delayed Destroy was given the component, so its object stays alive.
    EXPECT_TRUE(component->IsAlive());
    EXPECT_TRUE(late);
    EXPECT_EQ(Journal::Matching("Late:OnUpdate").size(), 3u) << "it runs as usual until then";
    host.Step();  // 0.2 s
    EXPECT_TRUE(late);
    host.Step();  // 0.25 s
    EXPECT_FALSE(late);
    EXPECT_EQ(Journal::Matching("Late:OnUpdate").size(), 5u) << "including its last frame";

    // Gone another way first: the delayed destroy finds nothing.
    GameObject* early = GameObject::Create("Early");
    GameObject::Destroy(early, 1.0f);
    GameObject::DestroyImmediate(early);
    // 30 frames of 0.05 s make 1.5 s, well past the delay of 1 s, so the pending entry comes due
    // after its object has gone.
    host.RunFrames(30);
}

}  // namespace
