/*
 * Checks in which frame a waiting routine goes on and what ends it early. A coroutine handed to
 * StartRoutine runs at once up to its first wait; host.Step then moves time on and resumes it when
 * the wait is over, after OnUpdate and before OnLateUpdate, or after OnLateUpdate for an
 * end-of-frame wait. The tests watch through the shared Journal, through pointers to their own
 * locals and through the handle's IsRunning. Frame numbers count steps: the first Step is frame 1,
 * so a routine started after it can go on in frame 2 at the earliest.
 */
#include "EngineTestSupport.h"

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Vector3.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace Engine;
using EngineTest::FrameRecorder;
using EngineTest::Journal;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Journals its destruction, so a test sees a stopped routine's locals go.
struct Guard {
    std::string name;
    explicit Guard(std::string n) : name(std::move(n)) {}
    ~Guard() { Journal::Add(name + " destroyed"); }
};

// A plain component that routines run on.
class Host : public Component {};

class RoutineTest : public EngineTest::EngineFixture {
protected:
    // The object owns the component, so the reference holds until the object or the component is
    // destroyed.
    Host& MakeHost(const char* name = "H") {
        return *GameObject::Create(name)->AddComponent<Host>();
    }
};

// --- every wait kind under a chosen step and time scale ---------------------

enum class WaitKind { NextFrame, Seconds, Realtime, EndOfFrame };

struct WaitCase {
    const char* label;
    WaitKind kind;
    double seconds;
    double dt;
    float timeScale;
    int resumeFrame;  // frame in which it goes on; -1: not within 60 frames
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.label;
}

// Writes through resumedIn after the wait and not before, so a caller that sets it to -1 can tell
// a routine still waiting from one that went on. The variable must outlive the routine.
Routine WaitThenNote(WaitKind kind, double seconds, std::int64_t* resumedIn) {
    switch (kind) {
        case WaitKind::NextFrame:
            co_await NextFrame{};
            break;
        case WaitKind::Seconds:
            co_await WaitForSeconds{seconds};
            break;
        case WaitKind::Realtime:
            co_await WaitForSecondsRealtime{seconds};
            break;
        case WaitKind::EndOfFrame:
            co_await WaitForEndOfFrame{};
            break;
    }
    *resumedIn = Time::frameCount();
}

class RoutineWaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaitTest, ResumesInTheExpectedFrame) {
    const WaitCase& c = GetParam();
    Host& h = MakeHost();
    Time::SetTimeScale(c.timeScale);
    host.Step(c.dt);  // started between frame 1 and frame 2
    std::int64_t resumedIn = -1;
    RoutineHandle handle = h.StartRoutine(WaitThenNote(c.kind, c.seconds, &resumedIn));
    EXPECT_EQ(resumedIn, -1) << "a wait never ends inside StartRoutine";
    // Stops at the first result, or after 60 steps for the cases that are never to go on.
    for (int i = 0; i < 60 && resumedIn < 0; ++i)
        host.Step(c.dt);
    EXPECT_EQ(resumedIn, c.resumeFrame);
    EXPECT_EQ(handle.IsRunning(), c.resumeFrame < 0);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineWaitTest,
    ::testing::Values(
        WaitCase{"next frame", WaitKind::NextFrame, 0, 0.1, 1.0f, 2},
        WaitCase{"next frame at scale 0", WaitKind::NextFrame, 0, 0.1, 0.0f, 2},
        WaitCase{"end of frame, started between frames", WaitKind::EndOfFrame, 0, 0.1, 1.0f, 2},
        WaitCase{"0.5 s at 0.1 s steps", WaitKind::Seconds, 0.5, 0.1, 1.0f, 6},
        WaitCase{"0.25 s at 0.1 s steps", WaitKind::Seconds, 0.25, 0.1, 1.0f, 4},
        WaitCase{"0 s waits one frame", WaitKind::Seconds, 0.0, 0.1, 1.0f, 2},
        WaitCase{"negative seconds wait one frame", WaitKind::Seconds, -3.0, 0.1, 1.0f, 2},
        WaitCase{"0.5 s at half speed", WaitKind::Seconds, 0.5, 0.1, 0.5f, 11},
        WaitCase{"scaled seconds freeze at scale 0", WaitKind::Seconds, 0.5, 0.1, 0.0f, -1},
        WaitCase{"real seconds at scale 0", WaitKind::Realtime, 0.5, 0.1, 0.0f, 6},
        WaitCase{"real seconds ignore the scale", WaitKind::Realtime, 0.5, 0.1, 4.0f, 6},
        WaitCase{"scaled seconds at 4x", WaitKind::Seconds, 0.5, 0.1, 4.0f, 3},
        WaitCase{"0.3 real seconds at 60 fps", WaitKind::Realtime, 0.3, 1.0 / 60, 1.0f, 19}));

