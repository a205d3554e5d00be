#pragma once

#include "platform/engine/RuntimeSystem.h"

namespace Engine {

// The frame function and the engine's global reset. Hosts (headless, window)
// call Frame with their step; nothing in it depends on the host.
//
// One frame, in order:
//   time advances;
//   scene loads and unloads asked for before it complete;
//   OnFirstFrame of components enabled since the last frame;
//   fixed steps (0..n, 0.02 s of scaled time each, at most
//     Time::MAXIMUM_FIXED_TIME_PER_FRAME worth): OnFixedUpdate, then systems;
//   OnUpdate, then systems;
//   routines (next-frame, timed, condition and routine waits);
//   OnLateUpdate, then systems;
//   systems draw the frame (RuntimeSystem::OnRender);
//   end-of-frame routines;
//   deferred destruction (Destroy).
// Components and objects added during a frame join the lists of the next.
class Runtime {
public:
    // Negative or non-finite steps count as 0 (logged).
    static void Frame(double deltaTime);
    static bool inFrame();

    // Destroys every object (disable and destroy callbacks run), stops every
    // routine and returns every engine static to its start state: time,
    // scenes, templates, the component registry (to its static
    // registrations), application flags. Refused (logged) inside a frame or
    // a callback.
    static void Reset();

    static void AddSystem(RuntimeSystem& system);
    static void RemoveSystem(RuntimeSystem& system);
};

}  // namespace Engine
