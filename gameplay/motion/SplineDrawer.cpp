/*
 * Samples a spline into a list of points and hands it to a line renderer. The first frame obtains
 * the renderer and keeps a handle to it, and Fill replaces its whole list of positions, then and
 * on later physics steps when live updating is on. Both handles are resolved again at each use, so
 * the spline or the line may go away in between.
 */
#include "gameplay/motion/SplineDrawer.h"

#include "gameplay/motion/Spline.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/render/LineRenderer.h"

#include <cmath>
#include <vector>

namespace ZBGameplay {

// Each early return before m_lr is set leaves it null, and OnFixedUpdate then has nothing to
// refill.
void SplineDrawer::OnFirstFrame() {
    if (!m_spline) {
        Platform::Log::Error("gameplay", "Spline is null ('{}')", name());
        return;
    }
    if (!m_lineRenderPrefab.empty()) {
        Engine::GameObject* line =
            Engine::Templates::Instantiate(m_lineRenderPrefab.path, &gameObject());
        if (!line) return;  // logged
        m_lr = line->GetComponent<Engine::LineRenderer>();
        if (!m_lr) {
            Platform::Log::Warning("gameplay", "line template '{}' of '{}' has no line renderer",
                                   m_lineRenderPrefab.path, name());
            return;
        }
        Fill(*m_lr);
        return;
    }
    Engine::GameObject* child = Engine::GameObject::Create("LineRender", &gameObject());
    Engine::LineRenderer* line = child->AddComponent<Engine::LineRenderer>();
    m_lr = line;
    Fill(*line);
    // An empty material slot leaves the new renderer with the material it already has.
    if (Engine::Material* material = m_lineMat.shared.Get()) line->SetSharedMaterial(material);
    line->SetWidthCurve(m_lineCurve);
}

void SplineDrawer::OnFixedUpdate() {
    if (!m_updateInRealtime) return;
    if (Engine::LineRenderer* line = m_lr.Get()) Fill(*line);
}

Engine::LineRenderer* SplineDrawer::LineRender() const {
    return m_lr.Get();
}

void SplineDrawer::Fill(Engine::LineRenderer& line) const {
    const Spline* spline = m_spline.Get();
    if (!spline) return;  // destroyed since: the line keeps its last shape
    std::vector<Engine::Vector3> points;
    // A negative or NaN accuracy fails this test, so the line receives an empty list.
    if (m_accuracy >= 0.0f) {
        // truncate(accuracy) + 1 samples, t accumulated step by step.
        double count = std::floor(static_cast<double>(m_accuracy)) + 1.0;
        // Compared while still a double, because a huge accuracy would not fit the int the loop
        // counts with.
        if (count > MAX_POINTS) {
            Platform::Log::Warning("gameplay",
                                   "spline drawer '{}': accuracy {} draws only {} points", name(),
                                   m_accuracy, MAX_POINTS);
            count = MAX_POINTS;
        }
        // Accuracy 100 gives 101 points 0.01 apart. A fractional one stops short of the end: 2.5
        // gives 3 points, at 0, 0.4 and 0.8.
        const float step = 1.0f / m_accuracy;
        points.reserve(static_cast<std::size_t>(count));
        // On the spline wherever the two objects stand: its world points, in
        // the line's own space when the line does not draw in world space.
        const bool world = line.useWorldSpace();
        const Engine::Transform& space = line.transform();
        float t = 0.0f;
        for (int k = 0; k < static_cast<int>(count); ++k, t += step) {
            const Engine::Vector3 p = spline->GetWorldPoint(t);
            points.push_back(world ? p : space.InverseTransformPoint(p));
        }
    }
    line.SetPositions(std::move(points));
}

}  // namespace ZBGameplay
