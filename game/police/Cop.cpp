/*
 * Runs the cop's part of the taser scene, from drawing the weapon to ending the level.
 * TaserFiredEvent starts the draw animation, and that animation calls back into TaserFired, which
 * tases the suspect and starts the ticket routine once. The routine ends the level only if
 * LevelRoot grants it the completion.
 */
#include "game/police/Cop.h"

#include "game/flow/GameManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/police/LevelRoot.h"
#include "game/police/Suspect.h"
#include "platform/anim/Animator.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"

namespace {
constexpr const char* LOG = "police";
}

void Cop::RegisterType() {
    Engine::ComponentRegistry::Register<Cop>(TYPE_NAME)
        .Field("m_animator", &Cop::m_animator)
        .Field("m_suspect", &Cop::m_suspect)
        .Method("TaserFired", &Cop::TaserFired);
}

void Cop::SetAnimator(Engine::Animator* animator) {
    m_animator = animator;
}

void Cop::SetSuspect(Suspect* suspect) {
    m_suspect = suspect;
}

void Cop::OnCreate() {
    GameplayEvents::TaserFiredEvent.Subscribe(this, &Cop::GameplayEvents_TaserFiredEvent);
}

void Cop::OnDestroy() {
    GameplayEvents::TaserFiredEvent.Unsubscribe(this, &Cop::GameplayEvents_TaserFiredEvent);
}

void Cop::GameplayEvents_TaserFiredEvent() {
    ShootTaser();
}

void Cop::ShootTaser() {
    Play(ANIM_WIELD_TASER);
}

void Cop::TaserFired() {
    if (Suspect* suspect = m_suspect.Get()) suspect->Tase();
    // The suspect is tased on every call, but the ticket routine starts only on the first.
    if (m_ticketStarted) return;
    m_ticketStarted = true;
    StartRoutine(DelayWriteTicket());
}

void Cop::WriteTicket() {
    Play(ANIM_TICKET);
}

// Counts in real time, so slowed or paused game time doesn't stretch it. The ticket comes 1 second
// after the tase and the end 2 seconds later, 3 in total.
Engine::Routine Cop::DelayWriteTicket() {
    auto toTicket = Engine::WaitForSecondsRealtime{TICKET_DELAY};
    co_await toTicket;
    WriteTicket();
    auto toEnd = Engine::WaitForSecondsRealtime{LEVEL_COMPLETE_DELAY};
    co_await toEnd;
    // The taser's hit may have ended the scene's level already.
    if (LevelRoot* root = LevelRoot::Instance(); root && !root->ClaimLevelCompletion()) co_return;
    if (GameManager::Exist()) {
        GameManager::Instance()->LevelComplete();
    } else {
        Platform::Log::Warning(LOG,
                               "the cop's ticket is written with no game manager to end the level");
    }
}

// A missing animator only logs a warning; the ticket routine carries on and can still end the
// level.
void Cop::Play(const char* state) {
    if (Engine::Animator* animator = m_animator.Get()) {
        animator->Play(state);
    } else {
        Platform::Log::Warning(LOG, "Cop on '{}' has no animator to play '{}'", name(), state);
    }
}
