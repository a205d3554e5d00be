#pragma once

#include "platform/ui/UIBehaviour.h"

namespace Engine::UI {

// Settings for everything under its object: an alpha that multiplies the
// graphics' own, whether buttons under it take presses (interactable), and
// whether its graphics stop presses at all (blocksRaycasts: off, presses go
// through to what is below). Groups above it count too (alpha multiplies,
// the two switches must all be on) unless it ignores them. A disabled group
// counts for nothing.
class CanvasGroup final : public UIBehaviour {
public:
    CanvasGroup() : UIBehaviour(CANVAS_GROUP) {}
    static void RegisterType();

    float alpha() const { return m_alpha; }
    // Kept within 0..1.
    void SetAlpha(float alpha);
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on) { m_interactable = on; }
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { m_blocksRaycasts = on; }
    bool ignoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool on) { m_ignoreParentGroups = on; }

    // What the groups at and above the object allow, as of now.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const GameObject& object);
    // This group's own setting applied over what its parents allow.
    Effect Apply(const Effect& above) const;

private:
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

}  // namespace Engine::UI
