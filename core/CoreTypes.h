#pragma once

namespace ZBCore {

// The core layer's registration function (see Engine::RegisterEngineTypes):
// the start-up object, the core's interface objects and its scene services.
void RegisterCoreTypes();

}  // namespace ZBCore
