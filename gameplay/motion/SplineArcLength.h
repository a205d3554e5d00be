#pragma once

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace ZBGameplay {

class Spline;

// A spline seen by how far along it a point is, in world units: what a car
// keeps as its track position. TF is that distance over the whole length
// (0 at the start, 1 at the end), so TF × Length() is a distance. Everything
// is in world space, the spline's transform applied.
//
// Of(spline) is the view to use: built once per spline and rebuilt when its
// control points, loop switch or transform changed. A view holds copies of
// what it needs, so it stays usable (as the spline was) after the spline goes.
//
// The up direction is the spline object's up made square to the tangent, so
// a level road has the world's up (a tangent straight along the object's up
// gets the up that pitching a level heading onto it would give). Distances
// and TFs out of range (and NaN) are clamped to the nearer end, the start
// for NaN.
class SplineArcLength {
public:
    // Curves are measured in pieces of this many per curve.
    static constexpr int DEFAULT_PIECES_PER_CURVE = 32;

    // The cached view of the spline, rebuilt (in place) first when the spline
    // changed. The reference is good while the spline lives.
    static const SplineArcLength& Of(const Spline& spline);

    explicit SplineArcLength(const Spline& spline, int piecesPerCurve = DEFAULT_PIECES_PER_CURVE);

    float Length() const { return m_length; }
    float DistanceToTF(float distance) const;
    float TFToDistance(float tf) const;

    Engine::Vector3 Point(float tf) const;
    // Unit length; the object's forward when the spline has no direction there.
    Engine::Vector3 Tangent(float tf) const;
    Engine::Vector3 Up(float tf) const;
    // Looking along the tangent with Up(tf) as up.
    Engine::Quaternion Orientation(float tf) const;

    // Point, Tangent and Up at one TF, equal to theirs. Each of those finds
    // the curve's parameter again; this finds it once, for callers that need
    // all three every step (a car on its track).
    struct Frame {
        Engine::Vector3 point;
        Engine::Vector3 tangent;
        Engine::Vector3 up;
    };
    Frame FrameAt(float tf) const;

    // The TF of the spline's point nearest to a world point, and that point.
    float NearestTF(const Engine::Vector3& world) const;
    float NearestTF(const Engine::Vector3& world, Engine::Vector3& nearest) const;

    // Whether the view still matches the spline's control points, loop switch
    // and transform.
    bool Matches(const Spline& spline) const;

private:
    // The curve's own parameter (0..curves) at a distance, and back.
    float ParameterAt(float distance) const;
    float DistanceAt(float parameter) const;
    Engine::Vector3 Evaluate(float parameter) const;
    Engine::Vector3 Derivative(float parameter) const;
    Engine::Vector3 Direction(float parameter) const;
    // The object's up made square to a unit tangent.
    Engine::Vector3 UpAlong(const Engine::Vector3& tangent) const;
    // Length of the curve between two parameters of one piece.
    float PieceLength(float from, float to) const;

    // What the view was built from.
    std::vector<Engine::Vector3> m_localPoints;
    bool m_loop = false;
    Engine::Matrix4x4 m_localToWorld;

    std::vector<Engine::Vector3> m_points;  // control points in world space
    int m_curves = 0;
    int m_piecesPerCurve = DEFAULT_PIECES_PER_CURVE;
    // Piece ends: the parameter, the distance from the start, the point.
    std::vector<float> m_parameters;
    std::vector<float> m_distances;
    std::vector<Engine::Vector3> m_samples;
    float m_length = 0.0f;
    Engine::Vector3 m_up = Engine::Vector3::up();
    Engine::Vector3 m_forward = Engine::Vector3::forward();
};

}  // namespace ZBGameplay
