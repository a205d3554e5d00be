// The app layer's types, registered in one place: the registry's header stays
// out of the component files.
#include "app/AppTypes.h"

#include "app/LifecycleLogger.h"
#include "platform/engine/ComponentRegistry.h"

namespace App {

void LifecycleLogger::RegisterType() {
    Engine::ComponentRegistry::Register<LifecycleLogger>(TYPE_NAME).Field(
        "m_logEveryUpdates", &LifecycleLogger::m_logEveryUpdates);
}

void RegisterAppTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&LifecycleLogger::RegisterType);
}

}  // namespace App
