#pragma once

namespace Engine {

// The render layer's registration function (see EngineTypes.h): the
// components files may name ("MeshFilter", "MeshRenderer",
// "SkinnedMeshRenderer", "SpriteRenderer", "LineRenderer", "Light"), the
// packaged material type ("Material") and the properties animator curves
// may drive on them.
void RegisterRenderTypes();

}  // namespace Engine
