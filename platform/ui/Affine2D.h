#pragma once

#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {

// Where the points of a laid-out rectangle land on screen once the rect
// transforms above it (and its own) are turned: the layout places every
// rectangle unturned, and this map turns it for drawing; its inverse takes a
// press back into the unturned rectangle for the hit test. Row-major 2 x 3,
// the layout that DrawContext::m uses.
struct Affine2D {
    float m[6] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};

    // A turn about `pivot` by the angle whose cosine and sine are given
    // (counter-clockwise for a positive sine, +Y up).
    static Affine2D Rotation(const Vector2& pivot, float cos, float sin) {
        Affine2D r;
        r.m[0] = cos;
        r.m[1] = -sin;
        r.m[2] = pivot.x - cos * pivot.x + sin * pivot.y;
        r.m[3] = sin;
        r.m[4] = cos;
        r.m[5] = pivot.y - sin * pivot.x - cos * pivot.y;
        return r;
    }

    Vector2 Map(const Vector2& p) const {
        return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
    }

    // `inner` first, then this map.
    Affine2D operator*(const Affine2D& inner) const {
        const float* b = inner.m;
        Affine2D r;
        r.m[0] = m[0] * b[0] + m[1] * b[3];
        r.m[1] = m[0] * b[1] + m[1] * b[4];
        r.m[2] = m[0] * b[2] + m[1] * b[5] + m[2];
        r.m[3] = m[3] * b[0] + m[4] * b[3];
        r.m[4] = m[3] * b[1] + m[4] * b[4];
        r.m[5] = m[3] * b[2] + m[4] * b[5] + m[5];
        return r;
    }

    // The map back; the identity when there is none (a rectangle squashed to a line).
    Affine2D Inverse() const {
        const float det = m[0] * m[4] - m[1] * m[3];
        if (!(std::fabs(det) > 1e-12f)) return {};
        const float inv = 1.0f / det;
        Affine2D r;
        r.m[0] = m[4] * inv;
        r.m[1] = -m[1] * inv;
        r.m[2] = (m[1] * m[5] - m[4] * m[2]) * inv;
        r.m[3] = -m[3] * inv;
        r.m[4] = m[0] * inv;
        r.m[5] = (m[3] * m[2] - m[0] * m[5]) * inv;
        return r;
    }

    bool IsIdentity() const {
        return m[0] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[3] == 0.0f && m[4] == 1.0f &&
               m[5] == 0.0f;
    }

    // The axis-aligned screen rectangle holding all of `r` once mapped.
    Rect Bounds(const Rect& r) const {
        if (IsIdentity()) return r;
        const Vector2 c[4] = {Map(r.min()), Map({r.xMax(), r.y}), Map(r.max()),
                              Map({r.x, r.yMax()})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (const Vector2& p : c) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        return Rect::MinMax(x0, y0, x1, y1);
    }
};

}  // namespace Engine::UI
