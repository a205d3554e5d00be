/*
 * Evaluates a chain of cubic Bezier curves in which neighbours share an end point, and edits its
 * control points while keeping the handles around each end point consistent. Every third stored
 * point is an end point, the two between are handles, and m_modes holds one entry per end point. A
 * position query goes through Locate, which picks the curve and its local parameter, and then
 * Bezier; with distributed evaluation Distribute first remaps t by the curves' shares of the
 * length. Those shares come from ComputeDistribution, run by OnCreate; the editing methods here do
 * not refresh them, so they describe the points as last measured.
 */
#include "gameplay/motion/Spline.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZBGameplay {

namespace {

using Engine::Vector3;

constexpr const char* LOG = "gameplay";
constexpr int DISTRIBUTION_ACCURACY = 100;

// The four weights sum to 1: at t = 0 only p0 counts, at t = 1 only p3, and at 0.5 they are 1/8,
// 3/8, 3/8, 1/8.
Vector3 Bezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
               float t) {
    t = Engine::Mathf::Clamp01(t);
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

// Zero at t = 0 when p1 lies on p0, and at t = 1 when p2 lies on p3; RoadMesh::Cut falls back on a
// chord for that case.
Vector3 BezierDerivative(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                         float t) {
    t = Engine::Mathf::Clamp01(t);
    const float u = 1.0f - t;
    return 3.0f * u * u * (p1 - p0) + 6.0f * u * t * (p2 - p1) + 3.0f * t * t * (p3 - p2);
}

}  // namespace

Spline::Spline() {
    Reset();
}

void Spline::OnCreate() {
    InitSpline();
    const int count = ControlPointCount();
    // Each curve after the first adds three points, so 4, 7 and 10 fit, while 8 leaves one over.
    if (count < 4 || (count - 1) % 3 != 0) {
        Platform::Log::Warning(LOG,
                               "spline on '{}' has {} control points; a spline needs 3n + 1 "
                               "(at least 4), the rest are not evaluated",
                               name(), count);
    }
    const std::size_t endPoints = static_cast<std::size_t>(std::max(CurveCount(), 0)) + 1;
    if (count >= 4 && m_modes.size() != endPoints) {
        Platform::Log::Warning(LOG,
                               "spline on '{}' has {} point modes for {} end points; "
                               "missing ones are Free",
                               name(), m_modes.size(), endPoints);
        // Cuts surplus modes as well as adding missing ones; those that fit keep their order.
        m_modes.resize(endPoints, BezierControlPointMode::Free);
    }
    // Comes after InitSpline, which may still supply the points to be measured.
    ComputeDistribution();
}

// Closing the loop gives both ends one mode and one place. Setting point 0 to its own value makes
// a zero delta, so no handle shifts, but it copies point 0 onto the last point and lets
// EnforceMode work across the seam.
void Spline::SetLoop(bool loop) {
    m_loop = loop;
    if (!loop || m_modes.empty() || ControlPointCount() < 4) return;
    m_modes.back() = m_modes.front();
    // The stored point is local: re-applied as it is, not as a world position.
    SetControlPointLocal(0, m_points[0]);
}

// Returns the stored local point even with m_isInWorldSpace set, whereas SetControlPoint then
// takes a world position.
Vector3 Spline::GetControlPoint(int index) const {
    if (index < 0 || index >= ControlPointCount()) {
        Platform::Log::Warning(LOG, "spline on '{}': no control point {}", name(), index);
        return Vector3::zero();
    }
    return m_points[static_cast<std::size_t>(index)];
}

void Spline::SetControlPoint(int index, Vector3 point) {
    if (m_isInWorldSpace) point = transform().InverseTransformPoint(point);
    SetControlPointLocal(index, point);
}

