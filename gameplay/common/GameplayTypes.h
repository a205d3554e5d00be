#pragma once

namespace ZBGameplay {

// The gameplay layer's registration function (see Engine::RegisterEngineTypes):
// the toolkit's scene components, named "ZBGameplay.<Name>" in files.
void RegisterGameplayTypes();

}  // namespace ZBGameplay
