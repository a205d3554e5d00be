/*
 * Implements the rotation maths: building quaternions from angles, axes and directions, turning
 * them back into angles, blending them and applying them to vectors. Most paths end in Normalize,
 * which turns a zero-length or non-finite quaternion into the identity, so degenerate input tends
 * to give "no rotation" rather than NaN. Since q and -q are the same rotation, the blending and
 * angle code looks at the sign of the dot product to take the shorter way round.
 */
#include "platform/engine/Quaternion.h"

#include <cmath>

namespace Engine {

namespace {

// Maps an angle into 0 up to but not including 360. fmod keeps the sign of its input, hence the
// added turn: -90 gives 270, and 450 gives 90.
float NormalizeDegrees(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;  // fmod of values just below 0 can round up to 360
    return r + 0.0f;               // no negative zero
}

// Rotation from an orthonormal basis given as the images of +X, +Y and +Z.
Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& fwd) {
    const float m00 = right.x, m01 = up.x, m02 = fwd.x;
    const float m10 = right.y, m11 = up.y, m12 = fwd.y;
    const float m20 = right.z, m21 = up.z, m22 = fwd.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch computes one component from a square root and divides by it, so the choice
    // avoids a divisor near zero. A positive trace means w is above one half; otherwise the
    // largest diagonal entry marks the largest of x, y and z. The identity has trace 3, so s is 4
    // and w is 1; a half turn about Y has trace -1, takes the m11 branch and gets y = 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

}  // namespace

Quaternion Quaternion::AngleAxis(float angleDeg, const Vector3& axis) {
    const Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    const float half = angleDeg * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
    const Quaternion q = Normalize(*this);
    // Rounding can push w just past 1, where acos would give NaN.
    const float w = Mathf::Clamp(q.w, -1.0f, 1.0f);
    angleDeg = 2.0f * std::acos(w) * Mathf::Rad2Deg;
    const float s = std::sqrt(1.0f - w * w);
    // Near a zero or full turn the axis is undefined, so an arbitrary unit axis is returned. The
    // angle runs from 0 to 360 and is not reduced to the shorter way: w = -0.5 gives 240.
    axis = s > 1e-6f ? Vector3(q.x / s, q.y / s, q.z / s) : Vector3::right();
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // eulerAngles undoes exactly this order, so the two must change together.
    return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) *
           AngleAxis(zDeg, Vector3::forward());
}

Vector3 Quaternion::eulerAngles() const {
    const Quaternion q = Normalize(*this);
    // Rotation matrix entries used by the Y * X * Z decomposition.
    const float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    const float m02 = 2 * (q.x * q.z + q.w * q.y);
    const float m10 = 2 * (q.x * q.y + q.w * q.z);
    const float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    const float m12 = 2 * (q.y * q.z - q.w * q.x);
    const float m20 = 2 * (q.x * q.z - q.w * q.y);
    const float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);

    // In this order of rotations m12 is -sin(x). The other entries read below carry a common
    // factor cos(x), which is not negative here and cancels inside atan2.
    const float sinX = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float x, y, z;
    if (std::fabs(sinX) < 0.99999f) {
        x = std::asin(sinX);
        y = std::atan2(m02, m22);
        z = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: heading and roll share one axis; put it all in heading.
        x = sinX > 0 ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
        // Only the combined turn can be recovered here: Euler(90, 30, 10) reads back as about (90,
        // 20, 0), the same rotation.
        y = std::atan2(-m20, m00);
        z = 0.0f;
    }
    return {NormalizeDegrees(x * Mathf::Rad2Deg), NormalizeDegrees(y * Mathf::Rad2Deg),
            NormalizeDegrees(z * Mathf::Rad2Deg)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    const Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(upwards, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Forward is parallel to `upwards`: fall back to world up, or, looking straight up or
        // down, to the up that a pure pitch from the identity would give.
        const Vector3 fallback =
            std::fabs(f.y) < 0.99f ? Vector3::up() : Vector3(0.0f, 0.0f, f.y > 0.0f ? -1.0f : 1.0f);
        // With this fallback, looking straight up or down keeps +X as the right direction.
        r = Vector3::Cross(fallback, f);
    }
    r.Normalize();
    // Already of unit length, as f and r are perpendicular unit vectors. `upwards` therefore need
    // not be perpendicular to forward or normalized.
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    const float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity();
    if (d <= -1.0f + 1e-6f) {
        // For opposite directions the cross product vanishes and any perpendicular axis will do.
        // World right is tried first, and world up replaces it when `a` lies along X.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(a, b);
    // The cross product and 1 + d are the half-angle quaternion scaled by a common factor, which
    // Normalize removes. From +X to +Y gives {0, 0, 1, 1}, a quarter turn about Z.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float d = std::fmin(std::fabs(Dot(Normalize(a), Normalize(b))), 1.0f);
    // Differences below about 0.16 degrees count as exactly 0, which RotateTowards relies on
    // before dividing. The result is at most 180.
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float n = Dot(q, q);
    if (n == 0.0f) return identity();
    // Dividing by the squared length makes this a true inverse for quaternions that are not unit
    // length too.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    const float n = std::sqrt(Dot(q, q));
    if (n < Mathf::Epsilon || !std::isfinite(n)) return identity();
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
    Quaternion b = bIn;
    float cosom = Dot(a, b);
    if (cosom < 0.0f) {  // take the shorter arc
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float s0, s1;
    if (cosom < 0.9995f) {
        const float omega = std::acos(Mathf::Clamp(cosom, -1.0f, 1.0f));
        const float sinom = std::sin(omega);
        // The weights give constant angular speed. With omega at 60 degrees and t = 0.5, both are
        // sin 30 / sin 60, about 0.577.
        s0 = std::sin((1.0f - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {  // nearly the same rotation: linear is exact enough and avoids 0/0
        s0 = 1.0f - t;
        s1 = t;
    }
    return Normalize(
        {s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Negating b's weight when the dot product is negative has the same effect as blending towards
    // -b, the nearer form.
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    const float s0 = 1.0f - t, s1 = t * sign;
    return Normalize(
        {s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w});
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // A step of 30 with 90 degrees to go gives t = 1/3, and the cap at 1 prevents overshoot. A
    // negative step gives a negative t and turns away from `to`.
    return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegreesDelta / angle));
}

Vector3 operator*(const Quaternion& q, const Vector3& v) {
    // v' = v + 2w(u x v) + 2u x (u x v), u = (x, y, z)
    const Vector3 u(q.x, q.y, q.z);
    // Holds for unit quaternions only, as nothing is normalized here. A quarter turn about Y takes
    // (0, 0, 1) to (1, 0, 0).
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

}  // namespace Engine
