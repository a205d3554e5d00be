/*
 * Runs one countdown at a time, each start taking the next step of the schedule.
 */
#include "services/ads/ExponentialRetry.h"

#include <algorithm>

namespace ZBAds {

void ExponentialRetry::StartRetryTimer() {
    // The power counts starts since the last reset and is clamped to the last entry: a fifth start
    // has power 4, reads index 3 and waits 60 s.
    const auto last = static_cast<std::int32_t>(m_sequence.size()) - 1;
    const auto index = std::min(static_cast<std::int32_t>(m_retryPow), last);
    m_retryTimer = m_sequence[static_cast<std::size_t>(index)];
    m_retryPow += 1.0f;
}

void ExponentialRetry::Tick(float elapsedSeconds) {
    if (m_retryTimer <= 0.0f) return;
    m_retryTimer -= elapsedSeconds;
    if (m_retryTimer <= 0.0f) {
        // Settled before the callback runs, so a callback that starts the next wait does not have
        // its new timer overwritten.
        m_retryTimer = 0.0f;
        if (m_triggerCallback) m_triggerCallback();
    }
}

}  // namespace ZBAds