TEST_F(RoutineTest, ScaledWaitResumesWhenTheScaleComesBack) {
    Host& h = MakeHost();
    std::int64_t resumedIn = -1;
    host.Step(0.1);
    h.StartRoutine(WaitThenNote(WaitKind::Seconds, 0.3, &resumedIn));
    // Set after the wait began: the ten frames at scale 0, frames 2 to 11, add nothing to it, and
    // the three at scale 1 add the full 0.3 s.
    Time::SetTimeScale(0.0f);
    host.RunFrames(10, 0.1);
    EXPECT_EQ(resumedIn, -1);
    Time::SetTimeScale(1.0f);
    host.RunFrames(3, 0.1);  // frames 12, 13, 14
    EXPECT_EQ(resumedIn, 14);
}

TEST_F(RoutineTest, EndOfFrameWaitResumesAfterLateUpdateOfTheSameFrame) {
    auto* rec = GameObject::Create("R")->AddComponent<FrameRecorder>();
    host.Step(0.01);
    Journal::Clear();
    struct Steps {
        static Routine Run() {
            Journal::Add("routine: first step");
            co_await WaitForEndOfFrame{};
            Journal::Add("routine: end of frame");
            co_await NextFrame{};
            Journal::Add("routine: next frame");
        }
    };
    // The hook clears itself before starting the routine, so the update of the next frame does not
    // start a second one.
    rec->onUpdate = [](FrameRecorder& r) {
        r.onUpdate = nullptr;
        r.StartRoutine(Steps::Run());
    };
    host.Step(0.01);
    host.Step(0.01);
    EXPECT_THAT(
        Journal::Without("Fixed"),
        ElementsAre("R:OnUpdate", "routine: first step", "R:OnLateUpdate", "routine: end of frame",
                    "R:OnUpdate", "routine: next frame", "R:OnLateUpdate"));
}

TEST_F(RoutineTest, StepsAtMostOncePerFrame) {
    // Started during an update, a next-frame wait does not end in that frame's routine pass.
    auto* rec = GameObject::Create("R")->AddComponent<FrameRecorder>();
    host.Step(0.01);
    std::vector<std::int64_t> steps;
    struct Loop {
        static Routine Run(std::vector<std::int64_t>* steps) {
            for (;;) {
                steps->push_back(Time::frameCount());
                co_await NextFrame{};
            }
        }
    };
    rec->onUpdate = [&steps](FrameRecorder& r) {
        r.onUpdate = nullptr;
        r.StartRoutine(Loop::Run(&steps));
    };
    // The first of these frames starts the routine during its update. If the wait ended in the
    // routine pass that follows, frame 2 would be listed twice.
    host.RunFrames(3, 0.01);
    EXPECT_THAT(steps, ElementsAre(2, 3, 4));
}

TEST_F(RoutineTest, ConditionsAreCheckedOncePerFrameFromTheNext) {
    Host& h = MakeHost();
    host.Step();
    int counter = 0;
    std::vector<std::string> seen;
    struct Conditions {
        static Routine Run(int* counter, std::vector<std::string>* seen) {
            // The predicate captures the pointer by value, and the pointer refers to a local of
            // the test that outlives the routine.
            co_await WaitUntil{[counter] { return *counter >= 2; }};
            seen->push_back("until at " + std::to_string(*counter));
            co_await WaitWhile{[counter] { return *counter < 4; }};
            seen->push_back("while at " + std::to_string(*counter));
        }
    };
    counter = 5;  // holds already: still waits for the next frame's check
    RoutineHandle r = h.StartRoutine(Conditions::Run(&counter, &seen));
    EXPECT_THAT(seen, IsEmpty());
    // Had the predicate been called inside StartRoutine, the 5 would have ended the wait. Set back
    // to 0, the counter now has to climb to 2 again.
    counter = 0;
    for (int i = 0; i < 6; ++i) {
        host.Step();
        ++counter;
    }
    // Checked with counter 0, 1, 2 (until holds), then 3, 4 (while ends).
    EXPECT_THAT(seen, ElementsAre("until at 2", "while at 4"));
    EXPECT_FALSE(r.IsRunning());
}

