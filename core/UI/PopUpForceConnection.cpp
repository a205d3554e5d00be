/*
 * Counts the check interval down and closes the pop-up once airplane mode is off; without a core
 * it keeps checking.
 */
#include "core/UI/PopUpForceConnection.h"

#include "core/Ziroduzi/CoreAccess.h"
#include "platform/engine/Time.h"

namespace ZBCore::UI {

void PopUpForceConnection::OnUpdate() {
    m_timer -= Engine::Time::deltaTime();
    if (m_timer > 0.0f) return;
    auto* core = Ziroduzi::Core();
    if (core && !core->IsAirplaneMode()) Close();
    m_timer = CHECK_TIME;
}

}  // namespace ZBCore::UI
