#include "platform/ui/FillShape.h"

#include "platform/engine/Mathf.h"

#include <algorithm>
#include <cmath>

namespace Engine::detail {

namespace {

using Method = UI::Image::FillMethod;

// Where the ray from c at angle a (radians) leaves the unit square.
Vector2 Exit(const Vector2& c, float a) {
    const Vector2 d(std::cos(a), std::sin(a));
    float t = Mathf::Infinity;
    auto consider = [&](float along, float from, float lo, float hi) {
        if (std::fabs(along) < 1e-7f) return;
        const float s0 = (lo - from) / along;
        const float s1 = (hi - from) / along;
        const float s = std::max(s0, s1);  // the side it runs towards
        if (s > 1e-7f) t = std::min(t, s);
    };
    consider(d.x, c.x, 0.0f, 1.0f);
    consider(d.y, c.y, 0.0f, 1.0f);
    if (!std::isfinite(t)) t = 0.0f;
    return {Mathf::Clamp01(c.x + d.x * t), Mathf::Clamp01(c.y + d.y * t)};
}

// The sweep from `start` through `sweep` radians (negative: clockwise)
// around c, clipped to the square: c, the boundary points in turn order.
std::vector<Vector2> Sweep(const Vector2& c, float start, float sweep) {
    std::vector<Vector2> poly{c, Exit(c, start)};
    static const Vector2 CORNERS[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    // Corners the sweep passes, in the order it meets them.
    struct Hit {
        float along;
        Vector2 p;
    };
    std::vector<Hit> hits;
    for (const Vector2& k : CORNERS) {
        const Vector2 d = k - c;
        if (d.sqrMagnitude() < 1e-12f) continue;  // the centre itself
        float a = std::atan2(d.y, d.x) - start;
        // How far along the sweep's direction the corner lies, 0..2π.
        if (sweep < 0.0f) a = -a;
        a = std::fmod(a, 2.0f * Mathf::PI);
        if (a < 0.0f) a += 2.0f * Mathf::PI;
        if (a > 1e-6f && a < std::fabs(sweep) - 1e-6f) hits.push_back({a, k});
    }
    std::sort(hits.begin(), hits.end(),
              [](const Hit& x, const Hit& y) { return x.along < y.along; });
    for (const Hit& h : hits)
        poly.push_back(h.p);
    poly.push_back(Exit(c, start + sweep));
    return poly;
}

}  // namespace

std::vector<Vector2> FillPolygon(Method method, int origin, bool clockwise, float amount) {
    const float f = Mathf::Clamp01(std::isnan(amount) ? 0.0f : amount);
    if (f <= 0.0f) return {};
    const int o = ((origin % 4) + 4) % 4;
    switch (method) {
        case Method::Horizontal: {
            const float x0 = o % 2 == 1 ? 1.0f - f : 0.0f;
            return {{x0, 0}, {x0 + f, 0}, {x0 + f, 1}, {x0, 1}};
        }
        case Method::Vertical: {
            const float y0 = o % 2 == 1 ? 1.0f - f : 0.0f;
            return {{0, y0}, {1, y0}, {1, y0 + f}, {0, y0 + f}};
        }
        default:
            break;
    }
    if (f >= 1.0f) return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float PI = Mathf::PI;
    Vector2 c;
    float lower = 0.0f;  // the covered angles are lower .. lower + span
    float span = 0.0f;
    if (method == Method::Radial90) {
        // Corners from lower-left, clockwise.
        static const Vector2 AT[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float LOWER[4] = {0.0f, -0.5f, -1.0f, 0.5f};  // in π
        c = AT[o];
        lower = LOWER[o] * PI;
        span = 0.5f * PI;
    } else if (method == Method::Radial180) {
        // Edges bottom, left, top, right.
        static const Vector2 AT[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static const float LOWER[4] = {0.0f, -0.5f, 1.0f, 0.5f};
        c = AT[o];
        lower = LOWER[o] * PI;
        span = PI;
    } else {
        // Starts at the bottom, right, top or left of the middle.
        static const float START[4] = {-0.5f, 0.0f, 0.5f, 1.0f};
        c = {0.5f, 0.5f};
        const float start = START[o] * PI;
        return Sweep(c, start, (clockwise ? -2.0f : 2.0f) * PI * f);
    }
    // Clockwise runs down from the upper end of the covered angles.
    return clockwise ? Sweep(c, lower + span, -span * f) : Sweep(c, lower, span * f);
}

}  // namespace Engine::detail
