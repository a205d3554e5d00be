/*
 * Lists which fields of the physics components the registry knows, and under which names. Each
 * RegisterType is a static member of its class, which lets it take pointers to private fields.
 * RegisterNow gathers the five of them, and RegisterPhysicsTypes passes that function on to the
 * registry.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/RenderFieldCodecs.h"

namespace Engine {

// Settings only: run-time state such as m_force and m_sleeping is left out.
void Rigidbody::RegisterType() {
    ComponentRegistry::Register<Rigidbody>("Rigidbody")
        .Field("m_mass", &Rigidbody::m_mass)
        .Field("m_drag", &Rigidbody::m_drag)
        .Field("m_angularDrag", &Rigidbody::m_angularDrag)
        .Field("m_useGravity", &Rigidbody::m_useGravity)
        .Field("m_isKinematic", &Rigidbody::m_isKinematic);
}

void BoxCollider::RegisterType() {
    ComponentRegistry::Register<BoxCollider>("BoxCollider")
        .Field("m_isTrigger", &BoxCollider::m_isTrigger)
        .Field("m_center", &BoxCollider::m_center)
        .Field("m_size", &BoxCollider::m_size);
}

void SphereCollider::RegisterType() {
    ComponentRegistry::Register<SphereCollider>("SphereCollider")
        .Field("m_isTrigger", &SphereCollider::m_isTrigger)
        .Field("m_center", &SphereCollider::m_center)
        .Field("m_radius", &SphereCollider::m_radius);
}

// m_isTrigger is inherited, so its pointer has the base class's member type and not
// CapsuleCollider's. m_direction is bound raw; shape() is where a value such as 5 becomes 1.
void CapsuleCollider::RegisterType() {
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider")
        .Field("m_isTrigger", &CapsuleCollider::m_isTrigger)
        .Field("m_center", &CapsuleCollider::m_center)
        .Field("m_radius", &CapsuleCollider::m_radius)
        .Field("m_height", &CapsuleCollider::m_height)
        .Field("m_direction", &CapsuleCollider::m_direction);
}

// With m_mesh empty, shape() turns to the object's MeshFilter.
void MeshCollider::RegisterType() {
    ComponentRegistry::Register<MeshCollider>("MeshCollider")
        .Field("m_isTrigger", &MeshCollider::m_isTrigger)
        .Field("m_mesh", &MeshCollider::m_mesh)
        .Field("m_convex", &MeshCollider::m_convex);
}

namespace {

// A new physics component needs its line here, or RegisterPhysicsTypes does not cover it.
void RegisterNow() {
    Rigidbody::RegisterType();
    BoxCollider::RegisterType();
    SphereCollider::RegisterType();
    CapsuleCollider::RegisterType();
    MeshCollider::RegisterType();
}

}  // namespace

// Hands over a function pointer and not finished registrations, so the registry makes the calls.
void RegisterPhysicsTypes() {
    ComponentRegistry::AddStaticRegistration(&RegisterNow);
}

}  // namespace Engine
