#include "platform/render/LineRenderer.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void LineRenderer::SetPositionCount(int count) {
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
    Bounds b(points.front(), Vector3::zero());
    for (const Vector3& p : points)
        b.Encapsulate(p);
    // Half the widest width on every side.
    float widest = 0.0f;
    for (const Keyframe& k : m_widthCurve.keys())
        widest = std::max(widest, std::fabs(k.value));
    if (m_widthCurve.keys().empty()) widest = 0.0f;
    b.extents += Vector3::one() * (widest * std::fabs(m_widthMultiplier) * 0.5f);
    return b;
}

}  // namespace Engine
