/*
 * Registers a component that has no fields or behaviour of its own.
 */
#include "game/chase/EnvironmentData.h"

#include "platform/engine/ComponentRegistry.h"

void EnvironmentData::RegisterType() {
    Engine::ComponentRegistry::Register<EnvironmentData>(TYPE_NAME);
}
