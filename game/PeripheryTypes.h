#pragma once

// Registers the game's level sources, indicators and small UI pieces, the
// layered animator player, the capture and debug tools and the small scene
// components, and binds the backend level source for the toolkit's level
// order manager.
void RegisterPeripheryTypes();
