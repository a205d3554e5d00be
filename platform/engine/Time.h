#pragma once

#include <cstdint>
#include <functional>

namespace Engine {

namespace detail {
// The scene manager, when a single load begins building its objects.
void MarkLevelLoaded();
}  // namespace detail

// Frame clock. Scaled values follow timeScale (0 freezes them); unscaled
// values follow the host's frame step; real time follows the host's clock
// (the headless host advances it by each step, so runs are deterministic,
// unless it runs on the wall clock).
//
// Which clock to use:
//   game time (animation, tweens, gameplay timers): time / deltaTime;
//   frame time that ignores the time scale: unscaledTime / unscaledDeltaTime;
//   time the player sees pass (a paused game's countdown): realtimeSinceStartup;
//   a network time-out (an HTTP request, a backend answer): the wall clock,
//     wallClock(), never realtimeSinceStartup or WaitForSecondsRealtime.
//     Under the headless host real time is the sum of the steps, so 600 frames
//     are 10 s of "real" time in a few milliseconds and a request that was
//     given 10 s would have had 5 ms.
class Time {
public:
    static constexpr float DEFAULT_FIXED_DELTA_TIME = 0.02f;
    // Longest scaled step a frame may have: a frame after a stall (a slow
    // load, the app stopped in a debugger) moves game time by at most this,
    // and feeds at most this much to the fixed steps, so game time and the
    // fixed steps never drift apart. Unscaled and real time are not limited.
    static constexpr double MAXIMUM_DELTA_TIME = 1.0 / 3.0;
    // The same limit, as the fixed steps see it.
    static constexpr double MAXIMUM_FIXED_TIME_PER_FRAME = MAXIMUM_DELTA_TIME;

    // Scaled step of this frame (the fixed step inside fixed updates), at
    // most MAXIMUM_DELTA_TIME.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    // Scaled seconds since start, as of the start of this frame.
    static float time() { return static_cast<float>(timeAsDouble()); }
    static double timeAsDouble();
    static float unscaledTime() { return static_cast<float>(unscaledTimeAsDouble()); }
    static double unscaledTimeAsDouble();
    // Scaled seconds since the last scene loaded with LoadSceneMode::Single
    // finished loading (since start when none has), as of the start of this frame.
    static float timeSinceLevelLoad() { return static_cast<float>(timeSinceLevelLoadAsDouble()); }
    static double timeSinceLevelLoadAsDouble();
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
    static bool hasRealtimeSource();

    // Seconds on the process's monotonic wall clock (any origin), whatever
    // the host: not moved by changes of the date, and it counts time the
    // process spent stopped. Any thread.
    static double wallClock();

    static void Reset();

private:
    friend class Runtime;
    friend void detail::MarkLevelLoaded();
    // Returns the frame's scaled step (limited).
    static double BeginFrame(double unscaledDelta);
    static void MarkLevelLoaded();
    static void BeginFixedStep();
    static void EndFixedStep();
};

}  // namespace Engine
