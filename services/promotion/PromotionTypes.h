#pragma once

namespace ZBXPromo {

// The cross-promotion layer's registration function (see
// Engine::RegisterEngineTypes): the display's interface object and the
// start-up entries that build the bid manager and the location-based
// promotion manager and display.
void RegisterPromotionTypes();

}  // namespace ZBXPromo
