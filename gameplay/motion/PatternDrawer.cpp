/*
 * Builds its lines in one pass at the first frame and keeps no hold on them afterwards. Each
 * position movement yields two points, which go either to a copy of the prefab or to a line
 * renderer put together here; a prefab that is set wins over the material and width curve.
 */
#include "gameplay/motion/PatternDrawer.h"

#include "gameplay/motion/PatternMovement.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/render/LineRenderer.h"

#include <vector>

namespace ZBGameplay {

void PatternDrawer::OnFirstFrame() {
    for (PatternMovement* movement : GetComponents<PatternMovement>()) {
        if (movement->PatternType() != PatternMovement::TYPE::POSITION) continue;
        // Read once here, so a later ApplyOffset on the movement does not shift its line.
        std::vector<Engine::Vector3> points{movement->GetStart(), movement->GetEnd()};
        if (!m_lineRenderPrefab.empty()) {
            Engine::GameObject* copy =
                Engine::Templates::Instantiate(m_lineRenderPrefab.path, &gameObject());
            if (!copy) return;  // logged; the template will not build the next time either
            if (auto* line = copy->GetComponent<Engine::LineRenderer>()) {
                line->SetPositions(std::move(points));
            } else {
                // The copy stays in place without its points, and the remaining movements are
                // still handled.
                Platform::Log::Warning("gameplay",
                                       "line template '{}' of '{}' has no line renderer",
                                       m_lineRenderPrefab.path, name());
            }
            continue;
        }
        Engine::GameObject* child = Engine::GameObject::Create("LineRender", &gameObject());
        auto* line = child->AddComponent<Engine::LineRenderer>();
        line->SetPositions(std::move(points));
        if (Engine::Material* material = m_lineMat.shared.Get()) line->SetSharedMaterial(material);
        line->SetWidthCurve(m_lineCurve);
    }
}

}  // namespace ZBGameplay
