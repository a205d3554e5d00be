/*
 * Computes where a UI rectangle lands by climbing to the nearest rect transform above, or to the
 * screen, and placing each level inside the one above it on the way back. PlaceIn does the
 * arithmetic for one level, ComputePlacement finds the parent to give it, and rect() converts the
 * result to the object's own units. Nothing is cached here, so each query repeats the climb with
 * the current values. Rotation stays out of this path and is answered separately by TurnAt.
 */
#include "platform/ui/RectTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace Engine::UI {

namespace {

Rect ScreenRect() {
    return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// A zero scale gives a size of 0 in rect() instead of infinity or NaN.
float SafeDivide(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}

}  // namespace

// The pivot lies pivot × sizeDelta from the lower-left corner: size 100, pivot 0.5 and position 0
// give -50 here and 50 in offsetMax().
Vector2 RectTransform::offsetMin() const {
    return m_anchoredPosition - Vector2::Scale(m_sizeDelta, m_pivot);
}

Vector2 RectTransform::offsetMax() const {
    return m_anchoredPosition + Vector2::Scale(m_sizeDelta, Vector2::one() - m_pivot);
}

// Moving this corner by `offset` takes it off the size, and the position shifts by the share that
// keeps offsetMax() unchanged. At pivot 0.5, going from -50 to -30 turns width 100 into 80 and x 0
// into 10, so the right edge stays at 50.
void RectTransform::SetOffsetMin(const Vector2& v) {
    const Vector2 offset = v - offsetMin();
    m_sizeDelta -= offset;
    m_anchoredPosition += Vector2::Scale(offset, Vector2::one() - m_pivot);
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    const Vector2 offset = v - offsetMax();
    m_sizeDelta += offset;
    m_anchoredPosition += Vector2::Scale(offset, m_pivot);
}

void RectTransform::Stretch() {
    m_anchorMin = Vector2::zero();
    m_anchorMax = Vector2::one();
    m_sizeDelta = Vector2::zero();
    m_anchoredPosition = Vector2::zero();
}

void RectTransform::SetAnchorPreset(AnchorPreset preset) {
    // Per axis: a fixed fraction, or < 0 for stretched across the parent.
    struct Axes {
        float x, y;
    };
    constexpr float STRETCH = -1.0f;
    // Indexed by the enum's value, so the rows must keep the order of AnchorPreset.
    static constexpr Axes AXES[] = {
        {0.0f, 1.0f},       {0.5f, 1.0f},    {1.0f, 1.0f},     // top
        {0.0f, 0.5f},       {0.5f, 0.5f},    {1.0f, 0.5f},     // middle
        {0.0f, 0.0f},       {0.5f, 0.0f},    {1.0f, 0.0f},     // bottom
        {STRETCH, 1.0f},    {STRETCH, 0.5f}, {STRETCH, 0.0f},  // bands across
        {0.0f, STRETCH},    {0.5f, STRETCH}, {1.0f, STRETCH},  // bands down
        {STRETCH, STRETCH},
    };
    const auto index = static_cast<std::size_t>(preset);
    // A negative value wraps to a huge index, so this one test refuses both ends and leaves the
    // transform unchanged.
    if (index >= std::size(AXES)) return;
    const Axes a = AXES[index];
    auto axis = [](float fixed, float& min, float& max, float& pivot) {
        min = fixed < 0.0f ? 0.0f : fixed;
        max = fixed < 0.0f ? 1.0f : fixed;
        pivot = fixed < 0.0f ? 0.5f : fixed;
    };
    axis(a.x, m_anchorMin.x, m_anchorMax.x, m_pivot.x);
    axis(a.y, m_anchorMin.y, m_anchorMax.y, m_pivot.y);
}

RectTransform::Placement RectTransform::PlaceIn(const Placement& parent) const {
    const Rect& p = parent.world;
    const Vector2 sp = parent.scale;
    const Vector3& local = localPosition();
    const Vector3& scale3 = localScale();
    const Vector2 ls{scale3.x, scale3.y};
    const Vector2 aMin = p.min() + Vector2::Scale(p.size(), m_anchorMin);
    const Vector2 aMax = p.min() + Vector2::Scale(p.size(), m_anchorMax);
    // The gap between the anchors is already in pixels; only sizeDelta needs the parent's scale.
    // With a parent 200 pixels wide at x 0, scale 2, both anchors and pivot at 0.5, sizeDelta 100
    // and anchoredPosition 10, the size is 200, the pivot lands at 120 and the left edge at 20.
    const Vector2 size = Vector2::Scale(aMax - aMin + Vector2::Scale(m_sizeDelta, sp), ls);
    const Vector2 pivotAt = aMin + Vector2::Scale(aMax - aMin, m_pivot) +
                            Vector2::Scale(m_anchoredPosition + Vector2(local.x, local.y), sp);
    const Vector2 min = pivotAt - Vector2::Scale(size, m_pivot);
    return {Rect(min.x, min.y, size.x, size.y), Vector2::Scale(sp, ls)};
}

bool RectTransform::TurnAt(const Rect& world, Affine2D& out) const {
    const Quaternion& q = localRotation();
    if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) return false;
    // Where the X axis goes, from the rotation matrix: no angle is computed.
    const float sin = 2.0f * (q.x * q.y + q.w * q.z);
    const float cos = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    // A tilt out of the screen shortens the projected X axis; dividing by its length leaves a pure
    // turn without that shrinking.
    const float length = std::hypot(cos, sin);
    if (!(length > 1e-6f)) return false;  // the X axis points out of the screen
    out = Affine2D::Rotation(world.min() + Vector2::Scale(world.size(), m_pivot), cos / length,
                             sin / length);
    return true;
}

RectTransform::Placement RectTransform::ComputePlacement() const {
    // Tested before the climb, so a root canvas is placed in the screen whatever lies above it.
    if (Canvas::IsRootCanvasObject(gameObject())) {
        return PlaceIn({ScreenRect(), Vector2::one() * Canvas::ScaleFactorOf(gameObject())});
    }
    // An object with a plain transform between two rect transforms passes its parent's on.
    for (Transform* up = parent(); up; up = up->parent()) {
        if (const auto* rt = RectTransform::Of(up)) return PlaceIn(rt->ComputePlacement());
    }
    return PlaceIn({ScreenRect(), Vector2::one()});
}

Rect RectTransform::rect() const {
    const Placement at = ComputePlacement();
    // The scale includes localScale, which the pixel size was also multiplied by, so it cancels
    // out: scaling an object by a nonzero factor leaves its rect() the same.
    const float w = SafeDivide(at.world.width, at.scale.x);
    const float h = SafeDivide(at.world.height, at.scale.y);
    return {-m_pivot.x * w, -m_pivot.y * h, w, h};
}

void RectTransform::CopyFrom(const Transform& other) {
    Transform::CopyFrom(other);
    // A plain transform has no rectangle to give, so the current anchors, pivot, size and position
    // stay. The layout results and the component list are not copied here in either case.
    if (const auto* rt = dynamic_cast<const RectTransform*>(&other)) {
        m_anchorMin = rt->m_anchorMin;
        m_anchorMax = rt->m_anchorMax;
        m_pivot = rt->m_pivot;
        m_sizeDelta = rt->m_sizeDelta;
        m_anchoredPosition = rt->m_anchoredPosition;
    }
}

}  // namespace Engine::UI
