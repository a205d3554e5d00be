/*
 * Holds a colour as four floats that are stored as given, without clamping, and blends and
 * compares them. Lerp limits t and leaves the sum to LerpUnclamped.
 */
#pragma once

#include "platform/engine/Mathf.h"

#include <iosfwd>

namespace Engine {

// Linear RGBA colour, each channel nominally 0..1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // Opaque by default, so Color() equals black() and not clear().
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }

    static Color Lerp(const Color& x, const Color& y, float t) {
        return LerpUnclamped(x, y, Mathf::Clamp01(t));
    }
    // A t outside 0..1 extrapolates: from 0 to 1 with t = 1.5 a channel gives 1.5.
    static Color LerpUnclamped(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }

    // Equal means a distance below about 1e-5 over all four channels, so one 255th (about 0.004)
    // already differs. A colour holding NaN is unequal even to itself.
    friend bool operator==(const Color& x, const Color& y) {
        const float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
        return dr * dr + dg * dg + db * db + da * da < 1e-10f;
    }
    friend bool operator!=(const Color& x, const Color& y) { return !(x == y); }
};

// Readable text for test failures and logs (MathText.cpp).
std::ostream& operator<<(std::ostream& os, const Color& c);

}  // namespace Engine
