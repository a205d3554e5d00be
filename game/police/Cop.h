#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace Engine {
class Animator;
}
class Suspect;

// The police scene's cop character: the shoot button makes it draw the
// taser ("WieldTaser"), whose animation event tases the suspect; it then
// writes a ticket and ends the level, with no interstitial. Only the first
// tase writes a ticket: each one would complete the level again.
//
// Life cycle, as Engine::Component, and:
//   OnCreate   hears TaserFiredEvent;
//   OnDestroy  stops hearing it (the ticket routine stops with the cop).
class Cop final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "Cop";
    static void RegisterType();

    static constexpr const char* ANIM_WIELD_TASER = "WieldTaser";
    static constexpr const char* ANIM_TICKET = "COP-TICKET";
    // Real seconds from the tase to the ticket, and from the ticket to the end.
    static constexpr float TICKET_DELAY = 1.0f;
    static constexpr float LEVEL_COMPLETE_DELAY = 2.0f;

    void OnCreate() override;
    void OnDestroy() override;

    void GameplayEvents_TaserFiredEvent();
    void ShootTaser();
    // Called by the "WieldTaser" animation's event.
    void TaserFired();
    void WriteTicket();

    bool ticketStarted() const { return m_ticketStarted; }

    // Scenes set these; tests build them in code.
    void SetAnimator(Engine::Animator* animator);
    void SetSuspect(Suspect* suspect);

private:
    Engine::Routine DelayWriteTicket();
    void Play(const char* state);

    Engine::Ref<Engine::Animator> m_animator;
    Engine::Ref<Suspect> m_suspect;
    bool m_ticketStarted = false;
};
