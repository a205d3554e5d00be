/*
 * Turns distance along a spline into position, and back, from a table built once. The constructor
 * moves the control points to world space, cuts each curve into pieces of equal parameter and adds
 * up their lengths, so each table row holds a parameter, the distance there and the point. Queries
 * by TF scale it to a distance, look up the piece, refine the parameter inside it and evaluate the
 * curve there. NearestTF goes the other way, from a world point to a parameter to a distance. Of
 * keeps a view per spline and compares it with the live spline on each call.
 */
#include "gameplay/motion/SplineArcLength.h"

#include "gameplay/motion/Spline.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

namespace ZBGameplay {

namespace {

using Engine::Mathf;
using Engine::Quaternion;
using Engine::Vector3;

// Bounds the table: n curves give at most 1024n + 1 rows. The constructor also keeps the count at
// 1 or more, since it divides by it.
constexpr int MAX_PIECES_PER_CURVE = 1024;
// Steps of the refining search of NearestTF: the bracket shrinks to 0.618^n.
constexpr int NEAREST_REFINE_STEPS = 40;
// Newton steps that turn a piece's linear guess into the parameter at a distance.
constexpr int INVERT_STEPS = 4;

// Five-point Gauss-Legendre on [-1, 1]: exact for the speed of a cubic up to
// rounding wherever it is smooth, which each piece of a curve is.
constexpr float GAUSS_NODES[5] = {0.0f, -0.5384693101056831f, 0.5384693101056831f,
                                  -0.9061798459386640f, 0.9061798459386640f};
// Paired with the nodes by index. The weights sum to 2, the width of [-1, 1], which is why
// PieceLength multiplies by half the interval.
constexpr float GAUSS_WEIGHTS[5] = {0.5688888888888889f, 0.4786286704993665f, 0.4786286704993665f,
                                    0.2369268850561891f, 0.2369268850561891f};

// Exact, without a tolerance, so even the smallest edit of a control point makes a view out of
// date.
bool Same(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Vector3 Bezier(const Vector3* p, float t) {
    const float u = 1.0f - t;
    return u * u * u * p[0] + 3.0f * u * u * t * p[1] + 3.0f * u * t * t * p[2] + t * t * t * p[3];
}

// The derivative is per unit of the curve's own 0..1 parameter. The spline parameter also grows by
// 1 per curve, so its magnitude serves as speed without rescaling.
Vector3 BezierDerivative(const Vector3* p, float t) {
    const float u = 1.0f - t;
    return 3.0f * u * u * (p[1] - p[0]) + 6.0f * u * t * (p[2] - p[1]) +
           3.0f * t * t * (p[3] - p[2]);
}

// The view is held by pointer, so its address stays the same however the map grows; a reference
// handed out by Of depends on that.
struct CacheEntry {
    Engine::Ref<Spline> spline;
    std::unique_ptr<SplineArcLength> view;
};

// By address; the handle tells a spline from a later one at the same address.
std::unordered_map<const Spline*, CacheEntry>& Cache() {
    static std::unordered_map<const Spline*, CacheEntry> cache;
    return cache;
}

}  // namespace

const SplineArcLength& SplineArcLength::Of(const Spline& spline) {
    auto& cache = Cache();
    auto it = cache.find(&spline);
    if (it == cache.end()) {
        // New splines are rare: drop the views of the ones gone meanwhile.
        std::erase_if(cache, [](const auto& entry) { return !entry.second.spline; });
        // The new entry has no view yet, which sends it to the first branch below.
        it = cache.emplace(&spline, CacheEntry{}).first;
    }
    CacheEntry& entry = it->second;
    if (!entry.view) {
        entry.view = std::make_unique<SplineArcLength>(spline);
    } else if (entry.spline.Get() != &spline || !entry.view->Matches(spline)) {
        // Rebuilt in place, so a caller's reference stays on this spline's view.
        *entry.view = SplineArcLength(spline);
    }
    // Renewed on each call, so a rebuilt entry stops naming the earlier spline. The cast only fits
    // the handle's type; nothing here changes the spline.
    entry.spline = Engine::Ref<Spline>(const_cast<Spline*>(&spline));
    return *entry.view;
}

SplineArcLength::SplineArcLength(const Spline& spline, int piecesPerCurve)
    : m_localPoints(spline.Points()),
      m_loop(spline.Loop()),
      m_localToWorld(spline.transform().localToWorldMatrix()),
      m_piecesPerCurve(std::clamp(piecesPerCurve, 1, MAX_PIECES_PER_CURVE)) {
    const Engine::Transform& t = spline.transform();
    m_up = t.up().normalized();
    m_forward = t.forward().normalized();
    // A transform that yields no usable axis falls back to the world's, so UpAlong and Direction
    // still have a vector to return.
    if (m_up.sqrMagnitude() == 0.0f) m_up = Vector3::up();
    if (m_forward.sqrMagnitude() == 0.0f) m_forward = Vector3::forward();

    const int count = static_cast<int>(m_localPoints.size());
    // Points that do not complete a curve are left out: 6 points give (6 - 1) / 3 = 1 curve, using
    // the first 4.
    m_curves = count >= 4 ? (count - 1) / 3 : 0;
    m_points.reserve(m_localPoints.size());
    for (const Vector3& p : m_localPoints)
        m_points.push_back(m_localToWorld.MultiplyPoint3x4(p));

    if (m_curves == 0) {
        // Nothing to travel: one place (the first point, else the object's).
        m_parameters = {0.0f};
        m_distances = {0.0f};
        // There is at least one sample even without curves, because Evaluate and NearestTF then
        // return the front one. The length stays 0.
        m_samples = {m_points.empty() ? m_localToWorld.MultiplyPoint3x4(Vector3::zero())
                                      : m_points.front()};
        return;
    }
    const int pieces = m_curves * m_piecesPerCurve;
    m_parameters.resize(static_cast<std::size_t>(pieces) + 1);
    m_distances.resize(m_parameters.size());
    m_samples.resize(m_parameters.size());
    float running = 0.0f;
    for (int i = 0; i <= pieces; ++i) {
        // The whole part of u is the curve and the fraction the place in it: with 32 pieces, i =
        // 40 gives 1.25, a quarter into the second curve. Dividing i instead of adding steps puts
        // each joint exactly on a piece end, so no piece spans two curves, where the speed may
        // jump.
        const float u = static_cast<float>(i) / static_cast<float>(m_piecesPerCurve);
        if (i > 0) running += PieceLength(m_parameters[i - 1], u);
        m_parameters[i] = u;
        m_distances[i] = running;
        m_samples[i] = Evaluate(u);
    }
    // A length that is infinite or NaN becomes 0, which makes the queries by TF answer with the
    // start of the spline.
    m_length = std::isfinite(running) ? running : 0.0f;
}

bool SplineArcLength::Matches(const Spline& spline) const {
    const std::vector<Vector3>& points = spline.Points();
    if (spline.Loop() != m_loop || points.size() != m_localPoints.size()) return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!Same(points[i], m_localPoints[i])) return false;
    }
    // Compared byte by byte. A difference in representation alone, such as -0 against 0, costs a
    // rebuild and nothing more.
    const Engine::Matrix4x4 now = spline.transform().localToWorldMatrix();
    return std::memcmp(now.m, m_localToWorld.m, sizeof now.m) == 0;
}

