/*
 * Walks an object's movements in sequence, giving each one it starts a finish callback that brings
 * control back here. When a movement ends, its overshoot goes into m_timeOffset and Advance looks
 * for the next movement long enough to take it. m_current and m_backWards keep the place in the
 * walk between calls, so OnCreate must have gathered the movements before anything is played.
 */
#include "gameplay/motion/Pattern.h"

#include "gameplay/motion/PatternMovement.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"

namespace ZBGameplay {

void Pattern::OnCreate() {
    m_movements.clear();
    for (PatternMovement* movement : GetComponents<PatternMovement>())
        m_movements.emplace_back(movement);
}

void Pattern::OnFirstFrame() {
    if (m_playOnStart) Advance();
}

void Pattern::PlayPattern() {
    Advance();
}

// Leaves m_current alone, so a later PlayPattern goes on to the next movement rather than resuming
// this one.
void Pattern::StopPattern() {
    if (m_current < 0 || m_current >= static_cast<int>(m_movements.size())) return;
    if (PatternMovement* movement = m_movements[m_current].Get()) movement->Stop(false);
}

void Pattern::OnMovementFinished(float leftover) {
    m_timeOffset = leftover;
    Advance();
}

void Pattern::Advance() {
    const int count = static_cast<int>(m_movements.size());
    if (count == 0) {
        Platform::Log::Warning("gameplay", "pattern on '{}' has no movements to play", name());
        return;
    }
    // One round visits every movement once, or twice with ping-pong.
    const int round = m_pingpong ? 2 * count : count;
    int idle = 0;  // movements visited in a row that cannot play
    for (;;) {
        m_current += m_backWards ? -1 : 1;
        // With three movements and ping-pong the walk goes 0 1 2 2 1 0 0 1: each turn repeats the
        // end it turns at.
        if (m_backWards && m_current < 0) {
            m_current = 0;
            m_backWards = false;
        }
        if (!m_backWards && m_current >= count) {
            if (m_pingpong) {
                m_backWards = true;
                m_current = count - 1;
            } else {
                m_current = 0;
            }
        }
        PatternMovement* movement = m_movements[m_current].Get();
        const float duration = movement ? movement->Duration() : 0.0f;
        if (!movement || !(duration > 0.0f)) {
            if (++idle >= round) {
                Platform::Log::Warning(
                    "gameplay", "pattern on '{}' has no movement that lasts; it stops", name());
                return;
            }
        } else {
            idle = 0;
        }
        if (!movement) continue;
        if (m_timeOffset < 0.0f) {
            // Starts this same movement again with the larger offset: the next
            // step of the walk comes back to it, in either direction.
            m_timeOffset += duration;
            m_current += m_backWards ? 1 : -1;
            continue;
        }
        // With 0.5 carried, a movement of 0.2 is passed over and the next one starts 0.3 in, if it
        // lasts longer than that.
        if (m_timeOffset >= duration) {
            m_timeOffset -= duration;
            continue;
        }
        // Holds the pattern by Ref, so a movement that outlives it finishes without touching it.
        auto finished = [self = Engine::Ref<Pattern>(this)](float leftover) {
            if (Pattern* pattern = self.Get()) pattern->OnMovementFinished(leftover);
        };
        if (m_backWards) {
            movement->PlayBackwards(finished, m_timeOffset, m_speedMultiplier);
        } else {
            movement->Play(finished, m_timeOffset, m_speedMultiplier);
        }
        return;
    }
}

}  // namespace ZBGameplay
