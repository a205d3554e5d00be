#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

// One key of an AnimationCurve: the value at a time, and the slopes (value
// per second) arriving at it and leaving it.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// How a curve goes on before its first key and after its last one.
enum class CurveWrapMode : std::uint8_t {
    Clamp = 0,     // holds the end key's value
    Loop = 1,      // repeats the keyed span
    PingPong = 2,  // runs the keyed span back and forth
};

// An editor-authored curve: keys sorted by time, a cubic Hermite segment
// between each two (shaped by the left key's out-tangent and the right key's
// in-tangent), and a wrap mode on either side. A segment whose tangent is not
// finite holds its left value (a step). No keys evaluate to 0, one key to its
// value everywhere.
//
// Components that share a curve with running tweens hold it as
// std::shared_ptr<AnimationCurve>, so edits reach the tweens and the curve
// lives for as long as any of them does. Scene and template files read it
// through AnimationCurveCodec.h.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

    // A straight line through two keys (a constant when the times are equal).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return m_keys; }
    // Sorted by time; keys of equal time keep their order.
    void SetKeys(std::vector<Keyframe> keys);
    // Inserted in time order; returns its index.
    int AddKey(const Keyframe& key);
    int length() const { return static_cast<int>(m_keys.size()); }

    CurveWrapMode preWrapMode() const { return m_preWrapMode; }
    void SetPreWrapMode(CurveWrapMode mode) { m_preWrapMode = mode; }
    CurveWrapMode postWrapMode() const { return m_postWrapMode; }
    void SetPostWrapMode(CurveWrapMode mode) { m_postWrapMode = mode; }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    // Maps a time outside the keyed span back into it.
    static float Wrap(float time, float start, float span, CurveWrapMode mode);

    std::vector<Keyframe> m_keys;
    CurveWrapMode m_preWrapMode = CurveWrapMode::Clamp;
    CurveWrapMode m_postWrapMode = CurveWrapMode::Clamp;
};

}  // namespace Engine
