#pragma once

// The game layer's registration function (see Engine::RegisterEngineTypes): the game's
// interface objects and components placed in packaged files. It also binds what the gameplay
// toolkit uses of the game (ZBGameplay::GameBinding).
void RegisterGameTypes();
