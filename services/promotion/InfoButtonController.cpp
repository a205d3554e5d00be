/*
 * Shows or hides the policy panel on each press, and registers the fields and the press method
 * under the names templates bind to.
 */
#include "services/promotion/InfoButtonController.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIFieldCodecs.h"

namespace ZBXPromo::UI {

// The flag flips even when no panel is set.
void InfoButtonController::OpenPolicy() {
    m_policyIsEnabled = !m_policyIsEnabled;
    if (auto* panel = m_policyObject.Get()) panel->SetActive(m_policyIsEnabled);
}

void InfoButtonController::RegisterType() {
    Engine::ComponentRegistry::Register<InfoButtonController>(TYPE_NAME)
        .Field("m_policyObject", &InfoButtonController::m_policyObject)
        .Field("m_policyClickButton", &InfoButtonController::m_policyClickButton)
        .Method("OpenPolicy", &InfoButtonController::OpenPolicy);
}

}  // namespace ZBXPromo::UI
