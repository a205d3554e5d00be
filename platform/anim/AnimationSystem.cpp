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
    if (animator.m_order != 0) return;
    animator.m_order = ++m_nextOrder;
    animator.m_walked = true;
    animator.m_still = false;
    m_animators.push_back(&animator);
    m_awake.push_back(&animator);  // the latest order: the end keeps the list in order
}

void AnimationSystem::Remove(Animator& animator) {
    if (animator.m_order == 0) return;
    std::erase(m_animators, &animator);
    if (animator.m_walked) std::erase(m_awake, &animator);
    animator.m_order = 0;
    animator.m_walked = false;
    // Switched off or destroyed by an event during the walk: not evaluated after that.
    if (m_walking)
        std::replace(m_walk.begin(), m_walk.end(), &animator, static_cast<Animator*>(nullptr));
}

void AnimationSystem::Wake(Animator& animator) {
    if (animator.m_order == 0 || animator.m_walked) return;
    animator.m_walked = true;
    const std::uint64_t order = animator.m_order;
    m_awake.insert(
        std::lower_bound(m_awake.begin(), m_awake.end(), order,
                         [](const Animator* a, std::uint64_t o) { return a->m_order < o; }),
        &animator);
    // Woken by one walked before it: it would have been evaluated after that
    // one, so it still is. One switched on during the walk waits, as before.
    if (!m_walking || order > m_walkLimit || order <= m_walkAt) return;
    std::size_t at = std::min(m_walkIndex + 1, m_walk.size());
    // Past the earlier ones, and past those removed during the walk.
    while (at < m_walk.size() && (!m_walk[at] || m_walk[at]->m_order < order))
        ++at;
    m_walk.insert(m_walk.begin() + static_cast<std::ptrdiff_t>(at), &animator);
}

void AnimationSystem::OnAfterRoutines() {
    if (m_awake.empty() || m_walking) return;
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    // A copy of plain pointers (Remove clears the ones that go), so the walk
    // reads no handle blocks: with a thousand cars it is bound by memory.
    m_walk.assign(m_awake.begin(), m_awake.end());
    m_walkLimit = m_nextOrder;
    m_walkAt = 0;
    m_walking = true;
    for (m_walkIndex = 0; m_walkIndex < m_walk.size(); ++m_walkIndex) {
        Animator* a = m_walk[m_walkIndex];
        if (!a || !a->isActiveAndEnabled() || a->gameObject().IsPendingDestroy()) continue;
        m_walkAt = a->m_order;
        a->Update(a->updateMode() == Animator::UpdateMode::UnscaledTime ? unscaled : scaled);
    }
    m_walking = false;
    m_walk.clear();
    // What came to rest (and was not woken since) leaves the walk.
    std::erase_if(m_awake, [](Animator* a) {
        if (!a->m_still) return false;
        a->m_walked = false;
        return true;
    });
}

void AnimationSystem::OnReset() {
    // The engine's objects are gone by now: the lists only are cleared.
    m_animators.clear();
    m_awake.clear();
    m_walk.clear();
    m_walking = false;
    AnimatorController::ClearCache();
}

}  // namespace Engine