TEST_F(RoutineTest, NestedRoutineRunsInlineAndItsCallerGoesOnWhenItEnds) {
    Host& h = MakeHost();
    struct Nested {
        static Routine Inner(int depth) {
            Journal::Add("inner " + std::to_string(depth) + " start");
            // Awaiting a routine directly runs it as part of the caller: its first step happens
            // here, within the same StartRoutine call, so both inner starts are journaled before
            // any frame passes.
            if (depth < 2) co_await Inner(depth + 1);
            // Reached by the middle routine as soon as the innermost ends in frame 2. It then
            // begins a wait of its own, which is why it ends in frame 3 and not in frame 2.
            co_await NextFrame{};
            Journal::Add("inner " + std::to_string(depth) + " end");
        }
        static Routine Instant() {
            Journal::Add("instant");
            co_return;
        }
        static Routine Outer() {
            Journal::Add("outer start");
            co_await Instant();  // ends at once: no frame lost
            co_await Inner(1);
            Journal::Add("outer after frame " + std::to_string(Time::frameCount()));
        }
    };
    host.Step();
    RoutineHandle r = h.StartRoutine(Nested::Outer());
    EXPECT_THAT(Journal::Lines(),
                ElementsAre("outer start", "instant", "inner 1 start", "inner 2 start"));
    Journal::Clear();
    host.Step();
    EXPECT_THAT(Journal::Lines(), ElementsAre("inner 2 end"));
    Journal::Clear();
    host.Step();
    // The innermost ends in frame 2, the middle one in frame 3 with its caller right after.
    EXPECT_THAT(Journal::Lines(), ElementsAre("inner 1 end", "outer after frame 3"));
    EXPECT_FALSE(r.IsRunning());
}

// The toolkit's tweens: a hand-over routine that runs a duration loop nested.
Routine MoveToInternal(Transform& t, Vector3 from, Vector3 to, float duration,
                       std::vector<float>* xs, bool* done) {
    // Lives in the coroutine's frame, so it keeps its value from one wait to the next.
    float elapsed = 0.0f;
    for (;;) {
        // The test comes before the time is added, so the loop makes one step past the duration.
        // With a duration of 1 and steps of 0.25, elapsed 1.0 still passes and becomes 1.25; Lerp
        // holds that at the end point, so 1.0 is recorded twice before the other branch finishes.
        if (elapsed <= duration) {
            elapsed += Time::deltaTime();
            const Vector3 p = Vector3::Lerp(from, to, elapsed / duration);
            t.SetPosition(p);
            xs->push_back(p.x);
            co_await NextFrame{};
        } else {
            t.SetPosition(to);
            *done = true;
            co_return;
        }
    }
}
// The vectors are taken by value because the routine outlives the call and its temporary
// arguments. The transform is held by reference, and xs and done by pointer, so those must outlive
// the routine.
Routine MoveTo(Transform& t, Vector3 from, Vector3 to, float duration, std::vector<float>* xs,
               bool* done) {
    co_await MoveToInternal(t, from, to, duration, xs, done);
}

TEST_F(RoutineTest, TweenTakesItsFirstStepAtOnceThenOneStepAFrame) {
    Host& h = MakeHost();
    host.Step(0.25);
    std::vector<float> xs;
    bool done = false;
    h.StartRoutine(MoveTo(h.transform(), Vector3::zero(), Vector3(1, 0, 0), 1.0f, &xs, &done));
    // Already filled before the next frame: the first step ran inside StartRoutine, through the
    // nested routine, with the delta time of the frame before.
    EXPECT_THAT(xs, ElementsAre(0.25f));
    host.RunFrames(4, 0.25);
    EXPECT_THAT(xs, ElementsAre(0.25f, 0.5f, 0.75f, 1.0f, 1.0f));
    EXPECT_FALSE(done);
    host.Step(0.25);  // sixth step: the end value and the end
    EXPECT_TRUE(done);
    EXPECT_EQ(h.transform().position(), Vector3(1, 0, 0));
}

