/*
 * Stores a line's points and turns them into camera-facing quads, at most one per segment. Both
 * the bounds and the drawing start from WorldPositions, so they agree on where the points lie
 * whichever space they are kept in. Nothing is cached: each call reads the points, width curve and
 * object transform afresh.
 */
#include "platform/render/LineRenderer.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/render/WorldDrawList.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void LineRenderer::SetPositionCount(int count) {
    // Clamped before the cast, because a negative int would become a huge unsigned size. Points
    // below the new count keep their values.
    m_positions.resize(static_cast<std::size_t>(std::max(0, count)));
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) {
        Platform::Log::Warning("render", "line '{}': position {} set outside its {} points", name(),
                               index, positionCount());
        return;
    }
    m_positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3::zero();
    return m_positions[static_cast<std::size_t>(index)];
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
    if (m_useWorldSpace) return m_positions;
    std::vector<Vector3> out;
    out.reserve(m_positions.size());
    const Matrix4x4 m = transform().localToWorldMatrix();
    for (const Vector3& p : m_positions)
        out.push_back(m.MultiplyPoint3x4(p));
    return out;
}

Bounds LineRenderer::bounds() const {
    const std::vector<Vector3> points = WorldPositions();
    if (points.empty()) return Bounds(transform().position(), Vector3::zero());
    // Starting from the first point keeps the world origin out of the box unless the line reaches
    // it.
    Bounds b(points.front(), Vector3::zero());
    for (const Vector3& p : points)
        b.Encapsulate(p);
    // Half the widest width on every side.
    float widest = 0.0f;
    for (const Keyframe& k : m_widthCurve.keys())
        widest = std::max(widest, std::fabs(k.value));
    if (m_widthCurve.keys().empty()) widest = 0.0f;
    // Keys of 1 and 3 with a multiplier of 0.5 add 3 * 0.5 * 0.5 = 0.75 on each side; fabs keeps a
    // negative width from shrinking the box.
    b.extents += Vector3::one() * (widest * std::fabs(m_widthMultiplier) * 0.5f);
    return b;
}

// A ribbon through the points, turned to face the camera.
void LineRenderer::PopulateDrawList(WorldDrawList& list, const WorldView& view) const {
    const std::vector<Vector3> world = WorldPositions();
    if (world.size() < 2) return;
    float total = 0.0f;
    for (std::size_t i = 1; i < world.size(); ++i)
        total += Vector3::Distance(world[i - 1], world[i]);
    const Material* material = sharedMaterial();
    WorldSurface surface;
    surface.texture = material ? material->mainTexture() : nullptr;
    surface.flipV = true;
    surface.emission = material ? material->emission() : Color::clear();
    surface.color = materialColor();
    surface.blended = surface.color.a < 1.0f;
    list.BeginTriangles(surface);
    float along = 0.0f;
    for (std::size_t i = 1; i < world.size(); ++i) {
        const Vector3 a = world[i - 1], b = world[i];
        const float length = Vector3::Distance(a, b);
        // Segments of length 1 and 3 span the fractions 0 to 0.25 and 0.25 to 1. A total of 0
        // cannot be divided by, hence the fixed values.
        const float fa = total > 0.0f ? along / total : 0.0f;
        along += length;
        const float fb = total > 0.0f ? along / total : 1.0f;
        const Vector3 toward =
            view.orthographic ? view.rotation * Vector3::forward() : (a + b) * 0.5f - view.position;
        const Vector3 side = Vector3::Cross(b - a, toward).normalized();
        // A segment skipped here has already added its length to along, so the widths after it do
        // not shift.
        if (side == Vector3::zero()) continue;  // seen end on
        const Vector3 n = (-toward).normalized();
        const float wa = WidthAt(fa) * 0.5f, wb = WidthAt(fb) * 0.5f;
        list.AddQuad({WorldDrawVertex::At(a + side * wa, n, 0, 0),
                      WorldDrawVertex::At(b + side * wb, n, 1, 0),
                      WorldDrawVertex::At(b - side * wb, n, 1, 1),
                      WorldDrawVertex::At(a - side * wa, n, 0, 1)});
    }
}

}  // namespace Engine
