/*
 * Combines the canvas groups at and above an object into one effect, by collecting the enabled
 * ones upward and applying them from the outermost down.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine::UI {

void CanvasGroup::SetAlpha(float alpha) {
    // NaN would pass through clamp, so any non-finite alpha becomes 1.
    m_alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
}

CanvasGroup::Effect CanvasGroup::Apply(const Effect& above) const {
    Effect e = m_ignoreParentGroups ? Effect{} : above;
    // Alphas multiply: 0.5 above and 0.5 here leave 0.25.
    e.alpha *= m_alpha;
    e.interactable = e.interactable && m_interactable;
    e.blocksRaycasts = e.blocksRaycasts && m_blocksRaycasts;
    return e;
}

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject& object) {
    // Nearest first; applied from the farthest one that counts down to the nearest.
    std::vector<const CanvasGroup*> groups;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (const CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            groups.push_back(g);
            // Apply would discard everything above such a group, so the climb ends after this
            // object.
            stop = stop || g->m_ignoreParentGroups;
        }
        if (stop) break;
    }
    Effect e;
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        e = (*it)->Apply(e);
    return e;
}

}  // namespace Engine::UI
