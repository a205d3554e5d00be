#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

// Where a host reads the time and waits for the next frame.
class HostClock {
public:
    virtual ~HostClock() = default;
    // Seconds on a monotonic clock, any origin.
    virtual double Now() = 0;
    // Returns once Now() has reached `seconds` (at once when it has).
    virtual void SleepUntil(double seconds) = 0;
};

// Something a host pumps before each frame: a window's event queue, a
// recorded input script. `frame` is the number the coming frame will have
// (Time::frameCount() during it; the first frame is 1).
class HostEventSource {
public:
    virtual ~HostEventSource() = default;
    virtual void Pump(std::int64_t frame) = 0;
};

// The process's monotonic wall clock (Time::wallClock).
class WallClock final : public HostClock {
public:
    static WallClock& Instance();
    double Now() override;
    void SleepUntil(double seconds) override;
};

// What drives the engine on a platform: its clock, its event pump, the frame
// loop over Runtime::Frame, the application notices, the end of the run. The
// headless host (tests, `police`) and the window host are hosts; the loop is
// this class's, so every host runs frames the same way.
//
// Two ways to run frames:
//  - stepped (no clock; the headless default): every frame steps by
//    frameTime and nothing waits, so a run is deterministic and as fast as
//    the machine; real time is the sum of the steps.
//  - in real time (a clock: the wall clock, or one a test injects): a frame
//    starts once per frameTime on the clock and steps by the time measured
//    since the previous one started; real time follows the clock. Frames
//    missed during a stall are dropped, not replayed: the frame after a 5 s
//    stall steps 5 s (game time moves by at most Time::MAXIMUM_DELTA_TIME),
//    and the frames after it keep to frameTime from there.
//
// Each frame: PumpEvents (the platform's events since the last frame: window,
// touch, keys, a close request), then the added event sources in the order
// added, then Runtime::Frame, whose first phase lets systems latch what was
// pumped (Runtime.h).
//
// A host may be suspended (a window in the background while the game does not
// run there, Application::runInBackground): its events are still pumped at
// the run's pace, but no frame runs until it is resumed, and the first frame
// after steps by one pace, not by the time away. Those turns count against a
// run's maxFrames, so a bounded run still ends.
//
// A component asking to quit (Application::Quit) ends a run after that frame;
// the host then leaves (Leave). Main thread only.
class Host {
public:
    static constexpr std::int64_t UNLIMITED = -1;

    explicit Host(double frameTime);
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The step of a stepped frame; the pace of a run in real time.
    double frameTime() const { return m_frameTime; }
    void SetFrameTime(double seconds) { m_frameTime = seconds; }

    // Not owned; must outlive its use. Null: stepped.
    HostClock* clock() const { return m_clock; }
    void SetClock(HostClock* clock);

    // One frame now with this step (frameTime by default), whatever the clock.
    void Step(double deltaTime);
    void Step() { Step(m_frameTime); }

    // Up to n turns of the loop; returns the frames run (fewer while suspended).
    int RunFrames(int n) { return RunFrames(n, m_frameTime); }
    int RunFrames(int n, double frameTime);
    // Frames until `done` (asked before each frame, and after the last) is
    // true, at most maxFrames of them (UNLIMITED: no bound). True when done.
    // With the wall clock, maxFrames bounds the wait at about maxFrames x
    // frameTime of real time: for tests that wait on real I/O.
    bool RunUntil(const std::function<bool()>& done, std::int64_t maxFrames = UNLIMITED);

    // Application notices (Application.h). Quit goes out once.
    void Pause(bool paused);
    void Quit();
    // Leaves the application as a phone does when the game is closed: the
    // pause notice (unless paused), then the quit notice (unless sent).
    void Leave();
    // Ends the run: Leave, then the engine reset (Runtime::Reset): every
    // object's disable and destroy callbacks run now, while every static
    // still lives, and nothing engine-owned is left for static destruction.
    // Make the final save after it.
    void Shutdown();

    // Pumped before every frame after PumpEvents, in the order added; not
    // owned, and must outlive its use or be removed. Adding one twice is
    // harmless.
    void AddEventSource(HostEventSource& source);
    void RemoveEventSource(HostEventSource& source);

    // Runtime::Reset.
    static void Reset();

protected:
    // The platform's events since the last frame. Runs before each frame.
    virtual void PumpEvents() {}
    // True while no frame should run (after the events of a turn were pumped).
    virtual bool Suspended() const { return false; }
    // The time between frames of a run in real time; the run's frame time unless the host
    // follows the game's target frame rate.
    virtual double PacedFrameTime(double frameTime) const { return frameTime; }

private:
    std::int64_t Run(std::int64_t maxFrames, double frameTime, const std::function<bool()>* done,
                     bool* met);
    // False when the host was suspended after its events: no frame ran.
    bool Frame(double deltaTime);
    void FeedRealTime();

    double m_frameTime;
    HostClock* m_clock = nullptr;
    std::vector<HostEventSource*> m_eventSources;
};

}  // namespace Engine
