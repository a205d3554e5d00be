/*
 * Shows or hides the completed mark of one pip. The mark's own active flag is the only state, so
 * there is no second value to keep in step with it.
 */
#include "game/screens/TopBarPip.h"

#include "platform/engine/ComponentRegistry.h"

void TopBarPip::RegisterType() {
    Engine::ComponentRegistry::Register<TopBarPip>(TYPE_NAME).Field("m_completedPip",
                                                                    &TopBarPip::m_completedPip);
}

void TopBarPip::SetCompleted() {
    if (Engine::GameObject* mark = m_completedPip.Get()) mark->SetActive(true);
}

void TopBarPip::ResetState() {
    if (Engine::GameObject* mark = m_completedPip.Get()) mark->SetActive(false);
}

// Without a mark this stays false, even after SetCompleted.
bool TopBarPip::completed() const {
    const Engine::GameObject* mark = m_completedPip.Get();
    return mark && mark->activeSelf();
}