void Spline::SetControlPointLocal(int index, const Vector3& point) {
    const int count = ControlPointCount();
    if (index < 0 || index >= count || count < 4) {
        Platform::Log::Warning(LOG, "spline on '{}': no control point {} to set", name(), index);
        return;
    }
    auto& p = m_points;
    // An end point carries its adjacent handles along by the same delta, which keeps the shape
    // around it: of 7 points, moving 3 also shifts 2 and 4. In a loop the first and last points
    // are one place, so moving 0 shifts 1 and 5 and writes 6 too.
    if (index % 3 == 0) {
        const Vector3 delta = point - p[index];
        if (m_loop) {
            if (index == 0) {
                p[1] += delta;
                p[count - 2] += delta;
                p[count - 1] = point;
            } else if (index == count - 1) {
                p[0] = point;
                p[1] += delta;
                p[index - 1] += delta;
            } else {
                p[index - 1] += delta;
                p[index + 1] += delta;
            }
        } else {
            if (index > 0) p[index - 1] += delta;
            if (index + 1 < count) p[index + 1] += delta;
        }
    }
    p[index] = point;
    EnforceMode(index);
}

Spline::BezierControlPointMode Spline::GetControlPointMode(int index) const {
    // Groups an end point with its two handles: 0 and 1 give mode 0, and 2, 3 and 4 give mode 1.
    // Index -1 would also give 0, hence the separate test for negatives.
    const int m = (index + 1) / 3;
    if (index < 0 || m >= static_cast<int>(m_modes.size())) {
        Platform::Log::Warning(LOG, "spline on '{}': no mode for control point {}", name(), index);
        return BezierControlPointMode::Free;
    }
    return m_modes[static_cast<std::size_t>(m)];
}

void Spline::SetControlPointMode(int index, BezierControlPointMode mode) {
    const int m = (index + 1) / 3;
    if (index < 0 || index >= ControlPointCount() || m >= static_cast<int>(m_modes.size())) {
        Platform::Log::Warning(LOG, "spline on '{}': no mode for control point {}", name(), index);
        return;
    }
    m_modes[static_cast<std::size_t>(m)] = mode;
    if (m_loop) {
        if (m == 0) {
            m_modes.back() = mode;
        } else if (m == static_cast<int>(m_modes.size()) - 1) {
            m_modes.front() = mode;
        }
    }
    EnforceMode(index);
}

// Rewrites the handle opposite the edited one. Free end points are left alone, as are the two ends
// of an open spline, which have a handle on one side only.
void Spline::EnforceMode(int index) {
    const int count = ControlPointCount();
    const int m = (index + 1) / 3;
    if (count < 4 || m >= static_cast<int>(m_modes.size())) return;
    const BezierControlPointMode mode = m_modes[static_cast<std::size_t>(m)];
    if (mode == BezierControlPointMode::Free || (!m_loop && (m == 0 || m == CurveCount()))) return;

    const int middle = 3 * m;
    int fixed;
    int enforced;
    // The edited side wins: index 2 or 3 keeps handle 2 and moves 4, index 4 keeps 4 and moves 2.
    // At a loop's seam the neighbours wrap to 1 and count - 2, skipping the duplicated end point.
    if (index <= middle) {
        fixed = middle - 1;
        if (fixed < 0) fixed = count - 2;
        enforced = middle + 1;
        if (enforced >= count) enforced = 1;
    } else {
        fixed = middle + 1;
        if (fixed >= count) fixed = 1;
        enforced = middle - 1;
        if (enforced < 0) enforced = count - 2;
    }
    auto& p = m_points;
    // Continues the line from the fixed handle through the end point. With the fixed handle at x =
    // 2 and the end point at 3, the other lands at 4; Aligned keeps that handle's own distance
    // instead, so one 5 away lands at 8.
    Vector3 tangent = p[middle] - p[fixed];
    if (mode == BezierControlPointMode::Aligned)
        tangent = tangent.normalized() * Vector3::Distance(p[middle], p[enforced]);
    p[enforced] = p[middle] + tangent;
}

