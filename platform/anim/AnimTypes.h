#pragma once

namespace Engine {

// The animation layer's registration function (see EngineTypes.h): the
// animator component files may name, and the properties its curves drive.
void RegisterAnimTypes();

}  // namespace Engine
