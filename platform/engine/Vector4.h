/*
 * Holds four floats with componentwise arithmetic, a length and a dot product over all four, and
 * explicit conversions from and to Vector3. The conversions are not symmetric in effect: going to
 * three components loses w, and coming back sets it to 0. The binary operators take their left
 * operand by value and run the compound operator on that copy.
 */
#pragma once

#include "platform/engine/Vector3.h"

#include <cmath>
#include <iosfwd>

namespace Engine {

// A 4-component vector (shader parameters, packed values). Kept to what the
// game's helpers use: arithmetic, length and the conversions to 3 components.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // w 0, as a direction.
    explicit constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}

    static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 one() { return {1, 1, 1, 1}; }

    // Drops w.
    explicit constexpr operator Vector3() const { return {x, y, z}; }

    // There is no range check: an index other than 0, 1 or 2 gives w.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    // w counts like the other components, so a point stored with w = 1 is longer than its
    // three-component form: (0, 3, 0, 1) gives 10, not 9.
    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }

    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4& operator+=(const Vector4& o) {
        x += o.x, y += o.y, z += o.z, w += o.w;
        return *this;
    }
    constexpr Vector4& operator-=(const Vector4& o) {
        x -= o.x, y -= o.y, z -= o.z, w -= o.w;
        return *this;
    }
    constexpr Vector4& operator*=(float s) {
        x *= s, y *= s, z *= s, w *= s;
        return *this;
    }
    constexpr Vector4& operator/=(float s) {
        // There is no test for zero, so s must not be 0.
        x /= s, y /= s, z /= s, w /= s;
        return *this;
    }
    friend constexpr Vector4 operator+(Vector4 a, const Vector4& b) { return a += b; }
    friend constexpr Vector4 operator-(Vector4 a, const Vector4& b) { return a -= b; }
    friend constexpr Vector4 operator*(Vector4 a, float s) { return a *= s; }
    friend constexpr Vector4 operator*(float s, Vector4 a) { return a *= s; }
    friend constexpr Vector4 operator/(Vector4 a, float s) { return a /= s; }
    // Approximate, as Vector3's.
    friend bool operator==(const Vector4& a, const Vector4& b) {
        // w takes part too: vectors that differ by 1e-5 or more in w alone are not equal.
        return (a - b).sqrMagnitude() < 1e-10f;
    }
    friend bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

    static float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
};

// Readable text for test failures and logs (MathText.cpp).
std::ostream& operator<<(std::ostream& os, const Vector4& v);

}  // namespace Engine
