/*
 * Shows a button's state on its target graphic and turns pointer events into calls. Pointer,
 * enable, setter and late-update paths lead to Show, which works out the state and writes the
 * graphic's colour and scale as the graphic's own values times the state's. It remembers the last
 * values it wrote, so it can tell its own output from a change made elsewhere. Clicks go through
 * Press, the same way as clicks from code.
 */
#include "platform/ui/Button.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace Engine::UI {

namespace {

Color Tinted(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Exact on purpose: it recognises a value this button wrote itself, and a tolerance would mistake
// a small outside change for its own.
bool SameColor(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool SameVector(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

bool Button::IsInteractable() const {
    return m_interactable && isActiveAndEnabled() &&
           CanvasGroup::EffectOn(gameObject()).interactable;
}

void Button::SetInteractable(bool on) {
    m_interactable = on;
    // Forgets the held press, so the later release finds m_pressed false and runs no release
    // calls.
    if (!on) m_pressed = false;
    // Skipped while off, since Show would tint again a graphic that OnDisable has put back.
    if (isActiveAndEnabled()) Show();
}

Button::State Button::state() const {
    if (!IsInteractable()) return State::Disabled;
    return m_pressed ? State::Pressed : State::Normal;
}

void Button::SetTransition(Transition transition) {
    m_transition = transition;
    if (isActiveAndEnabled()) Show();
}

void Button::SetTargetGraphic(Graphic* graphic) {
    m_targetGraphic = graphic;
    if (isActiveAndEnabled()) Show();
}

void Button::SetColors(const ButtonColors& colors) {
    m_colors = colors;
    if (isActiveAndEnabled()) Show();
}

void Button::SetScales(const ButtonScales& scales) {
    m_scales = scales;
    if (isActiveAndEnabled()) Show();
}

void Button::Press() {
    if (!IsInteractable()) return;
    // The persistent calls may destroy this button; onClick is a member, so it is touched only if
    // the reference still holds.
    const Ref<Button> self(this);
    m_onClick.Invoke();
    if (self) onClick.Invoke();
}

void Button::OnPointerDown(const PointerEventData&) {
    // Read before the calls run, which come last so that the state is already set and shown when
    // they do.
    const bool press = IsInteractable();
    if (press) m_pressed = true;
    Show();
    if (press) m_onPointerDown.Invoke();
}

void Button::OnPointerUp(const PointerEventData&) {
    // Only the release of a press it took: a press refused never lets go.
    const bool release = m_pressed;
    m_pressed = false;
    Show();
    if (release) m_onPointerUp.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::OnEnable() {
    Show();
}

void Button::OnDisable() {
    m_pressed = false;
    // With restore set, neither tint nor scale applies, so Show takes the branches that write the
    // base values back.
    Show(true);
}

void Button::OnLateUpdate() {
    Show();
}

void Button::Show(bool restore) {
    Graphic* target = m_targetGraphic.Get();
    Graphic* shown = m_shownOn.Get();
    // A new target: the old one gets its own colour and scale back first.
    if (shown && shown != target) {
        // Restores only a colour that is still the one written here; a colour set by someone else
        // stays.
        if (m_tinted && SameColor(shown->color(), m_writtenColor)) shown->SetColor(m_baseColor);
        if (m_scaled && SameVector(shown->transform().localScale(), m_writtenScale))
            shown->transform().SetLocalScale(m_baseScale);
        m_tinted = m_scaled = false;
    }
    m_shownOn = target;
    if (!target) return;

    const bool tint = !restore && (m_transition == Transition::ColorTint ||
                                   m_transition == Transition::ColorTintAndScale);
    const bool scale = !restore && (m_transition == Transition::Scale ||
                                    m_transition == Transition::ColorTintAndScale);
    const State now = state();

    // Someone else set the colour or scale since it was last written: that is the graphic's own
    // now.
    const Color color = target->color();
    if (!m_tinted || !SameColor(color, m_writtenColor)) m_baseColor = color;
    if (tint) {
        const Color& t = now == State::Pressed    ? m_colors.pressed
                         : now == State::Disabled ? m_colors.disabled
                                                  : m_colors.normal;
        // Multiplies the base, not the current colour, so repeated frames do not darken it
        // further: red 0.5 with pressed 0.78 writes 0.39 each time.
        m_writtenColor = Tinted(m_baseColor, t);
        // Show runs every late update, so the graphic is written only when the value differs.
        if (!SameColor(color, m_writtenColor)) target->SetColor(m_writtenColor);
    } else if (m_tinted && SameColor(color, m_writtenColor)) {
        target->SetColor(m_baseColor);
    }
    m_tinted = tint;

    Transform& t = target->transform();
    const Vector3 size = t.localScale();
    if (!m_scaled || !SameVector(size, m_writtenScale)) m_baseScale = size;
    if (scale) {
        const float s = now == State::Pressed    ? m_scales.pressed
                        : now == State::Disabled ? m_scales.disabled
                                                 : m_scales.normal;
        // The same scheme as the colour: a base of 2 pressed at 0.95 gives 1.9, and stays there.
        m_writtenScale = m_baseScale * s;
        if (!SameVector(size, m_writtenScale)) t.SetLocalScale(m_writtenScale);
    } else if (m_scaled && SameVector(size, m_writtenScale)) {
        t.SetLocalScale(m_baseScale);
    }
    m_scaled = scale;
}

}  // namespace Engine::UI
