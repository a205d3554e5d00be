/*
 * Checks when the engine calls a RuntimeSystem within a frame, and in which order when there are
 * several. The tests register systems through the fixture's Add, drive frames by hand with the
 * host, and compare either the shared Journal or values the system recorded. Together they pin the
 * phases against scene loading, component callbacks and routines.
 */
#include "EngineTestSupport.h"

#include "platform/engine/Routine.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/RuntimeSystem.h"
#include "platform/engine/SceneManager.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Engine;
using EngineTest::Journal;
using ::testing::ElementsAre;

namespace {

class SystemsTest : public EngineTest::EngineFixture {
protected:
    void TearDown() override {
        for (RuntimeSystem* s : m_added)
            Runtime::RemoveSystem(*s);
        EngineFixture::TearDown();
    }
    void Add(RuntimeSystem& system, int priority) {
        Runtime::AddSystem(system, priority);
        m_added.push_back(&system);
    }

private:
    std::vector<RuntimeSystem*> m_added;
};

// Journals "<name>:<phase>" for every phase.
struct PhaseProbe : RuntimeSystem {
    explicit PhaseProbe(std::string n) : name(std::move(n)) {}
    std::string name;
    void OnFrameStart() override { Journal::Add(name + ":frame start"); }
    void OnFixedStep() override { Journal::Add(name + ":fixed"); }
    void OnUpdate() override { Journal::Add(name + ":update"); }
    void OnAfterRoutines() override { Journal::Add(name + ":after routines"); }
    void OnLateUpdate() override { Journal::Add(name + ":late"); }
    void OnRender() override { Journal::Add(name + ":render"); }
};

// Marks where a component callback falls between the phases of the systems.
struct FirstFrameProbe : Component {
    void OnFirstFrame() override { Journal::Add("component:first frame"); }
};

TEST_F(SystemsTest, PhasesRunInFrameOrderAndSystemsByPriority) {
    PhaseProbe render("render"), input("input"), anim("anim"), later("later");
    // Render is added first, so the expected order can come only from the priorities, not from the
    // order of these calls.
    Add(render, SystemPriority::RENDER);
    Add(input, SystemPriority::INPUT);
    Add(anim, SystemPriority::ANIMATION);
    Add(later, SystemPriority::ANIMATION);  // same priority: after the one added first
    GameObject::Create("C")->AddComponent<FirstFrameProbe>();
    // A step of 0.02 s gives exactly one fixed step, hence one ":fixed" line for each system.
    host.Step(0.02);
    EXPECT_THAT(Journal::Lines(),
                ElementsAre("input:frame start", "anim:frame start", "later:frame start",
                            "render:frame start", "component:first frame", "input:fixed",
                            "anim:fixed", "later:fixed", "render:fixed", "input:update",
                            "anim:update", "later:update", "render:update", "input:after routines",
                            "anim:after routines", "later:after routines", "render:after routines",
                            "input:late", "anim:late", "later:late", "render:late", "input:render",
                            "anim:render", "later:render", "render:render"));

    // Added again: moved to its new place.
    Journal::Clear();
    // There is no removal first: input must still show up once in the next frame, now behind
    // render.
    Add(input, SystemPriority::RENDER + 1);
    host.Step(0.0);
    EXPECT_THAT(Journal::Matching(":frame start"),
                ElementsAre("anim:frame start", "later:frame start", "render:frame start",
                            "input:frame start"));
}

// Frame start comes before the scene loads of the frame: what a system
// latches there (input, HTTP answers) is there for the new scene's first frame.
TEST_F(SystemsTest, FrameStartRunsBeforeTheFramesSceneLoads) {
    struct LoadWatcher : RuntimeSystem {
        std::vector<bool> loadedAtStart;
        void OnFrameStart() override {
            loadedAtStart.push_back(SceneManager::IsLoaded("EngineExtra"));
        }
    } watcher;
    Add(watcher, SystemPriority::NETWORK);
    // The load is only requested here and happens inside the first frame, after that frame's
    // OnFrameStart: false in frame one, true in frame two.
    SceneManager::LoadScene("EngineExtra");
    host.RunFrames(2);
    EXPECT_THAT(watcher.loadedAtStart, ElementsAre(false, true));
}

// What a routine sets in a frame is there for the after-routines phase of the
// same frame (animation evaluates it), not one frame late.
TEST_F(SystemsTest, AfterRoutinesSeesWhatRoutinesSetThatFrame) {
    struct Animator : Component {
        int target = 0;
    };
    struct Evaluator : RuntimeSystem {
        // Has to be set before the first frame, as OnAfterRoutines reads through it unchecked.
        Animator* animator = nullptr;
        std::vector<int> seen;
        void OnAfterRoutines() override { seen.push_back(animator->target); }
    } evaluator;
    auto* animator = GameObject::Create("A")->AddComponent<Animator>();
    evaluator.animator = animator;
    Add(evaluator, SystemPriority::ANIMATION);
    struct Tween {
        // A static function with the pointer as a parameter: a coroutine copies its parameters
        // into its own frame, while the captures of a lambda would stay behind in the lambda
        // object.
        static Routine Run(Animator* a) {
            for (int i = 1;; ++i) {
                co_await NextFrame{};
                a->target = i * 10;  // set after the frame's updates
            }
        }
    };
    animator->StartRoutine(Tween::Run(animator));
    // Frame one resumes the routine with i = 1, which writes 10 and waits again; the phase then
    // reads 10. Frames two and three give 20 and 30 in the same way.
    host.RunFrames(3);
    EXPECT_THAT(evaluator.seen, ElementsAre(10, 20, 30))
        << "a phase before routines would see 0, 10, 20";
}

}  // namespace