// Turns a share of the length into the raw parameter, in which each curve spans 1/n. With shares
// 0.25 and 0.75, t = 0.5 falls in the second curve a third of the way along, giving 0.5 + 0.5 ×
// 0.25 / 0.75 = 0.667. Within a curve the mapping is linear, so speed there still varies.
float Spline::Distribute(float t) const {
    const std::size_t n = m_segmentDistribution.size();
    if (n == 0) return t;
    const float s = 1.0f / static_cast<float>(n);
    // The first curve whose running share is not below t; the last one past them all.
    const auto found =
        std::lower_bound(m_cumulativeDistribution.begin(), m_cumulativeDistribution.end(), t);
    // Rounding can leave the last running share just below 1; a t above it finds the end of the
    // table and must still use the last curve.
    const std::size_t k =
        std::min(static_cast<std::size_t>(found - m_cumulativeDistribution.begin()), n - 1);
    const float before = k > 0 ? m_cumulativeDistribution[k - 1] : 0.0f;
    const float share = m_segmentDistribution[k];
    // A curve of no length is passed at its start.
    const float within = share > 0.0f ? s * (t - before) / share : 0.0f;
    return s * static_cast<float>(k) + within;
}

// Callers must have checked for at least four points, or count - 4 is negative. For two curves, u
// = 0.667 scales to 1.333: index 3, local 0.333.
void Spline::Locate(float t, bool distributedEvaluation, int& index, float& local) const {
    const int count = ControlPointCount();
    const int n = CurveCount();
    if (t >= 1.0f) {
        index = count - 4;
        local = 1.0f;
        return;
    }
    float u = distributedEvaluation ? Distribute(t) : t;
    if (!(u > 0.0f)) u = 0.0f;  // not a number counts as the start
    const float scaled = u * static_cast<float>(n);
    const int whole = static_cast<int>(scaled);
    // The remapped u can reach 1 although t is below it; without this, whole would equal n and the
    // index would run past the last curve.
    if (u >= 1.0f || whole >= n) {
        index = count - 4;
        local = 1.0f;
        return;
    }
    index = 3 * whole;
    local = scaled - static_cast<float>(whole);
}

Vector3 Spline::GetPointInternal(float t, bool distributedEvaluation) const {
    if (ControlPointCount() < 4) return m_points.empty() ? Vector3::zero() : m_points.front();
    int i = 0;
    float local = 0.0f;
    Locate(t, distributedEvaluation, i, local);
    return Bezier(m_points[i], m_points[i + 1], m_points[i + 2], m_points[i + 3], local);
}

Vector3 Spline::GetPoint(float t) const {
    const Vector3 local = GetPointInternal(t, m_distributedEvaluation);
    return m_isInWorldSpace ? transform().TransformPoint(local) : local;
}

// The derivative is by the curve's local parameter, without the factor n that a derivative by t
// would carry.
Vector3 Spline::GetVelocity(float t) const {
    if (ControlPointCount() < 4) return Vector3::zero();
    int i = 0;
    float local = 0.0f;
    Locate(t, false, i, local);
    return BezierDerivative(m_points[i], m_points[i + 1], m_points[i + 2], m_points[i + 3], local);
}

Vector3 Spline::GetWorldPoint(float t) const {
    return transform().TransformPoint(GetPointInternal(t, m_distributedEvaluation));
}

Vector3 Spline::GetWorldVelocity(float t) const {
    return transform().TransformVector(GetVelocity(t));
}

// Accuracy 100 gives 0.01; 5 or less gives the coarsest step, 0.2, and above 1000 the step stays
// at 0.001. Zero and below are caught before the division.
float Spline::AccuracyToStepSize(int accuracy) {
    if (accuracy <= 0) return 0.2f;
    return Engine::Mathf::Clamp(1.0f / static_cast<float>(accuracy), 0.001f, 0.2f);
}

// Sums chords in local space over the raw parameter, since the distribution tables are themselves
// built from this result. The two ends may come in either order and are limited to 0..1.
float Spline::GetLengthApproximately(float startNormalizedT, float endNormalizedT,
                                     int accuracy) const {
    const float step = AccuracyToStepSize(accuracy);
    const float lo = std::max(std::min(startNormalizedT, endNormalizedT), 0.0f);
    const float hi = std::min(std::max(startNormalizedT, endNormalizedT), 1.0f);
    // The step is a fraction of the span, so a short span gets about as many samples as a long
    // one.
    const float h = (hi - lo) * step;
    Vector3 prev = GetPointInternal(lo, false);
    float sum = 0.0f;
    if (h > 0.0f) {
        // Bounded as well: on a span of a few float steps, t += h may not move t.
        const int limit = static_cast<int>(2.0f / step) + 2;
        int samples = 0;
        for (float t = lo + h; t < hi && samples < limit; t += h, ++samples) {
            const Vector3 p = GetPointInternal(t, false);
            sum += Vector3::Distance(p, prev);
            prev = p;
        }
    }
    // The last chord ends exactly at hi, whatever rounding did to t; for an empty span it is the
    // whole result, zero.
    return sum + Vector3::Distance(prev, GetPointInternal(hi, false));
}

