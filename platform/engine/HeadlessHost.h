#pragma once

namespace Engine {

// Drives the frame loop from a deterministic clock: each step advances
// scaled, unscaled and real time by the step the caller chooses. Tests and
// `police --frames` use it.
class HeadlessHost {
public:
    static constexpr double DEFAULT_DELTA_TIME = 1.0 / 60.0;

    explicit HeadlessHost(double deltaTime = DEFAULT_DELTA_TIME) : m_deltaTime(deltaTime) {}

    double deltaTime() const { return m_deltaTime; }
    void SetDeltaTime(double deltaTime) { m_deltaTime = deltaTime; }

    void Step() { Step(m_deltaTime); }
    void Step(double deltaTime);
    // Up to n frames. When a component asks to quit, the quit notice is sent
    // after that frame and no further frame runs. Returns the frames run.
    int RunFrames(int n) { return RunFrames(n, m_deltaTime); }
    int RunFrames(int n, double deltaTime);

    // Application notices.
    void Pause(bool paused);
    void Quit();

    // Runtime::Reset.
    static void Reset();

private:
    double m_deltaTime;
};

}  // namespace Engine
