#pragma once

namespace ZBXPromo {

// Registers both promotion systems' component types and start-up entries.
void RegisterLayer();

}  // namespace ZBXPromo
