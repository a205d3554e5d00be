#pragma once

namespace ZBGameSettings {

// Registers the settings layer's component types and its start-up entry.
void RegisterLayer();

}  // namespace ZBGameSettings