// Picks the nearest of evenly spaced samples without refining, so normalizedT is only as fine as
// one step. The position must be in the space GetPoint answers in. On a tie the earlier sample
// stays, and normalizedT remains -1 if no distance compares as smaller.
Vector3 Spline::FindClosestPoint(Vector3 worldPos, float& normalizedT, int accuracy) const {
    const float step = AccuracyToStepSize(accuracy);
    float best = std::numeric_limits<float>::infinity();
    normalizedT = -1.0f;
    Vector3 result = Vector3::zero();
    for (float s = 0.0f; s < 1.0f; s += step) {
        const Vector3 p = GetPoint(s);
        const float dist = (worldPos - p).sqrMagnitude();
        if (dist < best) {
            best = dist;
            normalizedT = s;
            result = p;
        }
    }
    return result;
}

// Splits the curve that ends at the given end point; 0 and anything past the last end point do
// nothing. On the default points, 1 inserts x = 1.5, 2.5 and 3.5 before the old handle 2, so the
// new end point gets index 3 and the old handles keep their end points.
void Spline::AddPointAtIndex(int point) {
    if (point <= 0) return;
    const int k = 3 * point;
    if (k >= ControlPointCount()) return;
    const Vector3 mid = (m_points[k - 3] + m_points[k]) / 2.0f;
    const Vector3 x = Vector3::right();
    m_points.insert(m_points.begin() + (k - 1), {mid - x, mid, mid + x});
    // The new end point's mode goes at its own place, so every later end point
    // keeps its own.
    const BezierControlPointMode last =
        m_modes.empty() ? BezierControlPointMode::Free : m_modes.back();
    const auto at =
        static_cast<std::size_t>(std::min<int>(point, static_cast<int>(m_modes.size())));
    m_modes.insert(m_modes.begin() + static_cast<std::ptrdiff_t>(at), last);
    EnforceMode(ControlPointCount() - 4);
    if (m_loop) {
        m_points.back() = m_points.front();
        m_modes.back() = m_modes.front();
        EnforceMode(0);
    }
}

void Spline::InitSpline() {
    if (m_points.empty()) Reset();
}

void Spline::Reset() {
    m_points = {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0), Vector3(4, 0, 0)};
    m_modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
}

void Spline::ComputeDistribution() {
    m_segmentDistribution.clear();
    m_cumulativeDistribution.clear();
    const int n = CurveCount();
    if (n <= 0) return;
    const float total = GetLengthApproximately(0.0f, 1.0f, DISTRIBUTION_ACCURACY);
    const float s = 1.0f / static_cast<float>(n);
    // All points in one place: no length to share out (what the sum finds is
    // rounding), so the curves share t equally.
    const bool flat = std::all_of(m_points.begin(), m_points.end(),
                                  [this](const Vector3& p) { return p == m_points.front(); });
    // A zero or non-finite total would spoil every share in the division below.
    const bool measured = !flat && total > 0.0f && std::isfinite(total);
    m_segmentDistribution.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        m_segmentDistribution[k] = measured ? GetLengthApproximately(s * static_cast<float>(k),
                                                                     s * static_cast<float>(k + 1),
                                                                     DISTRIBUTION_ACCURACY) /
                                                  total
                                            : s;
    }
    m_cumulativeDistribution.resize(m_segmentDistribution.size());
    float running = 0.0f;
    for (std::size_t k = 0; k < m_segmentDistribution.size(); ++k) {
        // Shares are not negative, so the sums never fall, as the binary search in Distribute
        // requires.
        running += m_segmentDistribution[k];
        m_cumulativeDistribution[k] = running;
    }
}

}  // namespace ZBGameplay
