#include "core/Input/ZBInputController.h"

#include "platform/engine/ComponentRegistry.h"

namespace ZBCore {

void ZBInputController::RegisterType() {
    Engine::ComponentRegistry::Register<ZBInputController>(TYPE_NAME);
}

}  // namespace ZBCore
