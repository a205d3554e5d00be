#pragma once

namespace ZBAds {

// The advertising layer's registration function (see Engine::RegisterEngineTypes):
// the ads manager and its interface object, and the start-up entries that add
// and initialise the ads manager.
void RegisterAdsTypes();

}  // namespace ZBAds
