#pragma once

#include <cstdint>
#include <functional>

namespace Engine {

// Frame clock. Scaled values follow timeScale (0 freezes them); unscaled
// values follow the host's frame step; real time follows the host's clock
// (the headless host advances it by each step, so runs are deterministic).
class Time {
public:
    static constexpr float DEFAULT_FIXED_DELTA_TIME = 0.02f;
    // Most fixed-step simulation a single frame may run; the rest is dropped,
    // so one long frame cannot make the next ones ever longer.
    static constexpr double MAXIMUM_FIXED_TIME_PER_FRAME = 1.0 / 3.0;

    // Scaled step of this frame (the fixed step inside fixed updates).
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    // Scaled seconds since start, as of the start of this frame.
    static float time() { return static_cast<float>(timeAsDouble()); }
    static double timeAsDouble();
    static float unscaledTime() { return static_cast<float>(unscaledTimeAsDouble()); }
    static double unscaledTimeAsDouble();
    static float realtimeSinceStartup() {
        return static_cast<float>(realtimeSinceStartupAsDouble());
    }
    static double realtimeSinceStartupAsDouble();
    // Frames started so far (1 during the first frame).
    static std::int64_t frameCount();
    static float timeScale();
    // Negative or non-finite values are refused (logged); 0 freezes scaled time.
    static void SetTimeScale(float scale);
    static bool inFixedTimeStep();

    // Wall-clock source for real time (seconds, any origin), for a host that
    // runs in real time. Without one, real time advances by each frame's step.
    static void SetRealtimeSource(std::function<double()> source);

    static void Reset();

private:
    friend class Runtime;
    static void BeginFrame(double unscaledDelta);
    static void BeginFixedStep();
    static void EndFixedStep();
};

}  // namespace Engine
