/*
 * Registers both interface components under their TYPE_NAME, pairing each field's name with a
 * pointer to the member.
 */
#include "core/Interface/CoreInputInterface.h"
#include "core/Interface/CoreUIInterface.h"
#include "platform/engine/ComponentRegistry.h"

namespace ZBCore::Interface {

// Being a static member gives this function access to the protected fields it names.
void CoreUIInterface::RegisterType() {
    Engine::ComponentRegistry::Register<CoreUIInterface>(TYPE_NAME)
        .Field("m_prefabInfoPopUp", &CoreUIInterface::m_prefabInfoPopUp)
        .Field("m_prefabForceConnectionPopUp", &CoreUIInterface::m_prefabForceConnectionPopUp)
        .Field("m_prefabIDFA", &CoreUIInterface::m_prefabIDFA)
        .Field("m_prefabZembraIDFA", &CoreUIInterface::m_prefabZembraIDFA)
        .Field("m_canvas", &CoreUIInterface::m_canvas);
}

// The field types follow from the member pointers, so changing a member's type also changes what
// is registered here.
void CoreInputInterface::RegisterType() {
    Engine::ComponentRegistry::Register<CoreInputInterface>(TYPE_NAME)
        .Field("m_maxFingerCount", &CoreInputInterface::m_maxFingerCount)
        .Field("m_stopInputDuringAds", &CoreInputInterface::m_stopInputDuringAds)
        .Field("m_popUpsToStopInput", &CoreInputInterface::m_popUpsToStopInput);
}

}  // namespace ZBCore::Interface
