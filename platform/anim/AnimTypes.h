#pragma once

namespace Engine {

// The animation layer's registration function (see EngineTypes.h): the
// animator and timeline player components files may name, and the
// properties the curves drive.
void RegisterAnimTypes();

}  // namespace Engine
