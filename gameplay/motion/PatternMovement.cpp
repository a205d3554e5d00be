/*
 * Changes an object's local position, rotation or scale between two values, or moves it along a
 * spline, over a set duration. The play methods feed Start, which sets the timer, direction and
 * loop count. OnUpdate then advances the timer, has Apply write the pose, and at the end of a pass
 * either loops or calls back with the time left over. The timer runs from m_initialTime to
 * m_initialTime plus m_duration.
 */
#include "gameplay/motion/PatternMovement.h"

#include "gameplay/motion/DirectionAxis.h"
#include "gameplay/motion/Pattern.h"
#include "gameplay/motion/Spline.h"
#include "platform/device/Log.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <utility>

namespace ZBGameplay {

namespace {

using Engine::Vector3;

// Finish callbacks running inside an update: a movement they start has its
// timer already holding this frame's time.
int s_finishing = 0;

// Keeps s_finishing raised for the length of a scope, also when the callback leaves by an
// exception.
class Finishing {
public:
    Finishing() { ++s_finishing; }
    ~Finishing() { --s_finishing; }
    Finishing(const Finishing&) = delete;
    Finishing& operator=(const Finishing&) = delete;
};

// Divides by the parent's world scale, leaving a zero component of it alone.
Vector3 InParentScale(Vector3 value, const Vector3& scale) {
    for (int i = 0; i < 3; ++i) {
        if (scale[i] != 0.0f) value[i] /= scale[i];
    }
    return value;
}

}  // namespace

void PatternMovement::OnCreate() {
    if (GetComponent<Pattern>()) {
        // The pattern starts, repeats and times its movements itself.
        m_playAtStart = false;
        m_loops = 0;
        // Only the offset is cleared; m_initialTime stays, so a phase still holds inside a
        // pattern.
        m_timeOffset = 0.0f;
        m_pingpong = false;
    }
}

void PatternMovement::OnFirstFrame() {
    if (m_playAtStart) Play({}, m_timeOffset, 1.0f);
}

void PatternMovement::Play(FinishedCallback callback, float timeOffset, float speedMultiplier) {
    Start(std::move(callback), timeOffset, speedMultiplier, m_reversed);
}

// Backwards is relative to m_reversed: a movement already set as reversed runs from start to end
// here.
void PatternMovement::PlayBackwards(FinishedCallback callback, float timeOffset,
                                    float speedMultiplier) {
    Start(std::move(callback), timeOffset, speedMultiplier, !m_reversed);
}

void PatternMovement::Start(FinishedCallback callback, float timeOffset, float speedMultiplier,
                            bool reversed) {
    m_callback = std::move(callback);
    m_active = true;
    m_internalReversed = reversed;
    m_currentLoops = m_loops;
    m_timer = m_initialTime + timeOffset;
    m_speedMultiplier = speedMultiplier;
    // The offset handed on by a finish callback already covers the rest of this frame. OnUpdate
    // skips the frame noted here, so the time is not counted twice when this component updates
    // after the one that finished.
    m_startedInUpdateOfFrame = s_finishing > 0 ? Engine::Time::frameCount() : -1;
}

void PatternMovement::Stop(bool reset) {
    m_active = false;
    m_timer = m_initialTime;
    m_internalReversed = m_reversed;
    m_currentLoops = m_loops;
    if (!reset) return;
    Engine::Transform& moved = Moved();
    switch (EffectiveType()) {
        case TYPE::ROTATION:
            moved.SetLocalRotation(Engine::Quaternion::Euler(m_initial));
            break;
        case TYPE::SCALE:
            moved.SetLocalScale(m_initial);
            break;
        case TYPE::POSITION:
            moved.SetLocalPosition(m_initial);
            break;
        case TYPE::SPLINE:
            moved.SetLocalPosition(m_spline->GetPoint(0.0f));
            moved.SetLocalRotation(Engine::Quaternion::identity());
            break;
        case TYPE::DELAY:
            break;
    }
}

void PatternMovement::Pause() {
    m_active = false;
}

void PatternMovement::OnUpdate() {
    if (!m_active) return;
    if (m_startedInUpdateOfFrame == Engine::Time::frameCount()) return;
    const float end = m_duration + m_initialTime;
    if (m_timer < end) {
        m_timer += Engine::Time::deltaTime() * m_speedMultiplier;
        // With a duration of 2 and a phase of 0.5 the timer runs from 0.5 to 2.5; at 2.2 the pose
        // is that of 0.2.
        float local = m_timer;
        // The cycle wraps round: a pass that starts at a phase ends where it began.
        if (local > m_duration && m_initialTime > 0.0f) local -= m_duration;
        const TYPE type = EffectiveType();
        if (type != TYPE::DELAY) Apply(type, local);
    }
    if (m_timer < end) return;
    if (m_currentLoops != 0) {
        // A count of 2 gives three passes in all; a negative count is not lowered, so it loops
        // until stopped or paused.
        if (m_currentLoops > 0) --m_currentLoops;
        m_timer = m_initialTime + (m_timer - end);
        if (m_pingpong) m_internalReversed = !m_internalReversed;
        return;
    }
    // Cleared before the callback, which may start this movement again; clearing it afterwards
    // would cancel that new run.
    m_active = false;
    // A copy: the callback may start this movement again with a new one.
    const FinishedCallback callback = m_callback;
    if (callback) {
        Finishing finishing;
        callback(m_timer - end);
    }
}

void PatternMovement::Apply(TYPE type, float local) {
    float ratio = local / m_duration;
    if (!(ratio < 1.0f)) ratio = 1.0f;  // also when not a number
    Engine::Transform& moved = Moved();
    if (type == TYPE::SPLINE) {
        // Reversed, a spline runs its easing backwards too: at ratio 0.25 the curve is read at
        // 0.75. The other types swap their two ends and still read the curve at 0.25.
        const float s = m_curve->Evaluate(m_internalReversed ? 1.0f - ratio : ratio);
        moved.SetLocalPosition(m_spline->GetPoint(s));
        if (m_orientateToSplineDirection) Orient(s);
        return;
    }
    const float e = m_curve->Evaluate(ratio);
    const Vector3 value = m_internalReversed ? Vector3::Lerp(m_end, m_initial, e)
                                             : Vector3::Lerp(m_initial, m_end, e);
    switch (type) {
        case TYPE::ROTATION:
            moved.SetLocalRotation(Engine::Quaternion::Euler(value));
            break;
        case TYPE::SCALE:
            moved.SetLocalScale(value);
            break;
        case TYPE::POSITION:
            // Under a parent with a world scale of 2, a value of 6 is written as 3, which keeps
            // distances in world units.
            moved.SetLocalPosition(
                moved.parent() ? InParentScale(value, moved.parent()->lossyScale()) : value);
            break;
        case TYPE::SPLINE:
        case TYPE::DELAY:
            break;
    }
}

void PatternMovement::Orient(float s) {
    Engine::Transform& moved = Moved();
    // Along the curve as the world sees it, from where the object now stands.
    const Vector3 direction = m_spline->GetWorldVelocity(s).normalized();
    // The axis is read before the turn and serves as the up hint, so the object's present rotation
    // affects the result.
    moved.LookAt(moved.position() + direction, DirectionAxis(moved, m_rotationDirectionVector));
}

// Falling back to DELAY keeps the timer, loops and callback going, so a pattern is not held up,
// and lets Apply and Stop use the curve and spline without checking them.
PatternMovement::TYPE PatternMovement::EffectiveType() const {
    const bool missing =
        (m_type != TYPE::DELAY && !m_curve) || (m_type == TYPE::SPLINE && !m_spline);
    if (!missing) return m_type;
    if (!m_reportedMissing) {
        m_reportedMissing = true;
        Platform::Log::Warning("gameplay", "pattern movement on '{}' has no {}; it only waits",
                               name(), m_curve ? "spline" : "curve");
    }
    return TYPE::DELAY;
}

Engine::Transform& PatternMovement::Moved() const {
    if (Engine::GameObject* target = m_MovementTransform.Get()) return target->transform();
    return transform();
}

void PatternMovement::SetMovementTarget(Engine::Transform& trans) {
    m_MovementTransform = trans.gameObject();
}

// Takes effect in the middle of a pass as well, since Apply reads both ends at each step.
void PatternMovement::ApplyOffset(Vector3 offset) {
    m_initial += offset;
    m_end += offset;
}

// m_initial and m_end hold Euler angles, scale or position depending on the type, so a grab suits
// only a movement of the matching type.
void PatternMovement::GrabRotationInitial() {
    m_initial = Moved().localEulerAngles();
}

void PatternMovement::GrabRotationEnd() {
    m_end = Moved().localEulerAngles();
}

void PatternMovement::GrabScaleInitial() {
    m_initial = Moved().localScale();
}

void PatternMovement::GrabScaleEnd() {
    m_end = Moved().localScale();
}

Vector3 PatternMovement::GetSplinePoint(float t) const {
    const Spline* spline = m_spline.Get();
    return spline ? spline->GetPoint(t) : Vector3::zero();
}

// Built on GetVelocity, whereas Orient turns the object by GetWorldVelocity.
Vector3 PatternMovement::GetSplineDirection(float t) const {
    const Spline* spline = m_spline.Get();
    return spline ? spline->GetVelocity(t).normalized() : Vector3::zero();
}

int PatternMovement::GetSplineCount() const {
    const Spline* spline = m_spline.Get();
    return spline ? spline->CurveCount() : 0;
}

}  // namespace ZBGameplay
