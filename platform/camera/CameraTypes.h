#pragma once

namespace Engine {

// The camera layer's registration function (see EngineTypes.h): "Camera",
// "VirtualCamera" and "VirtualCameraNoise", which scene files may name.
void RegisterCameraTypes();

}  // namespace Engine
