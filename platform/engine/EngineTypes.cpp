#include "platform/engine/EngineTypes.h"

#include "platform/engine/ComponentRegistry.h"

namespace Engine {

namespace {

void RegisterNow() {
    // The engine's own components (RoutineRunner) are made in code and never
    // named by files; the platform parts built on it register here as they come.
}

}  // namespace

void RegisterEngineTypes() {
    ComponentRegistry::AddStaticRegistration(&RegisterNow);
}

}  // namespace Engine
