#pragma once

namespace ZBAttribution {

// Gives the start-up its attribution manager's factory.
void RegisterAttributionTypes();

}  // namespace ZBAttribution
