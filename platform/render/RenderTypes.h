#pragma once

namespace Engine {

// The render layer's registration function (see EngineTypes.h): the
// components files may name ("MeshFilter", "MeshRenderer",
// "SkinnedMeshRenderer", "SpriteRenderer", "LineRenderer", "Light"), the
// packaged material type ("Material") and the properties animator curves
// may drive on them: "Light" "intensity" and "color.r" (.g, .b);
// "SpriteRenderer" "color.r" (.g, .b, .a); and on "Renderer" (any of them) or
// "MeshRenderer", "SpriteRenderer", "LineRenderer" by name,
// "material.color.r" (.g, .b, .a), the colour of the renderer's own material
// (made from its shared one on the first write).
void RegisterRenderTypes();

}  // namespace Engine
