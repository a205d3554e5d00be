#pragma once

namespace ZBAds {

// Registers the ads component types and start-up entries.
void RegisterLayer();

}  // namespace ZBAds
