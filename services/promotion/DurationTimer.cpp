/*
 * Counts a stage's remaining time down by each frame's delta and signals the end once per start.
 */
#include "services/promotion/DurationTimer.h"

#include "platform/engine/Time.h"
#include "services/promotion/XPromoDisplayDriverEvents.h"

namespace ZBXPromo::UI {

void DurationTimer::StartTimer() {
    m_startTime = true;
    m_timeRemaining = m_fullTime;
}

void DurationTimer::OnUpdate() {
    if (!m_startTime || m_timeRemaining <= 0.0f) return;
    m_timeRemaining -= Engine::Time::unscaledDeltaTime();
    if (m_timeRemaining > 0.0f) return;
    // Settled before the event, so a handler may restart the timer.
    m_timeRemaining = 0.0f;
    m_startTime = false;
    Events::XPromoDisplayDriverEvents::SendDurationTimerEndedEvent();
}

}  // namespace ZBXPromo::UI
