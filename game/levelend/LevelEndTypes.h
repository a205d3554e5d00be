#pragma once

// Registers the level-complete screen, its reward panel and the panel's
// button data with the component registry, and offers the panel to the
// toolkit's pop-ups through the game binding point. Called from
// RegisterGameTypes.
void RegisterLevelEndTypes();
