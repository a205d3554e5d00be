/*
 * Random placement points: a uniform point of the unit ball is scaled and moved onto a sphere, or
 * each axis is drawn inside a box.
 */
#include "game/tools/ColliderExtension.h"

#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/physics/SphereCollider.h"

#include <cmath>

using Engine::Random;
using Engine::Vector3;

namespace {

// Uniform in the unit ball: draws in the enclosing cube until one lands inside.
Vector3 InsideUnitSphere() {
    // The ball fills about 52% of the cube, so two rounds are usual.
    for (;;) {
        const Vector3 p(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f),
                        Random::Range(-1.0f, 1.0f));
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

}  // namespace

Vector3 ColliderExtension::RandomPointInSphere(const Engine::SphereCollider& sphere) {
    const Engine::Transform& t = sphere.transform();
    // Radius 0.5 at x scale 4 reaches 2 units from the object's position.
    return t.position() + InsideUnitSphere() * (sphere.radius() * t.localScale().x);
}

Vector3 ColliderExtension::RandomPointInBounds(const Engine::Bounds& bounds) {
    const Vector3 lo = bounds.min(), hi = bounds.max();
    // Separate statements fix the draw order, which function arguments would not.
    const float x = Random::Range(lo.x, hi.x);
    const float y = Random::Range(lo.y, hi.y);
    const float z = Random::Range(lo.z, hi.z);
    return Vector3(x, y, z);
}
