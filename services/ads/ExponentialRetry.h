#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace ZBAds {

// The wait between failed ad loads: 5, 15, 35, then 60 s for every further failure, in real
// time (the owner ticks it with unscaled frame time). A successful load resets the schedule.
class ExponentialRetry {
public:
    static constexpr std::array<float, 4> m_sequence{5.0f, 15.0f, 35.0f, 60.0f};

    ExponentialRetry(std::function<void()> triggerCallback, std::int32_t maxPow)
        : m_triggerCallback(std::move(triggerCallback)), m_maxPow(maxPow) {}

    // Starts the next wait; a wait already running is replaced.
    void StartRetryTimer();
    // Runs the action once when the wait runs out.
    void Tick(float elapsedSeconds);
    // The next wait is the first again; a wait already running keeps running.
    void ResetPow() { m_retryPow = 0.0f; }

    float RetryTimer() const { return m_retryTimer; }
    bool IsRunning() const { return m_retryTimer > 0.0f; }

private:
    std::function<void()> m_triggerCallback;
    std::int32_t m_maxPow;
    float m_retryTimer = 0.0f;
    float m_retryPow = 0.0f;
};

}  // namespace ZBAds
