#pragma once

namespace ZBCore {

// Registers the core's component types (the start-up object, the core's
// interface objects and scene services). app/ calls it, with every other
// layer's registration, before the opening scene loads.
void RegisterLayer();

}  // namespace ZBCore
