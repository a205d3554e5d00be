/*
 * Drives one engine frame from a host's time step and returns the engine to its start state on
 * request. Frame raises a flag, turns the step into scaled time, then runs the world's lists, the
 * routines and the registered systems in a fixed order, with leftover time carried between frames
 * in an accumulator. Systems live in one sorted list that outlasts a reset. Reset refuses to run
 * while the frame flag is up, since it would pull objects from under running callbacks.
 */
#include "platform/engine/Runtime.h"

#include "platform/device/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Random.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace Engine {

namespace {

bool s_inFrame = false;
// Scaled time not yet used up by fixed steps. With a fixed step of 0.02, a frame of 0.05 runs two
// steps and leaves 0.01 for the next frame.
double s_fixedAccumulator = 0.0;

// Holds a plain pointer and does not own the system, so a system has to be removed before it is
// destroyed.
struct SystemEntry {
    RuntimeSystem* system;
    int priority;
};

// By priority, then in the order added.
std::vector<SystemEntry>& Systems() {
    static std::vector<SystemEntry> systems;
    return systems;
}

bool IsRegistered(const RuntimeSystem* s) {
    const auto& systems = Systems();
    return std::any_of(systems.begin(), systems.end(),
                       [s](const SystemEntry& e) { return e.system == s; });
}

// Calls f on each system in list order. An exception is logged under the phase name and the
// remaining systems still run.
template <class F>
void ForEachSystem(const char* what, F&& f) {
    if (Systems().empty()) return;
    // Copied: a system may add or remove systems.
    const std::vector<SystemEntry> systems = Systems();
    for (const SystemEntry& entry : systems) {
        RuntimeSystem* s = entry.system;
        // The copy may name a system that an earlier one has just removed; the live list decides.
        // A system added during the pass is not in the copy and first runs in the next phase.
        if (!IsRegistered(s)) continue;
        try {
            f(*s);
        } catch (const std::exception& e) {
            Platform::Log::Error("engine", "system {} threw: {}", what, e.what());
        } catch (...) {
            Platform::Log::Error("engine", "system {} threw a non-standard exception", what);
        }
    }
}

}  // namespace

bool Runtime::inFrame() {
    return s_inFrame;
}

void Runtime::Frame(double deltaTime) {
    if (s_inFrame) {
        Platform::Log::Error("engine", "a frame was started inside a frame; ignored");
        return;
    }
    if (!std::isfinite(deltaTime) || deltaTime < 0.0) {
        Platform::Log::Warning("engine", "frame step {} counted as 0", deltaTime);
        deltaTime = 0.0;
    }
    // Whatever escapes the frame (a host's clock that throws, say), the next one may run.
    struct InFrame {
        InFrame() { s_inFrame = true; }
        ~InFrame() { s_inFrame = false; }
        InFrame(const InFrame&) = delete;
        InFrame& operator=(const InFrame&) = delete;
    } inFrame;
    detail::World& world = detail::World::Get();
    {
        detail::World::Scope scope;
        // The fixed steps follow the same limited step as game time.
        s_fixedAccumulator += Time::BeginFrame(deltaTime);
        ForEachSystem("frame start", [](RuntimeSystem& s) { s.OnFrameStart(); });
        // Comes before the first-frame pass, so components of a scene built here are there when
        // that pass runs.
        SceneManager::ProcessPending();
        world.RunFirstFrames();

        // Read once per frame: a change made during a fixed step counts from the next frame.
        const double fixed = Time::fixedDeltaTime();
        // The tolerance keeps float steps such as 0.02 + 0.02 from coming up a hair short.
        while (s_fixedAccumulator + 1e-9 >= fixed) {
            // The tolerance can let a step run on slightly less than its length, which would leave
            // a tiny negative rest; that is raised to 0.
            s_fixedAccumulator = std::max(0.0, s_fixedAccumulator - fixed);
            Time::BeginFixedStep();
            world.RunList(detail::UpdateKind::FixedUpdate);
            ForEachSystem("fixed step", [](RuntimeSystem& s) { s.OnFixedStep(); });
            Time::EndFixedStep();
        }

        world.RunList(detail::UpdateKind::Update);
        ForEachSystem("update", [](RuntimeSystem& s) { s.OnUpdate(); });
        world.routines().RunFramePhase();
        ForEachSystem("after routines", [](RuntimeSystem& s) { s.OnAfterRoutines(); });
        world.RunList(detail::UpdateKind::LateUpdate);
        ForEachSystem("late update", [](RuntimeSystem& s) { s.OnLateUpdate(); });
        ForEachSystem("render", [](RuntimeSystem& s) { s.OnRender(); });
        world.routines().RunEndOfFrame();
        world.ProcessDeferredDestroys();
        world.EndFrame();
    }
}

void Runtime::Reset() {
    if (s_inFrame || detail::World::InCall()) {
        Platform::Log::Error("engine", "engine reset refused inside a frame or an engine callback");
        return;
    }
    // Objects go first, so their destroy callbacks run before the scene records, templates and
    // time are reset.
    detail::World::Shutdown();
    RoutineRunner::Reset();
    SceneManager::Reset();
    Templates::Reset();
    ComponentRegistry::Reset();
    Time::Reset();
    Application::Reset();
    Screen::Reset();
    Random::Reset();
    Texture::ClearLoaded();
    s_fixedAccumulator = 0.0;
    ForEachSystem("reset", [](RuntimeSystem& s) { s.OnReset(); });
}

void Runtime::AddSystem(RuntimeSystem& system, int priority) {
    // Keeps one entry per system. Adding a system again, even with its old priority, puts it
    // behind its equals.
    RemoveSystem(system);
    auto& systems = Systems();
    // After every system of the same or a lower priority.
    const auto at = std::upper_bound(systems.begin(), systems.end(), priority,
                                     [](int p, const SystemEntry& e) { return p < e.priority; });
    systems.insert(at, SystemEntry{&system, priority});
}

void Runtime::RemoveSystem(RuntimeSystem& system) {
    std::erase_if(Systems(), [&system](const SystemEntry& e) { return e.system == &system; });
}

}  // namespace Engine
