#pragma once

namespace ZBServer {

// The backend client's registration function (see Engine::RegisterEngineTypes):
// its interface object, and the start-up entries (ZBCore::ServiceFactories)
// that build the backend client, its A/B test system and player handler.
void RegisterServerTypes();

}  // namespace ZBServer