float SplineArcLength::DistanceToTF(float distance) const {
    // Written as !(x > 0) so that NaN also ends here, and a zero length never reaches the
    // division. With length 200, distance 50 gives 0.25.
    if (!(m_length > 0.0f) || !(distance > 0.0f)) return 0.0f;
    return distance >= m_length ? 1.0f : distance / m_length;
}

float SplineArcLength::TFToDistance(float tf) const {
    if (!(tf > 0.0f)) return 0.0f;
    return tf >= 1.0f ? m_length : tf * m_length;
}

Vector3 SplineArcLength::Point(float tf) const {
    return Evaluate(ParameterAt(TFToDistance(tf)));
}

Vector3 SplineArcLength::Tangent(float tf) const {
    return Direction(ParameterAt(TFToDistance(tf)));
}

Vector3 SplineArcLength::Up(float tf) const {
    return UpAlong(Tangent(tf));
}

SplineArcLength::Frame SplineArcLength::FrameAt(float tf) const {
    const float parameter = ParameterAt(TFToDistance(tf));
    Frame frame;
    frame.point = Evaluate(parameter);
    frame.tangent = Direction(parameter);
    frame.up = UpAlong(frame.tangent);
    return frame;
}

Vector3 SplineArcLength::UpAlong(const Vector3& tangent) const {
    // Takes out the part of the up that lies along the tangent, which must have unit length. Up
    // (0, 1, 0) and tangent (0, 0.6, 0.8) leave (0, 0.64, -0.48), normalized to (0, 0.8, -0.6).
    const Vector3 up = m_up - tangent * Vector3::Dot(m_up, tangent);
    // Near parallel, the remainder is mostly rounding and its direction would jump about.
    if (up.sqrMagnitude() < 1e-8f) {
        // Climbing straight up the object's up: the up a pitch from level gives.
        return Vector3::Dot(tangent, m_up) > 0.0f ? -m_forward : m_forward;
    }
    return up.normalized();
}

