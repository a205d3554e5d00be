#include "game/police/Suspect.h"

#include "platform/anim/Animator.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

void Suspect::RegisterType() {
    Engine::ComponentRegistry::Register<Suspect>(TYPE_NAME)
        .Field("m_animator", &Suspect::m_animator)
        .Field("m_walkStarted", &Suspect::m_walkStarted)
        .Field("m_walkStart", &Suspect::m_walkStart)
        .Field("m_walkEnd", &Suspect::m_walkEnd)
        .Field("m_walkTimer", &Suspect::m_walkTimer)
        .Method("Tase", &Suspect::Tase);
}

void Suspect::SetAnimator(Engine::Animator* animator) {
    m_animator = animator;
}

void Suspect::OnCreate() {
    // A copy of a suspect already on its way (or there) carries on from where it was.
    if (m_walkStarted && m_walkTimer >= WALK_DURATION) return;
    if (!m_walkStarted) {
        m_walkStarted = true;
        m_walkStart = transform().position();
        m_walkEnd = m_walkStart + transform().forward() * WALK_DISTANCE;
        m_walkTimer = 0.0f;
    }
    StartRoutine(WalkToCopCar());
}

Engine::Routine Suspect::WalkToCopCar() {
    Play(ANIM_WALK);
    // The last step set is the last one below the duration: the end point
    // itself is never snapped to.
    for (; m_walkTimer < WALK_DURATION; m_walkTimer += Engine::Time::deltaTime()) {
        transform().SetPosition(
            Engine::Vector3::Lerp(m_walkStart, m_walkEnd, m_walkTimer / WALK_DURATION));
        co_await Engine::NextFrame{};
    }
}

void Suspect::Tase() {
    StopAllRoutines();
    // Over for good: a later copy stands where this one was tased.
    m_walkStarted = true;
    m_walkTimer = WALK_DURATION;
    Play(ANIM_ELECTROCUTED);
}

void Suspect::Play(const char* state) {
    if (Engine::Animator* animator = m_animator.Get()) {
        animator->Play(state);
    } else {
        Platform::Log::Warning("police", "Suspect on '{}' has no animator to play '{}'", name(),
                               state);
    }
}
