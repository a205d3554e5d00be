#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Renderer.h"

#include <vector>

namespace Engine {

// A polyline through its positions, in its material's colour, drawn as a
// ribbon facing the camera. Its width along the line (0 at the first point,
// 1 at the last) is the width curve's value times the width multiplier.
// Positions are world points, or points in its object's space when
// useWorldSpace is off.
class LineRenderer final : public Renderer {
public:
    static void RegisterType();

    int positionCount() const { return static_cast<int>(m_positions.size()); }
    // New points start at the origin; negative counts count as 0.
    void SetPositionCount(int count);
    // Out of range: logged, nothing changes (GetPosition gives the origin).
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    // Replaces every point (the count follows).
    void SetPositions(std::vector<Vector3> positions) { m_positions = std::move(positions); }
    const std::vector<Vector3>& positions() const { return m_positions; }

    const AnimationCurve& widthCurve() const { return m_widthCurve; }
    void SetWidthCurve(const AnimationCurve& curve) { m_widthCurve = curve; }
    float widthMultiplier() const { return m_widthMultiplier; }
    void SetWidthMultiplier(float m) { m_widthMultiplier = m; }
    // The width at a fraction of the line (0 first point, 1 last).
    float WidthAt(float fraction) const {
        return m_widthCurve.Evaluate(fraction) * m_widthMultiplier;
    }
    bool useWorldSpace() const { return m_useWorldSpace; }
    void SetUseWorldSpace(bool on) { m_useWorldSpace = on; }

    // The points in world space.
    std::vector<Vector3> WorldPositions() const;
    Bounds bounds() const override;
    void PopulateDrawList(WorldDrawList& list, const WorldView& view) const override;

private:
    std::vector<Vector3> m_positions;
    AnimationCurve m_widthCurve = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f);
    float m_widthMultiplier = 1.0f;
    bool m_useWorldSpace = true;
};

}  // namespace Engine
