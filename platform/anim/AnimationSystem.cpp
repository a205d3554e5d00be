#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Ref.h"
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
}

void AnimationSystem::OnAfterRoutines() {
    if (m_animators.empty()) return;
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    // By handle: an event may switch animators off or destroy them.
    std::vector<Ref<Animator>> live;
    live.reserve(m_animators.size());
    for (Animator* a : m_animators)
        live.emplace_back(a);
    for (const Ref<Animator>& ref : live) {
        Animator* a = ref.Get();
        if (!a || !a->isActiveAndEnabled() || a->gameObject().IsPendingDestroy()) continue;
        a->Update(a->updateMode() == Animator::UpdateMode::UnscaledTime ? unscaled : scaled);
    }
}

void AnimationSystem::OnReset() {
    m_animators.clear();
    AnimatorController::ClearCache();
}

}  // namespace Engine
