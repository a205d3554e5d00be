#pragma once

namespace ZBGDPR {

// The consent and rating layer's registration function (see
// Engine::RegisterEngineTypes): the two interface objects and the start-up
// entries that build the consent manager and the rate prompt, the data asset
// and the two pop-ups.
void RegisterGDPRTypes();

}  // namespace ZBGDPR
