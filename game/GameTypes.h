#pragma once

// The game layer's registration function (see Engine::RegisterEngineTypes): the game's
// interface objects and components placed in packaged files.
void RegisterGameTypes();
