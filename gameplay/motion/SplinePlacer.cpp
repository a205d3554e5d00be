/*
 * Spawns copies of a template along a spline in a single pass and parents them to this object. A
 * missing spline and an empty template are both logged before the pass gives up, so one run
 * reports both.
 */
#include "gameplay/motion/SplinePlacer.h"

#include "gameplay/motion/DirectionAxis.h"
#include "gameplay/motion/Spline.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"

namespace ZBGameplay {

void SplinePlacer::OnFirstFrame() {
    Spline* spline = m_spline.Get();
    if (!spline) Platform::Log::Error("gameplay", "Spline is null ('{}')", name());
    if (m_objectToSpawn.empty())
        Platform::Log::Error("gameplay", "Object to spawn on spline is null ('{}')", name());
    if (!spline || m_objectToSpawn.empty()) return;
    // Written as a negated comparison so that a not-a-number density also returns here.
    if (!(m_density > 0.0f)) return;

    // A density of 3 puts copies at t = 0, 1/3 and 2/3; 2.5 puts three at 0, 0.4 and 0.8.
    const float step = 1.0f / m_density;
    float t = 0.0f;
    for (int k = 0; static_cast<float>(k) < m_density; ++k, t += step) {
        // At the spline's world point, whatever space the spline evaluates in.
        const Engine::Vector3 position = spline->GetWorldPoint(t);
        Engine::GameObject* placed = Engine::Templates::Instantiate(
            m_objectToSpawn.path, position, Engine::Quaternion::identity(), &gameObject());
        if (!placed) return;  // logged; the template will not build the next time either
        if (m_faceDirection) {
            placed->transform().LookAt(position + spline->GetWorldVelocity(t),
                                       DirectionAxis(transform(), m_rotationDirection));
        }
    }
}

}  // namespace ZBGameplay