Quaternion SplineArcLength::Orientation(float tf) const {
    return Quaternion::LookRotation(Tangent(tf), Up(tf));
}

float SplineArcLength::NearestTF(const Vector3& world) const {
    Vector3 unused;
    return NearestTF(world, unused);
}

float SplineArcLength::NearestTF(const Vector3& world, Vector3& nearest) const {
    if (m_curves == 0) {
        nearest = m_samples.front();
        return 0.0f;
    }
    // Coarse: the nearest of the chords between piece ends.
    const std::size_t pieces = m_samples.size() - 1;
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < pieces; ++i) {
        const Vector3 a = m_samples[i];
        const Vector3 chord = m_samples[i + 1] - a;
        const float lengthSq = chord.sqrMagnitude();
        // The foot of the perpendicular, held within the chord. A chord of no length counts as its
        // start point, which avoids dividing by zero.
        const float s =
            lengthSq > 0.0f ? Mathf::Clamp01(Vector3::Dot(world - a, chord) / lengthSq) : 0.0f;
        const float d = (a + chord * s - world).sqrMagnitude();
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    // Refined on the curve itself, over that piece and its neighbours.
    float lo = m_parameters[best > 0 ? best - 1 : 0];
    // Piece best runs from end best to best + 1, so its neighbours widen the bracket to best - 1
    // and best + 2: for piece 5, ends 4 to 7. The chords only approximate the curve, so the true
    // nearest point may lie just across a piece end.
    float hi = m_parameters[std::min(best + 2, pieces)];
    const auto distanceAt = [&](float u) { return (Evaluate(u) - world).sqrMagnitude(); };
    constexpr float GOLDEN = 0.6180339887f;
    // Golden-section search: a and b stand at 0.382 and 0.618 of the bracket. When one side is cut
    // off, the inner point that remains already stands at one of these places in the new bracket,
    // so each step evaluates the curve once.
    float a = hi - GOLDEN * (hi - lo);
    float b = lo + GOLDEN * (hi - lo);
    float fa = distanceAt(a);
    float fb = distanceAt(b);
    for (int step = 0; step < NEAREST_REFINE_STEPS; ++step) {
        if (fa <= fb) {
            hi = b;
            b = a;
            fb = fa;
            a = hi - GOLDEN * (hi - lo);
            fa = distanceAt(a);
        } else {
            lo = a;
            a = b;
            fa = fb;
            b = lo + GOLDEN * (hi - lo);
            fb = distanceAt(b);
        }
    }
    float u = fa <= fb ? a : b;
    float found = std::min(fa, fb);
    // The bracket's ends are not sampled by the search: the spline's own ends.
    for (const float end :
         {m_parameters[best > 0 ? best - 1 : 0], m_parameters[std::min(best + 2, pieces)]}) {
        const float d = distanceAt(end);
        if (d < found) {
            found = d;
            u = end;
        }
    }
    nearest = Evaluate(u);
    return m_length > 0.0f ? Mathf::Clamp01(DistanceAt(u) / m_length) : 0.0f;
}

