#pragma once

namespace Engine {

// The physics layer's registration function (see EngineTypes.h): the
// components files may name: "Rigidbody", "BoxCollider", "SphereCollider",
// "CapsuleCollider" and "MeshCollider".
void RegisterPhysicsTypes();

}  // namespace Engine
