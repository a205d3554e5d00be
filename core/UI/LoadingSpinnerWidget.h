#pragma once

#include "core/Utils/BaseBehaviour.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace ZBCore::UI {

// A busy indicator shown while at least one request is counted.
//
// Life cycle, as Engine::Component (destroy step: BaseBehaviour's), and:
//   OnCreate  hides it.
class LoadingSpinnerWidget : public Utils::BaseBehaviour {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.UI.LoadingSpinnerWidget";
    static void RegisterType();

    void OnCreate() override { ActivateSpinner(false); }

    void AddRequest();
    // Never below 0; hides it at 0.
    void RemoveRequest();
    void Clear();
    // Shows or hides the listed objects, then its own.
    void ActivateSpinner(bool on);
    int pendingRequests() const { return m_numPendingRequests; }

protected:
    std::vector<Engine::Ref<Engine::GameObject>> m_turnOnObjects;

private:
    int m_numPendingRequests = 0;
};

}  // namespace ZBCore::UI
