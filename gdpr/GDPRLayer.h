#pragma once

namespace ZBGDPR {

// Registers the consent and rating component types and start-up entries.
void RegisterLayer();

}  // namespace ZBGDPR
