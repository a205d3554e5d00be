#pragma once

#include "platform/anim/Timeline.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace Engine {
class TimelinePlayer;
}
namespace ZBCore::UI {
class UIAnimator;
}
class ObjectStateCopy;

// The character the taser is aimed at. In taser mode a live copy of it
// stands in for the timeline-driven one (its ObjectStateCopy); a hit plays
// the electrocution: the stage's taser-end timeline when it has one (it
// animates the character itself, put where the copy stands), else an
// animation on the copy with the electricity particles. The target (this
// object, with its collider and particles) stays on the copy: when the copy
// moves on, as a walk it was on goes on, the target goes with it.
//
// Life cycle, as Engine::Component, and:
//   OnCreate      hears TaserActivatedEvent (the copy is made then);
//   OnLateUpdate  in taser mode, brings the target back onto the copy;
//   OnDestroy     stops hearing it.
class PickupDriver final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "PickupDriver";
    static void RegisterType();

    static constexpr const char* ANIM_CHARACTER_ELETTRICUTED = "Character-Elettricuted";

    void OnCreate() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

    // Plays the hit; true when the taser-end timeline took over (the copy is
    // then hidden).
    bool TaserHit();
    bool HasTaserTimeline() const;
    // Seconds of the taser-end timeline found at the hit; 0 without one.
    float TimelineDuration() const;

    void GameplayEvents_TaserActivatedEvent();

    ObjectStateCopy* objectStateCopy() const { return m_objectStateCopy.Get(); }
    ZBCore::UI::UIAnimator* animator() const { return m_animator.Get(); }

    // Scenes set these; tests build them in code.
    void SetObjectStateCopy(ObjectStateCopy* copy);
    void SetParticles(Engine::GameObject* particles) { m_particlesObj = particles; }
    void SetAnimClip(Engine::AnimationClip clip) { m_animClip = std::move(clip); }
    void SetDisableRootMotion(bool on) { m_disableRootMotion = on; }

private:
    Engine::Ref<ObjectStateCopy> m_objectStateCopy;
    Engine::Ref<Engine::GameObject> m_particlesObj;
    Engine::AnimationClip m_animClip;
    bool m_disableRootMotion = false;
    Engine::Ref<Engine::TimelinePlayer> m_taseredTimeline;
    Engine::Ref<ZBCore::UI::UIAnimator> m_animator;
    // Where the copy stood in this object's space when it was made.
    Engine::Vector3 m_copyOffset;
};
