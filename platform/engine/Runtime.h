#pragma once

#include "platform/engine/RuntimeSystem.h"

namespace Engine {

// The frame function and the engine's global reset. Hosts (headless, window;
// see Host.h) call Frame with their step after pumping the platform's events;
// nothing in it depends on the host.
//
// One frame, in order:
//   1. time advances (the scaled step is at most Time::MAXIMUM_DELTA_TIME);
//   2. systems' frame start (input latch, window events, HTTP completions);
//   3. scene loads and unloads asked for before it complete;
//   4. OnFirstFrame of components enabled since the last frame;
//   5. fixed steps (0..n, 0.02 s of scaled time each, fed by the frame's
//      limited scaled step): OnFixedUpdate, then systems;
//   6. OnUpdate, then systems;
//   7. routines (next-frame, timed, condition and routine waits);
//   8. systems after routines (animation evaluates what 6 and 7 set);
//   9. OnLateUpdate, then systems;
//  10. systems draw the frame (RuntimeSystem::OnRender);
//  11. end-of-frame routines;
//  12. deferred destruction (Destroy, and Destroy with a delay that is over),
//      then the children lists of the parents concerned are pruned in one
//      pass and those parents hear OnTransformChildrenChanged.
// Components and objects added during a frame join the lists of the next.
// In each system phase, systems run by priority (RuntimeSystem.h).
class Runtime {
public:
    // Negative or non-finite steps count as 0 (logged).
    static void Frame(double deltaTime);
    static bool inFrame();

    // Destroys every object (disable and destroy callbacks run), stops every
    // routine and returns every engine static to its start state: time,
    // scenes, templates, the component registry (to its static
    // registrations), application flags, the screen's safe area. Refused
    // (logged) inside a frame or a callback.
    static void Reset();

    // Adds the system (or moves it to the new priority when it is in already).
    static void AddSystem(RuntimeSystem& system, int priority = SystemPriority::DEFAULT);
    static void RemoveSystem(RuntimeSystem& system);
};

}  // namespace Engine
