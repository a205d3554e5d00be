#include "game/police/Suspect.h"

#include "platform/anim/Animator.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

void Suspect::RegisterType() {
    Engine::ComponentRegistry::Register<Suspect>(TYPE_NAME)
        .Field("m_animator", &Suspect::m_animator)
        .Method("Tase", &Suspect::Tase);
}

void Suspect::SetAnimator(Engine::Animator* animator) {
    m_animator = animator;
}

void Suspect::OnCreate() {
    StartRoutine(WalkToCopCar());
}

Engine::Routine Suspect::WalkToCopCar() {
    Play(ANIM_WALK);
    const Engine::Vector3 start = transform().position();
    const Engine::Vector3 end = start + transform().forward() * WALK_DISTANCE;
    // The last step set is the last one below the duration: the end point
    // itself is never snapped to.
    for (float timer = 0.0f; timer < WALK_DURATION; timer += Engine::Time::deltaTime()) {
        transform().SetPosition(Engine::Vector3::Lerp(start, end, timer / WALK_DURATION));
        co_await Engine::NextFrame{};
    }
}

void Suspect::Tase() {
    StopAllRoutines();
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
