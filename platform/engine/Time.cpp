/*
 * Keeps the frame clock in one shared Clock that the getters read. BeginFrame moves scaled,
 * unscaled and step-driven real time on once per frame, so they stand still between frames; a
 * real-time source, when set, is read live instead. BeginFixedStep and EndFixedStep bracket a
 * fixed update and change only which step deltaTime reports.
 */
#include "platform/engine/Time.h"

#include "platform/device/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Engine {

namespace {

struct Clock {
    double delta = 0.0;
    double unscaledDelta = 0.0;
    double fixedDelta = Time::DEFAULT_FIXED_DELTA_TIME;
    double time = 0.0;
    double unscaledTime = 0.0;
    double levelLoadTime = 0.0;  // scaled time when the last single load finished
    double realtime = 0.0;       // when there is no wall-clock source
    std::int64_t frameCount = 0;
    double timeScale = 1.0;
    bool inFixedStep = false;
    std::function<double()> realtimeSource;
    double realtimeOrigin = 0.0;
};

Clock s_clock;

}  // namespace

float Time::deltaTime() {
    // Code shared by frame and fixed updates can read deltaTime in both and get the step that
    // applies.
    return static_cast<float>(s_clock.inFixedStep ? s_clock.fixedDelta : s_clock.delta);
}
float Time::unscaledDeltaTime() {
    return static_cast<float>(s_clock.unscaledDelta);
}
float Time::fixedDeltaTime() {
    return static_cast<float>(s_clock.fixedDelta);
}
double Time::timeAsDouble() {
    return s_clock.time;
}
double Time::unscaledTimeAsDouble() {
    return s_clock.unscaledTime;
}
std::int64_t Time::frameCount() {
    return s_clock.frameCount;
}
float Time::timeScale() {
    return static_cast<float>(s_clock.timeScale);
}
bool Time::inFixedTimeStep() {
    return s_clock.inFixedStep;
}

double Time::timeSinceLevelLoadAsDouble() {
    // Loaded at 12.5 s and now at 15 s gives 2.5 s; with no load marked, the start of the clock
    // counts.
    return s_clock.time - s_clock.levelLoadTime;
}

double Time::wallClock() {
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Time::realtimeSinceStartupAsDouble() {
    if (s_clock.realtimeSource) return s_clock.realtimeSource() - s_clock.realtimeOrigin;
    return s_clock.realtime;
}

void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        Platform::Log::Warning("engine", "fixed delta time {} refused; keeping {}", seconds,
                               s_clock.fixedDelta);
        return;
    }
    s_clock.fixedDelta = seconds;
}

void Time::SetTimeScale(float scale) {
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        Platform::Log::Warning("engine", "time scale {} refused; keeping {}", scale,
                               s_clock.timeScale);
        return;
    }
    s_clock.timeScale = scale;
}

void Time::SetRealtimeSource(std::function<double()> source) {
    // Read before the source is replaced, while the old source and origin still belong together.
    const double now = realtimeSinceStartupAsDouble();
    s_clock.realtimeSource = std::move(source);
    // Real time carries on from where it was, whatever the new source's origin.
    if (s_clock.realtimeSource) {
        // With 12 s elapsed and a new source reading 500, the origin becomes 488, so a later
        // reading of 501 gives 13 s.
        s_clock.realtimeOrigin = s_clock.realtimeSource() - now;
    } else {
        // BeginFrame adds its steps to this value, so it must start from the time the old source
        // had reached.
        s_clock.realtime = now;
    }
}

bool Time::hasRealtimeSource() {
    return static_cast<bool>(s_clock.realtimeSource);
}

void Time::Reset() {
    // Also drops the real-time source and the time scale; a host that needs its source has to set
    // it again.
    s_clock = Clock{};
}

double Time::BeginFrame(double unscaledDelta) {
    ++s_clock.frameCount;
    s_clock.unscaledDelta = unscaledDelta;
    // The limit applies after scaling: a 0.5 s step is cut to a third of a second at scale 1, but
    // passes as 0.25 s at scale 0.5.
    s_clock.delta = std::min(unscaledDelta * s_clock.timeScale, MAXIMUM_DELTA_TIME);
    s_clock.time += s_clock.delta;
    s_clock.unscaledTime += unscaledDelta;
    s_clock.realtime += unscaledDelta;
    return s_clock.delta;
}

void Time::MarkLevelLoaded() {
    s_clock.levelLoadTime = s_clock.time;
}

// Being a friend of Time, this free function lets a caller reach the private method without being
// a friend itself.
void detail::MarkLevelLoaded() {
    Time::MarkLevelLoaded();
}

void Time::BeginFixedStep() {
    // A plain flag, not a count: the first EndFixedStep clears it, however many begins came
    // before.
    s_clock.inFixedStep = true;
}
void Time::EndFixedStep() {
    s_clock.inFixedStep = false;
}

}  // namespace Engine
