#pragma once

namespace Engine::UI {

// The UI layer's registration function (see EngineTypes.h): the rect
// transform, the components files may name ("UI.Canvas", "UI.Image", ...)
// and the properties animator curves may drive on them.
void RegisterUITypes();

}  // namespace Engine::UI
