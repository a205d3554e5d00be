#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Engine {
class AnimationCurve;
class GameObject;
class Transform;
}  // namespace Engine

namespace ZBGameplay {

class Spline;

// Animates one property of an object (local rotation, local scale, local
// position, or position along a spline) from m_initial to m_end over
// m_duration seconds of game time, shaped by m_curve, with repeats, ping-pong
// and a start phase; DELAY only lets the time pass. A Pattern on the same
// object chains its movements and takes over their repeats and start.
//
// A pass starting at phase m_initialTime runs to the end of the cycle, goes on
// from its beginning and stops where it began. When the last pass ends the
// callback gets the time left over past its end, so the next movement can
// start that far in. A movement with no curve (or, for SPLINE, no spline)
// logs once and acts as DELAY.
//
// Life cycle:
//   OnCreate       under a Pattern: no start of its own, no repeats, offset or ping-pong;
//   OnFirstFrame   starts with m_playAtStart;
//   OnUpdate       advances the pass while playing.
class PatternMovement final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.PatternMovement";
    static void RegisterType();  // GameplayTypes.cpp

    enum class TYPE : std::int32_t { DELAY = 0, ROTATION = 1, SCALE = 2, POSITION = 3, SPLINE = 4 };
    enum class DirectionVector : std::int32_t {
        UP = 0,
        DOWN = 1,
        FORWARD = 2,
        BACKWARD = 3,
        LEFT = 4,
        RIGHT = 5,
    };
    // Gets the time left over past the end of the last pass.
    using FinishedCallback = std::function<void(float)>;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnUpdate() override;

    void Play(FinishedCallback callback, float timeOffset = 0.0f, float speedMultiplier = 1.0f);
    // As Play, from m_end to m_initial (or the other way when m_reversed).
    void PlayBackwards(FinishedCallback callback, float timeOffset = 0.0f,
                       float speedMultiplier = 1.0f);
    // Without the callback; with reset the object goes back to the start state.
    void Stop(bool reset = true);
    // Without the callback; the timer stays (a later start resets it).
    void Pause();

    int Loops() const { return m_loops; }
    TYPE PatternType() const { return m_type; }
    TYPE GetPatternType() const { return m_type; }
    bool PlayAtStart() const { return m_playAtStart; }
    float Duration() const { return m_duration; }
    Engine::Vector3 Initial() const { return m_initial; }
    Engine::Vector3 GetStart() const { return m_initial; }
    Engine::Vector3 End() const { return m_end; }
    Engine::Vector3 GetEnd() const { return m_end; }
    DirectionVector RotationDirectionVector() const { return m_rotationDirectionVector; }
    void SetRotationDirectionVector(DirectionVector direction) {
        m_rotationDirectionVector = direction;
    }
    bool Orientate() const { return m_orientateToSplineDirection; }
    void SetOrientate(bool orientate) { m_orientateToSplineDirection = orientate; }

    void SetMovementTarget(Engine::Transform& trans);
    void SetLoops(int loops) { m_loops = loops; }
    void SetEditorValues(Engine::Color direction) { m_directionColour = direction; }
    void SetPositionInitial(Engine::Vector3 pos) { m_initial = pos; }
    void SetPositionEnd(Engine::Vector3 pos) { m_end = pos; }
    void ApplyOffset(Engine::Vector3 offset);
    void GrabRotationInitial();
    void GrabRotationEnd();
    void GrabScaleInitial();
    void GrabScaleEnd();

    // The spline's point and unit direction (local), its curve count.
    Engine::Vector3 GetSplinePoint(float t) const;
    Engine::Vector3 GetSplineDirection(float t) const;
    int GetSplineCount() const;
    Engine::Color GetSplineDirectionColour() const { return m_directionColour; }

private:
    void Start(FinishedCallback callback, float timeOffset, float speedMultiplier, bool reversed);
    // m_type, or DELAY (logged once) when what it needs is missing.
    TYPE EffectiveType() const;
    Engine::Transform& Moved() const;
    void Apply(TYPE type, float local);
    void Orient(float s);

    TYPE m_type = TYPE::DELAY;
    Engine::Vector3 m_initial = Engine::Vector3::zero();
    Engine::Vector3 m_end = Engine::Vector3::one();
    bool m_pingpong = false;
    bool m_reversed = false;
    float m_duration = 0.0f;
    std::int32_t m_loops = 0;  // passes after the first; negative: without end
    std::shared_ptr<Engine::AnimationCurve> m_curve;
    float m_initialTime = 0.0f;
    float m_timeOffset = 0.0f;
    bool m_playAtStart = false;
    Engine::Ref<Spline> m_spline;
    DirectionVector m_rotationDirectionVector = DirectionVector::UP;
    bool m_orientateToSplineDirection = false;
    Engine::Color m_directionColour = Engine::Color::green();
    // Run time.
    float m_timer = 0.0f;
    bool m_active = false;
    bool m_internalReversed = false;
    std::int32_t m_currentLoops = 0;
    FinishedCallback m_callback;
    float m_speedMultiplier = 0.0f;
    Engine::Ref<Engine::GameObject> m_MovementTransform;  // none: this object
    // Started from a finish callback inside this frame's updates: its timer
    // already holds this frame's time.
    std::int64_t m_startedInUpdateOfFrame = -1;
    mutable bool m_reportedMissing = false;
};

}  // namespace ZBGameplay