TEST_F(RoutineTest, WaitingOnAnotherRoutineByItsHandle) {
    Host& h = MakeHost();
    host.Step(0.1);
    struct Waits {
        static Routine Sleep(double seconds) {
            co_await WaitForSeconds{seconds};
            Journal::Add("sleeper woke in frame " + std::to_string(Time::frameCount()));
        }
        static Routine WaitFor(RoutineHandle other, const char* name) {
            // Waits on a routine that runs on its own, unlike a nested one. The waiter is not
            // resumed inline when the other ends but in the following frame: the sleeper wakes in
            // frame 4, the waiter goes on in frame 5.
            co_await other;
            Journal::Add(std::string(name) + " went on in frame " +
                         std::to_string(Time::frameCount()));
        }
    };
    RoutineHandle sleeper = h.StartRoutine(Waits::Sleep(0.3));  // wakes in frame 4
    h.StartRoutine(Waits::WaitFor(sleeper, "waiter"));
    RoutineHandle stopped = h.StartRoutine(Waits::Sleep(10));
    h.StartRoutine(Waits::WaitFor(stopped, "second waiter"));
    // An empty handle has nothing to wait for, so this routine passes its wait inside
    // StartRoutine, still in frame 1.
    h.StartRoutine(Waits::WaitFor(RoutineHandle(), "waiter on nothing"));
    EXPECT_THAT(Journal::Lines(), ElementsAre("waiter on nothing went on in frame 1"));
    Journal::Clear();

    host.RunFrames(2, 0.1);
    // Stopping a routine releases those waiting on it, just as its normal end would. Since this
    // happens between frames, the waiter goes on in the very next one, frame 4.
    h.StopRoutine(stopped);  // between frames 3 and 4
    host.RunFrames(3, 0.1);
    EXPECT_THAT(Journal::Lines(),
                ElementsAre("second waiter went on in frame 4", "sleeper woke in frame 4",
                            "waiter went on in frame 5"));
}

TEST_F(RoutineTest, StoppedRoutineNeverResumesAndItsLocalsAreDestroyed) {
    Host& h = MakeHost();
    struct Stoppable {
        static Routine Inner() {
            Guard g("inner guard");
            co_await WaitForSeconds{100};
            Journal::Add("inner resumed");
        }
        static Routine Outer() {
            Guard g("outer guard");
            co_await Inner();
            Journal::Add("outer resumed");
        }
    };
    RoutineHandle r = h.StartRoutine(Stoppable::Outer());
    host.Step();
    EXPECT_TRUE(r.IsRunning());
    h.StopRoutine(r);
    // The whole chain goes inside the StopRoutine call, with the nested routine's locals destroyed
    // before its caller's.
    EXPECT_THAT(Journal::Lines(), ElementsAre("inner guard destroyed", "outer guard destroyed"));
    EXPECT_FALSE(r.IsRunning());
    host.RunFrames(3);
    // Still the two destruction lines: nothing was resumed in the later frames.
    EXPECT_EQ(Journal::Lines().size(), 2u);
}

TEST_F(RoutineTest, StopFromAnotherComponentIsIgnored) {
    Host& owner = MakeHost("Owner");
    Host& other = MakeHost("Other");
    // The lambda captures nothing. A capturing one would leave the routine pointing into a closure
    // destroyed at the end of this statement.
    RoutineHandle r = owner.StartRoutine([]() -> Routine {
        for (;;)
            co_await NextFrame{};
    }());
    other.StopRoutine(r);
    EXPECT_TRUE(r.IsRunning());
    owner.StopAllRoutines();
    EXPECT_FALSE(r.IsRunning());
}

enum class Ending { Disable, Deactivate, DeactivateParent, Destroy, DestroyImmediate };

struct EndingCase {
    const char* label;
    Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.label;
}

class RoutineOwnerEndingTest : public RoutineTest,
                               public ::testing::WithParamInterface<EndingCase> {};

TEST_P(RoutineOwnerEndingTest, StopsTheOwnersRoutines) {
    GameObject* parent = GameObject::Create("Parent");
    Host& h = *GameObject::Create("H", parent)->AddComponent<Host>();
    struct Forever {
        static Routine Run() {
            Guard g("guard");
            for (;;) {
                // The wait comes first in the loop, so starting the routine journals nothing and
                // each frame it lives through adds one "stepped".
                co_await NextFrame{};
                Journal::Add("stepped");
            }
        }
    };
    RoutineHandle r = h.StartRoutine(Forever::Run());
    host.Step();
    EXPECT_THAT(Journal::Lines(), ElementsAre("stepped"));
    Journal::Clear();
    switch (GetParam().ending) {
        case Ending::Disable:
            h.SetEnabled(false);
            break;
        case Ending::Deactivate:
            h.gameObject().SetActive(false);
            break;
        case Ending::DeactivateParent:
            // The owner's own switches stay untouched here; losing an active parent is enough to
            // stop its routines.
            parent->SetActive(false);
            break;
        case Ending::Destroy:
            // Takes just the component. The destruction waits for the end of the frame, so a step
            // is needed before the checks, and the routine must not run in it.
            GameObject::Destroy(&h);
            host.Step();  // no step in the frame it goes at the end of
            break;
        case Ending::DestroyImmediate:
            GameObject::DestroyImmediate(&h.gameObject());
            break;
    }
    // The handle can still be asked after its owner has been destroyed.
    EXPECT_FALSE(r.IsRunning());
    EXPECT_THAT(Journal::Lines(), ElementsAre("guard destroyed"));
    Journal::Clear();
    host.RunFrames(2);
    EXPECT_THAT(Journal::Lines(), IsEmpty()) << "never resumes";
}

