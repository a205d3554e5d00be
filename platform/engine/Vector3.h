/*
 * Supplies 3D vector arithmetic along with the products, projections and angles built from it. Dot
 * and Cross are the base: Project, Reflect and Angle use the first, and SignedAngle adds the
 * second for its sign. Operations return new values, except for the compound operators, Normalize
 * and writes through the index operator. Degenerate input, such as a zero-length vector to
 * normalize or project onto, gives zero.
 */
#pragma once

#include "platform/engine/Mathf.h"

#include <cmath>
#include <iosfwd>

namespace Engine {

// A 3D vector or point. Y is up; the frame is left-handed (+Z forward, +X right).
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    // There is no range check: an index other than 0 or 1 gives z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction; zero for (near) zero vectors.
    Vector3 normalized() const {
        const float m = magnitude();
        // The threshold is on the length itself, so a valid but tiny vector of 1e-5 or shorter
        // also becomes zero.
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : zero();
    }
    void Normalize() { *this = normalized(); }

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3& operator+=(const Vector3& o) {
        x += o.x, y += o.y, z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o) {
        x -= o.x, y -= o.y, z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s, y *= s, z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s, y /= s, z /= s;
        return *this;
    }
    friend constexpr Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
    friend constexpr Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
    friend constexpr Vector3 operator*(Vector3 a, float s) { return a *= s; }
    friend constexpr Vector3 operator*(float s, Vector3 a) { return a *= s; }
    friend constexpr Vector3 operator/(Vector3 a, float s) { return a /= s; }
    // Approximate: points closer than 1e-5 compare equal.
    friend bool operator==(const Vector3& a, const Vector3& b) {
        return (a - b).sqrMagnitude() < 1e-10f;
    }
    friend bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

    static float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        // In this frame right cross up gives forward: (1, 0, 0) and (0, 1, 0) make (0, 0, 1).
        // Swapping the arguments flips the sign, and parallel vectors give zero.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        // Clamping t keeps the result between a and b; LerpUnclamped goes past them, so t = 2
        // lands as far beyond b as b is from a.
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target,
                               float maxDistanceDelta) {
        const Vector3 d = target - current;
        const float dist = d.magnitude();
        // Returning the target itself avoids overshooting and rounding. The zero test covers a
        // negative step at the target, where the division below would be by zero.
        if (dist <= maxDistanceDelta || dist == 0.0f) return target;
        return current + d / dist * maxDistanceDelta;
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        const float sq = v.sqrMagnitude();
        if (sq <= maxLength * maxLength) return v;
        // Dividing by the length first gives a unit vector, which is then stretched to maxLength.
        return v / std::sqrt(sq) * maxLength;
    }
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        const float sq = onNormal.sqrMagnitude();
        if (sq < Mathf::Epsilon) return zero();
        // Dividing by the squared length means onNormal need not be a unit vector. Projecting (2,
        // 3, 0) onto (0, 2, 0) gives 6 / 4 = 1.5 times the normal, which is (0, 3, 0).
        return onNormal * (Dot(v, onNormal) / sq);
    }
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        // With a near-zero normal Project returns zero, so v comes back unchanged.
        return v - Project(v, planeNormal);
    }
    static Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
        // Needs a unit normal, as nothing here divides by its length. With normal (0, 1, 0),
        // direction (1, -1, 0) has a dot product of -1 and becomes (1, 1, 0).
        return direction - 2.0f * Dot(normal, direction) * normal;
    }
    // Unsigned angle in degrees (0..180).
    static float Angle(const Vector3& from, const Vector3& to) {
        const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // The clamp keeps a quotient rounded just past 1 from making acos return NaN.
        return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Angle in degrees, signed by the turn about `axis` (left-hand rule).
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        const float angle = Angle(from, to);
        // Forward to right about up: the cross product is (0, 1, 0), its dot with up is 1, so the
        // angle is +90. An axis lying in the plane of both vectors gives 0 and thus a positive
        // angle.
        return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
    }
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
};

// Readable text for test failures and logs (MathText.cpp).
std::ostream& operator<<(std::ostream& os, const Vector3& v);

}  // namespace Engine
