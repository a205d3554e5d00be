/*
 * Reads the running time scale before zeroing it, because destruction writes that saved value
 * back.
 */
#include "game/ui/TimeStopper.h"

#include "platform/engine/Time.h"

void TimeStopper::OnCreate() {
    m_timeScale = Engine::Time::timeScale();
    Engine::Time::SetTimeScale(0.0f);
}

void TimeStopper::OnUpdate() {
    Engine::Time::SetTimeScale(0.0f);
}

void TimeStopper::OnDestroy() {
    Engine::Time::SetTimeScale(m_timeScale);
}
