#pragma once

#include "platform/engine/Host.h"

namespace Engine {

// Drives the frame loop without a window. By default it steps a
// deterministic clock: each frame advances scaled, unscaled and real time by
// the chosen step, and nothing waits (tests, `police --frames N`). With the
// wall-clock option it runs in real time instead (Host.h): for `police`
// running until stopped, and for tests that wait on real I/O with RunUntil.
// Any clock a test injects with SetClock drives it the same way.
//
// Network time-outs never use its real time: stepped, that is the sum of the
// steps (600 frames are 10 s of it in a few milliseconds). They are measured
// on the wall clock, Time::wallClock() (see Time.h).
class HeadlessHost final : public Host {
public:
    static constexpr double DEFAULT_DELTA_TIME = 1.0 / 60.0;

    explicit HeadlessHost(double deltaTime = DEFAULT_DELTA_TIME) : Host(deltaTime) {}

    double deltaTime() const { return frameTime(); }
    void SetDeltaTime(double deltaTime) { SetFrameTime(deltaTime); }

    // Runs on the wall clock (on) or steps its own (off).
    void UseWallClock(bool on = true) { SetClock(on ? &WallClock::Instance() : nullptr); }
    bool usesWallClock() const { return clock() == &WallClock::Instance(); }
};

}  // namespace Engine
