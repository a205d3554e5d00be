#pragma once

namespace Engine {

// A part of the platform driven by the frame (physics, animation, cameras,
// rendering). Registered once with Runtime::AddSystem; it stays registered
// across engine resets and is told about each one.
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;

    // After the components' fixed updates, once per fixed step.
    virtual void OnFixedStep() {}
    // After the components' updates, before routines resume.
    virtual void OnUpdate() {}
    // After the components' late updates.
    virtual void OnLateUpdate() {}
    // Draws the frame, after every late update; end-of-frame routines run after it.
    virtual void OnRender() {}
    // The engine was reset: drop every engine object you know of.
    virtual void OnReset() {}
};

}  // namespace Engine
