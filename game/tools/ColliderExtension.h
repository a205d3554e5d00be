#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/Vector3.h"

namespace Engine {
class SphereCollider;
}

// Random points for placing objects inside a collider's volume, drawn from
// the engine's random generator (so a seed repeats them).
class ColliderExtension {
public:
    // Inside the sphere: its object's position plus a uniform point of the
    // unit ball scaled by the radius times the object's local x scale.
    static Engine::Vector3 RandomPointInSphere(const Engine::SphereCollider& sphere);
    // Each axis drawn uniformly between the bounds' minimum and maximum, x first.
    static Engine::Vector3 RandomPointInBounds(const Engine::Bounds& bounds);
};
