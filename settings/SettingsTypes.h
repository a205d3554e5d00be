#pragma once

namespace ZBGameSettings {

// The settings layer's registration function (see Engine::RegisterEngineTypes):
// its interface object, the settings record type ("game") of the backend type
// registry, and the start-up entry that builds the settings manager.
void RegisterSettingsTypes();

}  // namespace ZBGameSettings
