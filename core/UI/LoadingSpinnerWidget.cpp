/*
 * Counts outstanding requests and keeps the indicator visible while that count is above zero;
 * adding, removing and clearing all end in ActivateSpinner, which switches the objects.
 */
#include "core/UI/LoadingSpinnerWidget.h"

#include "platform/engine/GameObject.h"

namespace ZBCore::UI {

void LoadingSpinnerWidget::AddRequest() {
    ++m_numPendingRequests;
    ActivateSpinner(true);
}

void LoadingSpinnerWidget::RemoveRequest() {
    --m_numPendingRequests;
    if (m_numPendingRequests <= 0) {
        // An unmatched removal would leave -1, and the next AddRequest would then reach only 0.
        m_numPendingRequests = 0;
        ActivateSpinner(false);
    }
}

void LoadingSpinnerWidget::Clear() {
    m_numPendingRequests = 0;
    ActivateSpinner(false);
}

void LoadingSpinnerWidget::ActivateSpinner(bool on) {
    for (const auto& object : m_turnOnObjects) {
        if (Engine::GameObject* g = object.Get()) g->SetActive(on);
    }
    gameObject().SetActive(on);
}

}  // namespace ZBCore::UI