INSTANTIATE_TEST_SUITE_P(Endings, RoutineOwnerEndingTest,
                         ::testing::Values(EndingCase{"disabled", Ending::Disable},
                                           EndingCase{"deactivated", Ending::Deactivate},
                                           EndingCase{"parent deactivated",
                                                      Ending::DeactivateParent},
                                           EndingCase{"destroyed", Ending::Destroy},
                                           EndingCase{"destroyed now", Ending::DestroyImmediate}));

TEST_F(RoutineTest, StartIsRefusedOnADisabledOrInactiveComponent) {
    Platform::LogCapture log;
    Host& h = MakeHost();
    bool ran = false;
    // Takes the flag as a parameter and not as a capture, as parameters are copied into the
    // coroutine's frame.
    auto body = [](bool* ran) -> Routine {
        *ran = true;
        co_return;
    };
    h.SetEnabled(false);
    // Calling body only makes the routine and runs none of it. The flag therefore stays false
    // unless StartRoutine lets it begin.
    EXPECT_FALSE(h.StartRoutine(body(&ran)).IsRunning());
    // Switched on again, so the second refusal comes from the inactive object alone.
    h.SetEnabled(true);
    h.gameObject().SetActive(false);
    EXPECT_FALSE(h.StartRoutine(body(&ran)).IsRunning());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.Contains("routine not started"));
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnerStopsAtItsNextWait) {
    Host& h = MakeHost();
    struct SelfDestroy {
        static Routine Run(Host* h) {
            Guard g("guard");
            co_await NextFrame{};
            // The routine is in the middle of a step when its owner goes. Its frame has to stay
            // alive until the next wait, where it is destroyed instead of being suspended.
            GameObject::DestroyImmediate(&h->gameObject());
            Journal::Add("still running this step");
            co_await NextFrame{};
            Journal::Add("resumed");
        }
    };
    Ref<Host> ref(h);
    h.StartRoutine(SelfDestroy::Run(&h));
    host.RunFrames(3);
    EXPECT_FALSE(ref);
    EXPECT_THAT(Journal::Lines(), ElementsAre("still running this step", "guard destroyed"));
}

TEST_F(RoutineTest, RoutineThatStopsItselfEndsAtItsNextWait) {
    Host& h = MakeHost();
    struct SelfStop {
        static Routine Run(Host* h, RoutineHandle* self) {
            Guard g("guard");
            // The first stretch runs inside StartRoutine, before the caller has stored the
            // returned handle. Waiting a frame makes sure *self is filled in when it is read.
            co_await NextFrame{};
            // A running coroutine cannot be destroyed from within its own body, so the stop takes
            // hold at the next wait and the line after it still runs.
            h->StopRoutine(*self);
            Journal::Add("after stop");
            co_await NextFrame{};
            Journal::Add("resumed");
        }
    };
    RoutineHandle self;
    self = h.StartRoutine(SelfStop::Run(&h, &self));
    host.RunFrames(3);
    EXPECT_THAT(Journal::Lines(), ElementsAre("after stop", "guard destroyed"));
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, ExceptionStopsOnlyThatRoutine) {
    Platform::LogCapture log;
    Host& h = MakeHost();
    struct Throwing {
        static Routine Inner() {
            co_await NextFrame{};
            throw std::runtime_error("inner failure");
        }
        static Routine Outer() {
            Guard g("outer guard");
            // The nested routine's exception ends this one as well: it is not caught here, so the
            // guard is destroyed and the line below is not reached.
            co_await Inner();
            Journal::Add("outer resumed");
        }
        static Routine Counting(int* n) {
            for (;;) {
                ++*n;
                co_await NextFrame{};
            }
        }
    };
    int count = 0;
    RoutineHandle failing = h.StartRoutine(Throwing::Outer());
    RoutineHandle counting = h.StartRoutine(Throwing::Counting(&count));
    host.RunFrames(3);
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_TRUE(counting.IsRunning());
    // One count at the start and one in each of the three frames, including the frame in which the
    // other routine threw.
    EXPECT_EQ(count, 4);
    EXPECT_THAT(Journal::Lines(), ElementsAre("outer guard destroyed"));
    EXPECT_TRUE(log.Contains("inner failure"));
}

