/*
 * Keeps a list of raw pointers to timeline players and steps those that qualify once a frame. Add
 * and Remove edit the list, while OnAfterRoutines walks a snapshot of handles, so a player added
 * during a step waits for a later pass.
 */
#include "platform/anim/TimelineSystem.h"

#include "platform/anim/Timeline.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace Engine {

TimelineSystem& TimelineSystem::Instance() {
    // The inner static is built and registered on the first call; later calls only return the
    // pointer.
    static TimelineSystem* system = [] {
        static TimelineSystem s;
        Runtime::AddSystem(s, PRIORITY);
        return &s;
    }();
    return *system;
}

void TimelineSystem::Add(TimelinePlayer& player) {
    // A second entry would step the same player twice a frame.
    if (std::find(m_players.begin(), m_players.end(), &player) == m_players.end())
        m_players.push_back(&player);
}

void TimelineSystem::Remove(TimelinePlayer& player) {
    std::erase(m_players, &player);
}

void TimelineSystem::OnAfterRoutines() {
    if (m_players.empty()) return;
    const double step = Time::deltaTime();
    const std::int64_t frame = Time::frameCount();
    // By handle: a signal may switch players off, destroy them or start others.
    std::vector<Ref<TimelinePlayer>> live;
    live.reserve(m_players.size());
    for (TimelinePlayer* p : m_players)
        live.emplace_back(p);
    for (const Ref<TimelinePlayer>& ref : live) {
        TimelinePlayer* p = ref.Get();
        // Tested right before each step, because an earlier player's step may have changed this
        // one.
        if (!p || !p->isPlaying() || !p->isActiveAndEnabled() || p->gameObject().IsPendingDestroy())
            continue;
        if (p->m_playFrame == frame) continue;
        p->Step(step);
    }
}

void TimelineSystem::OnReset() {
    m_players.clear();
    TimelineAsset::ClearCache();
}

}  // namespace Engine