// Binary search for the piece, a linear guess in it, then Newton steps. With piece ends at 0, 2
// and 5, distance 3 picks the second piece, wants 1 of its 3 units and starts a third of the way
// in.
float SplineArcLength::ParameterAt(float distance) const {
    if (m_curves == 0 || !(m_length > 0.0f)) return 0.0f;
    const std::size_t pieces = m_distances.size() - 1;
    // The last piece end at or before the distance.
    const auto after = std::upper_bound(m_distances.begin(), m_distances.end(), distance);
    // The cap at pieces - 1 puts the full length in the last piece, since no piece starts at the
    // final end.
    const std::size_t i = std::min<std::size_t>(
        after == m_distances.begin() ? 0
                                     : static_cast<std::size_t>(after - m_distances.begin()) - 1,
        pieces - 1);
    const float u0 = m_parameters[i];
    const float u1 = m_parameters[i + 1];
    const float pieceLength = m_distances[i + 1] - m_distances[i];
    if (!(pieceLength > 0.0f)) return u0;
    const float wanted = Mathf::Clamp(distance - m_distances[i], 0.0f, pieceLength);
    float u = u0 + (u1 - u0) * (wanted / pieceLength);
    for (int step = 0; step < INVERT_STEPS; ++step) {
        // Speed is length per unit of parameter, so the length error over the speed is the
        // correction. Where the curve almost stops, the division would throw the guess far off, so
        // the current one is kept.
        const float speed = Derivative(u).magnitude();
        if (!(speed > 1e-6f)) break;
        const float next = Mathf::Clamp(u - (PieceLength(u0, u) - wanted) / speed, u0, u1);
        // A step that moves nothing would be repeated as it is: the answer is the same.
        if (next == u) break;
        u = next;
    }
    return u;
}

float SplineArcLength::DistanceAt(float parameter) const {
    if (m_curves == 0) return 0.0f;
    const std::size_t pieces = m_distances.size() - 1;
    const float u = Mathf::Clamp(parameter, 0.0f, static_cast<float>(m_curves));
    // Pieces are equal in parameter, so the index is computed without a search. At the very end, 2
    // curves of 32 pieces give 64, capped to piece 63.
    const std::size_t i = std::min<std::size_t>(
        static_cast<std::size_t>(u * static_cast<float>(m_piecesPerCurve)), pieces - 1);
    return m_distances[i] + PieceLength(m_parameters[i], u);
}

Vector3 SplineArcLength::Evaluate(float parameter) const {
    if (m_curves == 0) return m_samples.front();
    const float u = Mathf::Clamp(parameter, 0.0f, static_cast<float>(m_curves));
    // A joint belongs to the curve that starts there, but the spline's end has no next curve: with
    // 3 curves, u = 3 becomes curve 2 at local 1.
    const int curve = std::min(static_cast<int>(u), m_curves - 1);
    return Bezier(&m_points[static_cast<std::size_t>(3 * curve)], u - static_cast<float>(curve));
}

Vector3 SplineArcLength::Derivative(float parameter) const {
    if (m_curves == 0) return Vector3::zero();
    const float u = Mathf::Clamp(parameter, 0.0f, static_cast<float>(m_curves));
    const int curve = std::min(static_cast<int>(u), m_curves - 1);
    return BezierDerivative(&m_points[static_cast<std::size_t>(3 * curve)],
                            u - static_cast<float>(curve));
}

Vector3 SplineArcLength::Direction(float parameter) const {
    // Small next to the spline's own size: rounding, not a direction.
    const float tiny = 1e-6f * m_length;
    if (!(m_length > 0.0f)) return m_forward;
    const Vector3 d = Derivative(parameter);
    const float speed = d.magnitude();
    if (speed > tiny) return d / speed;
    // A handle on its end point: the curve still leaves in a direction.
    constexpr float NEAR = 1e-3f;
    // The points just before and after give the direction where the derivative vanishes. Evaluate
    // clamps its parameter, so at the spline's ends this becomes a one-sided difference.
    const Vector3 chord = Evaluate(parameter + NEAR) - Evaluate(parameter - NEAR);
    const float span = chord.magnitude();
    return span > tiny * NEAR ? chord / span : m_forward;
}

// Samples the speed at five places strictly inside the interval, so a joint at its end is not read
// from the neighbouring curve. From 0 to 0.5 at constant speed 4: 4 × 2 × 0.25 = 2.
float SplineArcLength::PieceLength(float from, float to) const {
    const float half = 0.5f * (to - from);
    const float middle = 0.5f * (to + from);
    float sum = 0.0f;
    for (int k = 0; k < 5; ++k)
        sum += GAUSS_WEIGHTS[k] * Derivative(middle + half * GAUSS_NODES[k]).magnitude();
    return sum * std::fabs(half);
}

}  // namespace ZBGameplay