TEST_F(RoutineTest, ThrowingConditionStopsTheRoutine) {
    Platform::LogCapture log;
    Host& h = MakeHost();
    RoutineHandle r = h.StartRoutine([]() -> Routine {
        Guard g("guard");
        // The predicate is called by the engine during the frame and not by this body, yet its
        // exception has to end the routine that waits on it.
        co_await WaitUntil{[]() -> bool { throw std::runtime_error("bad predicate"); }};
    }());
    host.Step();
    EXPECT_FALSE(r.IsRunning());
    EXPECT_THAT(Journal::Lines(), ElementsAre("guard destroyed"));
    EXPECT_TRUE(log.Contains("bad predicate"));
}

TEST_F(RoutineTest, SharedRunnerOutlivesScenesAndIsRemadeAfterReset) {
    std::int64_t resumedIn = -1;
    // Run needs no component from the caller; the object that carries these routines can be found
    // by name afterwards.
    RoutineHandle r = RoutineRunner::Run(WaitThenNote(WaitKind::Seconds, 0.25, &resumedIn));
    EXPECT_TRUE(r.IsRunning());
    GameObject* runner = GameObject::Find(RoutineRunner::OBJECT_NAME);
    ASSERT_NE(runner, nullptr);
    EXPECT_TRUE(runner->IsKeptAcrossScenes());
    // Unloads the scene while the wait is pending, to show that neither the runner nor its wait
    // goes with it.
    SceneManager::UnloadScene(SceneManager::INITIAL_SCENE_NAME);
    host.RunFrames(3);  // frame 3 is at 0.3 s
    EXPECT_EQ(resumedIn, 3);

    RoutineHandle forever = RoutineRunner::Run([]() -> Routine {
        Guard g("runner guard");
        for (;;)
            co_await NextFrame{};
    }());
    HeadlessHost::Reset();
    EXPECT_THAT(Journal::Lines(), ElementsAre("runner guard destroyed"));
    EXPECT_FALSE(forever.IsRunning());
    EXPECT_FALSE(RoutineRunner::Exists());
    // Run makes a new runner after the reset has removed the old one.
    EXPECT_TRUE(RoutineRunner::Run([]() -> Routine { co_await NextFrame{}; }()).IsRunning());
}

// --- owners that go at the end of the frame --------------------------------------

enum class Goes { Object, Parent, Component };
// Each kind is chosen so that the wait would end in frame 2, the frame in which the owner is
// destroyed.
enum class DueWait { NextFrame, Seconds, Realtime, EndOfFrame, Until };

struct DoomedCase {
    const char* label;
    DueWait wait;
    Goes goes;
};

void PrintTo(const DoomedCase& c, std::ostream* os) {
    *os << c.label;
}

// Started after one step of 0.1 s, a wait of 0.05 s is due at 0.15 s and so falls in frame 2, at
// 0.2 s. The other kinds are due in that frame by their nature, so "resumed" would be journaled
// there if the owner stayed.
Routine WaitDueInFrameTwo(DueWait wait) {
    Guard g("guard");
    switch (wait) {
        case DueWait::NextFrame:
            co_await NextFrame{};
            break;
        case DueWait::Seconds:
            co_await WaitForSeconds{0.05};
            break;
        case DueWait::Realtime:
            co_await WaitForSecondsRealtime{0.05};
            break;
        case DueWait::EndOfFrame:
            co_await WaitForEndOfFrame{};
            break;
        case DueWait::Until:
            co_await WaitUntil{[] { return true; }};
            break;
    }
    Journal::Add("resumed");
}

class RoutineDoomedOwnerTest : public RoutineTest,
                               public ::testing::WithParamInterface<DoomedCase> {};

TEST_P(RoutineDoomedOwnerTest, WaitDueInTheFrameItsOwnerGoesDoesNotEnd) {
    const DoomedCase& c = GetParam();
    GameObject* parent = GameObject::Create("Parent");
    Host& owner = *GameObject::Create("Owner", parent)->AddComponent<Host>();
    // A separate root object, so it is not destroyed along with the parent.
    auto* killer = GameObject::Create("Killer")->AddComponent<FrameRecorder>();
    host.Step(0.1);
    owner.StartRoutine(WaitDueInFrameTwo(c.wait));
    // Destroy leaves the owner in place until the frame ends, so it still exists when the waits
    // are looked at later in this frame. Being marked for destruction must be enough to keep them
    // from resuming.
    killer->onUpdate = [&](FrameRecorder&) {
        switch (c.goes) {
            case Goes::Object:
                GameObject::Destroy(&owner.gameObject());
                break;
            case Goes::Parent:
                GameObject::Destroy(parent);
                break;
            case Goes::Component:
                GameObject::Destroy(&owner);
                break;
        }
    };
    Journal::Clear();
    host.Step(0.1);  // frame 2: updates run before routines
    // The killer's own callbacks are journaled as well and are filtered out here.
    EXPECT_THAT(Journal::Without("Killer"), ElementsAre("guard destroyed"));
}

INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineDoomedOwnerTest,
    ::testing::Values(DoomedCase{"next frame", DueWait::NextFrame, Goes::Object},
                      DoomedCase{"seconds", DueWait::Seconds, Goes::Object},
                      DoomedCase{"real seconds", DueWait::Realtime, Goes::Object},
                      DoomedCase{"end of frame", DueWait::EndOfFrame, Goes::Object},
                      DoomedCase{"condition", DueWait::Until, Goes::Object},
                      DoomedCase{"parent goes", DueWait::NextFrame, Goes::Parent},
                      DoomedCase{"component goes", DueWait::Seconds, Goes::Component}));

// --- switched back on in OnDisable -----------------------------------------------------

// Starts a routine each time it is enabled; the first time it goes off, it
// switches itself (or its object) back on.
class Bouncer : public Component {
public:
    bool viaObject = false;
    bool bounce = true;

    void OnEnable() override {
        Journal::Add("OnEnable");
        // The first turn of Tick runs inside this call, so "tick" follows "OnEnable" directly in
        // the journal.
        StartRoutine(Tick());
    }
    void OnDisable() override {
        Journal::Add("OnDisable");
        // Clears the flag before switching back on, so this happens once: a later switch-off, such
        // as the one by the reset, returns here.
        if (!std::exchange(bounce, false)) return;
        if (viaObject) {
            gameObject().SetActive(true);
        } else {
            // Runs OnEnable, and with it a new routine, while this OnDisable is still on the
            // stack. Stopping the old routines after OnDisable would take the new one with them.
            SetEnabled(true);
        }
    }

private:
    static Routine Tick() {
        Guard g("tick");
        for (;;) {
            Journal::Add("tick");
            co_await NextFrame{};
        }
    }
};

TEST_F(RoutineTest, RoutineStartedBySwitchingBackOnInOnDisableRuns) {
    for (const bool viaObject : {false, true}) {
        SCOPED_TRACE(viaObject ? "object switched off and on" : "component disabled and enabled");
        // Each round starts with an empty engine, so the component from the round before cannot
        // add lines.
        HeadlessHost::Reset();
        auto* b = GameObject::Create("B")->AddComponent<Bouncer>();
        b->viaObject = viaObject;
        host.Step();
        Journal::Clear();

        if (viaObject) {
            b->gameObject().SetActive(false);
        } else {
            b->SetEnabled(false);
        }
        // The old routine goes before OnDisable; the new one survives it.
        EXPECT_THAT(Journal::Lines(),
                    ElementsAre("tick destroyed", "OnDisable", "OnEnable", "tick"));
        EXPECT_TRUE(b->isActiveAndEnabled());
        Journal::Clear();
        host.RunFrames(2);
        // Two frames give two lines; a surviving old routine would double them.
        EXPECT_THAT(Journal::Lines(), ElementsAre("tick", "tick")) << "one routine, stepping";
        Journal::Clear();
        HeadlessHost::Reset();
        EXPECT_THAT(Journal::Lines(), ElementsAre("tick destroyed", "OnDisable"));
    }
}

// --- many stopped waits ------------------------------------------------------------

Routine NoteWhenDone(double seconds, bool realtime, int id, std::vector<std::string>* out) {
    if (realtime) {
        co_await WaitForSecondsRealtime{seconds};
    } else {
        co_await WaitForSeconds{seconds};
    }
    // The id comes first in the text, so the list shows both who finished and in what order.
    out->push_back(std::to_string(id) + " in frame " + std::to_string(Time::frameCount()));
}

Routine LongWait(bool realtime) {
    if (realtime) {
        co_await WaitForSecondsRealtime{3600};
    } else {
        co_await WaitForSeconds{3600};
    }
    // Must not appear in the journal: these routines are stopped as soon as they are started.
    Journal::Add("long wait ended");
}

