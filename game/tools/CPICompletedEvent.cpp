/*
 * Registers the component under its type name and exposes TriggerCompleteEvent to callers by
 * string.
 */
#include "game/tools/CPICompletedEvent.h"

#include "platform/engine/ComponentRegistry.h"

void CPICompletedEvent::RegisterType() {
    Engine::ComponentRegistry::Register<CPICompletedEvent>(TYPE_NAME).Method(
        "TriggerCompleteEvent", &CPICompletedEvent::TriggerCompleteEvent);
}
