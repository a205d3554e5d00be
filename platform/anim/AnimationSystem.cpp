#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace Engine {

AnimationSystem& AnimationSystem::Instance() {
    static AnimationSystem* system = [] {
        static AnimationSystem s;
        Runtime::AddSystem(s, SystemPriority::ANIMATION);
        return &s;
    }();
    return *system;
}

void AnimationSystem::Add(Animator& animator) {
    if (std::find(m_animators.begin(), m_animators.end(), &animator) == m_animators.end())
        m_animators.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    std::erase(m_animators, &animator);
    // Switched off or destroyed by an event during the walk: not evaluated after that.
    if (m_walking)
        std::replace(m_walk.begin(), m_walk.end(), &animator, static_cast<Animator*>(nullptr));
}

void AnimationSystem::OnAfterRoutines() {
    if (m_animators.empty() || m_walking) return;
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    // A copy of plain pointers (Remove clears the ones that go), so the walk
    // reads no handle blocks: with a thousand cars it is bound by memory.
    m_walk.assign(m_animators.begin(), m_animators.end());
    m_walking = true;
    for (Animator* a : m_walk) {
        if (!a || !a->isActiveAndEnabled() || a->gameObject().IsPendingDestroy()) continue;
        a->Update(a->updateMode() == Animator::UpdateMode::UnscaledTime ? unscaled : scaled);
    }
    m_walking = false;
    m_walk.clear();
}

void AnimationSystem::OnReset() {
    m_animators.clear();
    m_walk.clear();
    m_walking = false;
    AnimatorController::ClearCache();
}

}  // namespace Engine