TEST_F(RoutineTest, WaitsStillRunningKeepTheirTimeAmongManyStoppedOnes) {
    Host& h = MakeHost();
    host.Step(0.1);
    std::vector<std::string> done;
    // Survivors started among thousands of stopped long waits of both kinds, so
    // the stopped ones are swept out from around them more than once.
    for (int id = 0; id < 6; ++id) {
        const bool realtime = id % 2 == 1;
        // The odd 0.05 puts each due time midway between two frames, where rounding cannot shift
        // it. Started at 0.1 s, id 5 is due at 0.15 s and ends in frame 2, while id 0 is due at
        // 0.65 s and ends in frame 7. The last started ends first, so the order cannot come from
        // the order of starting.
        h.StartRoutine(NoteWhenDone(0.05 + 0.1 * (5 - id), realtime, id, &done));
        for (int i = 0; i < 1000; ++i) {
            // Half of them wait on real time and half on scaled time, as the survivors do.
            const RoutineHandle r = h.StartRoutine(LongWait(i % 2 == 0));
            ASSERT_TRUE(h.StopRoutine(r));
        }
    }
    host.RunFrames(7, 0.1);
    EXPECT_THAT(done, ElementsAre("5 in frame 2", "4 in frame 3", "3 in frame 4", "2 in frame 5",
                                  "1 in frame 6", "0 in frame 7"));
    EXPECT_THAT(Journal::Lines(), IsEmpty());
}

TEST_F(RoutineTest, WaiterOnARoutineStillGoesOnAmongManyStoppedWaiters) {
    Host& h = MakeHost();
    bool release = false;
    struct Waits {
        static Routine Until(bool* release) {
            co_await WaitUntil{[release] { return *release; }};
        }
        static Routine WaitFor(RoutineHandle target, const char* name) {
            co_await target;
            Journal::Add(name);
        }
    };
    const RoutineHandle target = h.StartRoutine(Waits::Until(&release));
    for (int i = 0; i < 1000; ++i) {
        // Placed in the middle, with 500 stopped waiters before it and 500 after it on the same
        // target.
        if (i == 500) h.StartRoutine(Waits::WaitFor(target, "kept waiter went on"));
        ASSERT_TRUE(h.StopRoutine(h.StartRoutine(Waits::WaitFor(target, "stopped waiter"))));
    }
    host.RunFrames(2);
    release = true;
    // Two frames are needed: the target sees the flag in the first, and its waiter goes on in the
    // second.
    host.RunFrames(2);
    EXPECT_THAT(Journal::Lines(), ElementsAre("kept waiter went on"));
}

// --- the shared runner ---------------------------------------------------------------

enum class RunnerStop { Its, Others, Ended, Empty };

struct RunnerStopCase {
    const char* label;
    RunnerStop which;
    // What Stop is expected to return.
    bool stopped;
};

void PrintTo(const RunnerStopCase& c, std::ostream* os) {
    *os << c.label;
}

class RunnerStopTest : public RoutineTest, public ::testing::WithParamInterface<RunnerStopCase> {};

TEST_P(RunnerStopTest, StopReportsWhetherItStoppedOneOfItsRoutines) {
    const RunnerStopCase& c = GetParam();
    auto forever = []() -> Routine {
        for (;;)
            co_await NextFrame{};
    };
    const RoutineHandle its = RoutineRunner::Run(forever());
    const RoutineHandle others = MakeHost().StartRoutine(forever());
    // Has no wait, so it has ended by the time Run returns its handle.
    const RoutineHandle ended = RoutineRunner::Run([]() -> Routine { co_return; }());
    RoutineHandle handle;
    switch (c.which) {
        case RunnerStop::Its:
            handle = its;
            break;
        case RunnerStop::Others:
            handle = others;
            break;
        case RunnerStop::Ended:
            handle = ended;
            break;
        case RunnerStop::Empty:
            // The handle stays as it was made, pointing to no routine.
            break;
    }
    EXPECT_EQ(RoutineRunner::Stop(handle), c.stopped);
    // Apart from the case that stops it, the runner's routine must still be running, so a refused
    // handle has no side effect on it.
    EXPECT_EQ(its.IsRunning(), c.which != RunnerStop::Its);
    EXPECT_TRUE(others.IsRunning()) << "another component's routine is left alone";
}

INSTANTIATE_TEST_SUITE_P(Handles, RunnerStopTest,
                         ::testing::Values(RunnerStopCase{"its own", RunnerStop::Its, true},
                                           RunnerStopCase{"another component's", RunnerStop::Others,
                                                          false},
                                           RunnerStopCase{"ended", RunnerStop::Ended, false},
                                           RunnerStopCase{"empty", RunnerStop::Empty, false}));

}  // namespace
