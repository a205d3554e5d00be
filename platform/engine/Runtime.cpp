#include "platform/engine/Runtime.h"

#include "platform/device/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace Engine {

namespace {

bool s_inFrame = false;
double s_fixedAccumulator = 0.0;

std::vector<RuntimeSystem*>& Systems() {
    static std::vector<RuntimeSystem*> systems;
    return systems;
}

template <class F>
void ForEachSystem(const char* what, F&& f) {
    // Copied: a system may remove itself.
    const std::vector<RuntimeSystem*> systems = Systems();
    for (RuntimeSystem* s : systems) {
        if (std::find(Systems().begin(), Systems().end(), s) == Systems().end()) continue;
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
        Time::BeginFrame(deltaTime);
        SceneManager::ProcessPending();
        world.RunFirstFrames();

        s_fixedAccumulator +=
            std::min(static_cast<double>(Time::deltaTime()), Time::MAXIMUM_FIXED_TIME_PER_FRAME);
        const double fixed = Time::fixedDeltaTime();
        // The tolerance keeps float steps such as 0.02 + 0.02 from coming up a hair short.
        while (s_fixedAccumulator + 1e-9 >= fixed) {
            s_fixedAccumulator = std::max(0.0, s_fixedAccumulator - fixed);
            Time::BeginFixedStep();
            world.RunList(detail::UpdateKind::FixedUpdate);
            ForEachSystem("fixed step", [](RuntimeSystem& s) { s.OnFixedStep(); });
            Time::EndFixedStep();
        }

        world.RunList(detail::UpdateKind::Update);
        ForEachSystem("update", [](RuntimeSystem& s) { s.OnUpdate(); });
        world.routines().RunFramePhase();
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
    detail::World::Shutdown();
    RoutineRunner::Reset();
    SceneManager::Reset();
    Templates::Reset();
    ComponentRegistry::Reset();
    Time::Reset();
    Application::Reset();
    s_fixedAccumulator = 0.0;
    ForEachSystem("reset", [](RuntimeSystem& s) { s.OnReset(); });
}

void Runtime::AddSystem(RuntimeSystem& system) {
    auto& systems = Systems();
    if (std::find(systems.begin(), systems.end(), &system) == systems.end())
        systems.push_back(&system);
}

void Runtime::RemoveSystem(RuntimeSystem& system) {
    std::erase(Systems(), &system);
}

}  // namespace Engine
