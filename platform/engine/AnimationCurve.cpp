/*
 * Keeps keyframes in time order and evaluates the curve through them. SetKeys and AddKey both
 * preserve that order, which the binary search in Evaluate depends on. Evaluate settles the empty,
 * single-key and zero-span cases first, then wraps an outside time into the span, and finally
 * blends the two keys around it.
 */
#include "platform/engine/AnimationCurve.h"

#include "platform/engine/Mathf.h"

#include <algorithm>
#include <cmath>

namespace Engine {

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
    const float span = timeEnd - timeStart;
    // From (0, 0) to (2, 10) the slope is 5 at both ends, which makes the cubic a straight line.
    // Equal times would divide by zero, so they get slope 0.
    const float slope = span != 0.0f ? (valueEnd - valueStart) / span : 0.0f;
    return AnimationCurve(
        {{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    m_keys = std::move(keys);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // Goes after keys of equal time: adding time 1 to keys at 0, 1, 2 returns index 2.
    const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key.time,
                                     [](float time, const Keyframe& k) { return time < k.time; });
    const auto inserted = m_keys.insert(at, key);
    return static_cast<int>(inserted - m_keys.begin());
}

float AnimationCurve::Wrap(float time, float start, float span, CurveWrapMode mode) {
    switch (mode) {
        case CurveWrapMode::Loop:
            return start + Mathf::Repeat(time - start, span);
        case CurveWrapMode::PingPong:
            return start + Mathf::PingPong(time - start, span);
        case CurveWrapMode::Clamp:
            break;
    }
    return time;  // the caller clamps
}

float AnimationCurve::Evaluate(float time) const {
    if (m_keys.empty()) return 0.0f;
    const Keyframe& first = m_keys.front();
    const Keyframe& last = m_keys.back();
    if (m_keys.size() == 1) return first.value;
    const float span = last.time - first.time;
    // Written as a negation so that a span that is not a number also ends here.
    if (!(span > 0.0f)) return time < first.time ? first.value : last.value;

    if (time < first.time) {
        if (m_preWrapMode == CurveWrapMode::Clamp) return first.value;
        time = Wrap(time, first.time, span, m_preWrapMode);
    } else if (time > last.time) {
        if (m_postWrapMode == CurveWrapMode::Clamp) return last.value;
        time = Wrap(time, first.time, span, m_postWrapMode);
    }

    // The segment [i, i + 1] that holds the time (not a number lands in the first).
    auto right = std::upper_bound(m_keys.begin() + 1, m_keys.end() - 1, time,
                                  [](float t, const Keyframe& k) { return t < k.time; });
    // The search leaves out the first and last keys, so `right` is at least the second key and
    // `right - 1` exists; the last key's own time falls in the last segment.
    const Keyframe& k1 = *right;
    const Keyframe& k0 = *(right - 1);
    const float dt = k1.time - k0.time;
    // Reached when the last keys share a time: with keys at 0, 1, 1, time 1 picks the final pair.
    if (!(dt > 0.0f)) return k1.value;
    // Tangents are per second while s runs from 0 to 1, hence the scaling by dt.
    const float m0 = k0.outTangent * dt;
    const float m1 = k1.inTangent * dt;
    if (!std::isfinite(m0) || !std::isfinite(m1)) return time < k1.time ? k0.value : k1.value;

    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // At s = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125, so values 0 and 10 with flat tangents
    // give 5.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

}  // namespace Engine
