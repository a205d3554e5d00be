#pragma once

namespace Engine {

// A part of the platform driven by the frame (input, HTTP, physics,
// animation, UI, audio, rendering). Registered once with Runtime::AddSystem;
// it stays registered across engine resets and is told about each one.
// Systems run in each phase in the order of their priority (lower first; see
// SystemPriority), those of equal priority in the order they were added.
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;

    // Start of the frame, before scene loads and any component runs: latch
    // the input the host's event pump gathered, take window events, deliver
    // finished HTTP requests.
    virtual void OnFrameStart() {}
    // After the components' fixed updates, once per fixed step.
    virtual void OnFixedStep() {}
    // After the components' updates, before routines resume.
    virtual void OnUpdate() {}
    // After routines resumed, before late updates: evaluate what this
    // frame's updates and routines set (animation, tweened UI).
    virtual void OnAfterRoutines() {}
    // After the components' late updates.
    virtual void OnLateUpdate() {}
    // Draws the frame, after every late update; end-of-frame routines run after it.
    virtual void OnRender() {}
    // The engine was reset: drop every engine object you know of.
    virtual void OnReset() {}
};

// Priorities of the platform's systems, far enough apart for others between.
struct SystemPriority {
    static constexpr int INPUT = -300;
    static constexpr int NETWORK = -200;
    static constexpr int PHYSICS = -100;
    static constexpr int DEFAULT = 0;
    static constexpr int ANIMATION = 100;
    static constexpr int UI = 200;
    static constexpr int AUDIO = 300;
    static constexpr int RENDER = 1000;
};

}  // namespace Engine
