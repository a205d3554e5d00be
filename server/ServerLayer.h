#pragma once

namespace ZBServer {

// Registers the backend client's component types and its start-up entries
// (ServiceFactories); app/ calls it before the opening scene loads.
void RegisterLayer();

}  // namespace ZBServer
