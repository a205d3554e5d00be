/*
 * Gives 2D points and directions their arithmetic, lengths, interpolation and angles as small
 * inline value operations. The binary operators build on the compound ones, and the length-based
 * helpers build on sqrMagnitude. Lengths near zero are handled apart in normalizing and angles, so
 * those return zero instead of dividing by almost nothing.
 */
#pragma once

#include "platform/engine/Mathf.h"
#include "platform/engine/Vector3.h"

#include <cmath>
#include <iosfwd>

namespace Engine {

// A 2D vector or point (screen and UI space: +X right, +Y up).
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Drops z.
    explicit constexpr Vector2(const Vector3& v) : x(v.x), y(v.y) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 right() { return {1, 0}; }
    static constexpr Vector2 left() { return {-1, 0}; }

    explicit constexpr operator Vector3() const { return {x, y, 0.0f}; }

    // There is no range check: an index other than 0 gives y.
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        const float m = magnitude();
        // A length of 1e-5 or less gives zero, so the division never meets a zero length. For
        // example (3, 4) has length 5 and becomes (0.6, 0.8).
        return m > 1e-5f ? Vector2(x / m, y / m) : zero();
    }
    void Normalize() { *this = normalized(); }

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x, y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x, y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s, y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s, y /= s;
        return *this;
    }
    friend constexpr Vector2 operator+(Vector2 a, const Vector2& b) { return a += b; }
    friend constexpr Vector2 operator-(Vector2 a, const Vector2& b) { return a -= b; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return a *= s; }
    friend constexpr Vector2 operator*(float s, Vector2 a) { return a *= s; }
    friend constexpr Vector2 operator/(Vector2 a, float s) { return a /= s; }
    friend bool operator==(const Vector2& a, const Vector2& b) {
        // Compares the squared distance, so points closer than 1e-5 are equal. This is not
        // transitive: two points may both equal a third without equalling each other.
        return (a - b).sqrMagnitude() < 1e-10f;
    }
    friend bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }

    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target,
                               float maxDistanceDelta) {
        const Vector2 d = target - current;
        const float dist = d.magnitude();
        // The zero test matters with a negative step: at the target the first test fails, and the
        // division below would be by zero. From (0, 0) towards (3, 4) by 1 the result is (0.6,
        // 0.8).
        if (dist <= maxDistanceDelta || dist == 0.0f) return target;
        return current + d / dist * maxDistanceDelta;
    }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
        const float sq = v.sqrMagnitude();
        // Comparing squares spares the square root for vectors already within the limit.
        if (sq <= maxLength * maxLength) return v;
        return v / std::sqrt(sq) * maxLength;
    }
    // Unsigned angle in degrees (0..180).
    static float Angle(const Vector2& from, const Vector2& to) {
        const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // Rounding can push the quotient slightly past 1, where acos gives NaN, hence the clamp.
        return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Positive when `to` is counter-clockwise from `from`.
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        const float angle = Angle(from, to);
        // The sign is that of the 2D cross product: from (1, 0) to (0, 1) it is 1, giving +90.
        // Opposite vectors have a cross product of 0 and give +180.
        return from.x * to.y - from.y * to.x < 0.0f ? -angle : angle;
    }
    static Vector2 Min(const Vector2& a, const Vector2& b) {
        // When one of the two numbers is NaN, fmin returns the other.
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)};
    }
    static Vector2 Max(const Vector2& a, const Vector2& b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
    }
};

// Readable text for test failures and logs (MathText.cpp).
std::ostream& operator<<(std::ostream& os, const Vector2& v);

}  // namespace Engine
