#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ZBGameplay {

// A chain of cubic Bézier curves sharing their end points: end point, handle,
// handle, end point, ... (3n + 1 control points for n curves), in the object's
// local space. Each end point has a handle rule (its mode) that the editing
// operations keep. Scenes place and configure it; pattern movements and the
// placer evaluate it.
//
// A whole-spline parameter t runs 0..1 over the curves in order, each curve
// taking an equal share of t, or (with m_distributedEvaluation) a share equal
// to its part of the length, measured once when the component is created.
//
// Life cycle:
//   OnCreate   the default shape when there are no points; the length shares.
class Spline final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.Spline";
    static void RegisterType();  // GameplayTypes.cpp

    enum class BezierControlPointMode : std::int32_t {
        Free = 0,      // the handles of an end point move on their own
        Aligned = 1,   // they stay on one line through it, each keeping its length
        Mirrored = 2,  // they are point reflections of each other through it
    };

    Spline();  // the Reset shape

    void OnCreate() override;

    int ControlPointCount() const { return static_cast<int>(m_points.size()); }
    int CurveCount() const { return (ControlPointCount() - 1) / 3; }

    bool Loop() const { return m_loop; }
    // Closing the spline moves its last end point onto the first, which stays
    // where it is (also in world space).
    void SetLoop(bool loop);
    const std::vector<Engine::Vector3>& Points() const { return m_points; }
    void SetPoints(std::vector<Engine::Vector3> points) { m_points = std::move(points); }

    // Stored (local) points; indexes outside the list are refused (logged).
    Engine::Vector3 GetControlPoint(int index) const;
    // Takes a world position with m_isInWorldSpace. Moving an end point moves
    // its handles with it; the opposite handle then follows the point's mode.
    void SetControlPoint(int index, Engine::Vector3 point);
    BezierControlPointMode GetControlPointMode(int index) const;
    void SetControlPointMode(int index, BezierControlPointMode mode);

    // The point at t: local, or world with m_isInWorldSpace.
    Engine::Vector3 GetPoint(float t) const;
    Engine::Vector3 GetPointInternal(float t, bool distributedEvaluation) const;
    // The curve's derivative at t (by equal shares), in local space.
    Engine::Vector3 GetVelocity(float t) const;
    // The point and the derivative at t in world space, whatever m_isInWorldSpace.
    Engine::Vector3 GetWorldPoint(float t) const;
    Engine::Vector3 GetWorldVelocity(float t) const;

    // Length in local units between two parameters (in either order, limited
    // to 0..1), summed over about `accuracy` chords (5 to 1,000).
    float GetLengthApproximately(float startNormalizedT, float endNormalizedT,
                                 int accuracy = 50) const;
    // The nearest of about `accuracy` samples (t = 0, step, 2 step, ... below 1)
    // to worldPos; normalizedT is its parameter (the first of equals).
    Engine::Vector3 FindClosestPoint(Engine::Vector3 worldPos, float& normalizedT,
                                     int accuracy = 100) const;

    // Inserts an end point halfway between end points point - 1 and point,
    // with one-unit handles along x.
    void AddPointAtIndex(int point);

    void InitSpline();
    // A straight line from (1, 0, 0) to (4, 0, 0), both modes Free.
    void Reset();
    bool IsInWorldSpace() const { return m_isInWorldSpace; }

    bool ShowDirection() const { return m_showDirection; }
    bool RenderWhenNotSelected() const { return m_renderWhenNotSelected; }
    Engine::Color GetDirectionColour() const { return m_directionColour; }
    float GetDirectionScale() const { return m_directionScale; }
    int GetDirectionStepSize() const { return m_stepsPerCurve; }

    // Each curve's share of the whole length, from creation.
    const std::vector<float>& SegmentDistribution() const { return m_segmentDistribution; }

private:
    static float AccuracyToStepSize(int accuracy);
    // First control point of the curve holding t, and t within that curve.
    void Locate(float t, bool distributedEvaluation, int& index, float& local) const;
    float Distribute(float t) const;
    void SetControlPointLocal(int index, const Engine::Vector3& point);
    void EnforceMode(int index);
    void ComputeDistribution();

    std::vector<Engine::Vector3> m_points;
    std::vector<BezierControlPointMode> m_modes;
    bool m_loop = false;
    bool m_distributedEvaluation = false;
    bool m_isInWorldSpace = false;
    bool m_showDirection = false;
    Engine::Color m_directionColour = Engine::Color::green();
    std::int32_t m_stepsPerCurve = 10;
    float m_directionScale = 0.5f;
    bool m_renderWhenNotSelected = false;
    std::vector<float> m_segmentDistribution;
    // Running sums of the shares, so distributed evaluation finds its curve
    // by binary search.
    std::vector<float> m_cumulativeDistribution;
};

}  // namespace ZBGameplay
