/*
 * Holds the time scale at 0 through a shared count, so overlapping pauses end only with the last.
 */
#include "core/UI/PauseTimeScale.h"

#include "platform/engine/Time.h"

namespace ZBCore::UI {

void PauseTimeScale::OnCreate() {
    ++s_pauseCount;
    Engine::Time::SetTimeScale(0.0f);
}

void PauseTimeScale::OnDestroy() {
    --s_pauseCount;
    if (s_pauseCount <= 0) Engine::Time::SetTimeScale(1.0f);
}

}  // namespace ZBCore::UI
