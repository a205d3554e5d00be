/*
 * Shows the level's dispatch message and takes it away once. The accelerator, the skipped chase,
 * the loaded police scene and the timed update all ask for the outro through TryPlayOutro. The
 * m_displayed flag decides whether it plays, so these requests may come in any order and number.
 */
#include "game/police/DispatchPanel.h"

#include "game/flow/GameplayConfig.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelData.h"
#include "gameplay/motion/CoroutineUtils.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

void DispatchPanel::RegisterType() {
    Engine::ComponentRegistry::Register<DispatchPanel>(TYPE_NAME)
        .Field("m_dispatchText", &DispatchPanel::m_dispatchText)
        .Field("m_animator", &DispatchPanel::m_animator);
}

void DispatchPanel::OnCreate() {
    GameplayEvents::AcceleratorIsDownEvent.Subscribe(
        this, &DispatchPanel::GameplayEvents_AcceleratorIsDownEvent);
    GameplayEvents::StartedSkipDrivingMinigameEvent.Subscribe(
        this, &DispatchPanel::GameplayEvents_StartedSkipDrivingMinigameEvent);
    GameplayEvents::KeldorCopSceneLoadedEvent.Subscribe(
        this, &DispatchPanel::GameplayEvents_KeldorCopSceneLoadedEvent);
}

void DispatchPanel::OnDestroy() {
    GameplayEvents::AcceleratorIsDownEvent.Unsubscribe(
        this, &DispatchPanel::GameplayEvents_AcceleratorIsDownEvent);
    GameplayEvents::StartedSkipDrivingMinigameEvent.Unsubscribe(
        this, &DispatchPanel::GameplayEvents_StartedSkipDrivingMinigameEvent);
    GameplayEvents::KeldorCopSceneLoadedEvent.Unsubscribe(
        this, &DispatchPanel::GameplayEvents_KeldorCopSceneLoadedEvent);
}

void DispatchPanel::Setup(const LevelData& data) {
    if (Engine::UI::Text* text = m_dispatchText.Get())
        text->SetText(data.GetLocalisedDispatchText());
}

// The flag is set even without an animator, so the panel's state doesn't depend on whether there
// is anything to animate.
void DispatchPanel::TryPlayIntro() {
    if (ZBCore::UI::UIAnimator* animator = m_animator.Get())
        animator->PlayAnimation(ANIM_DISPATCHMESSAGE_INTRO);
    m_displayed = true;
}

void DispatchPanel::TryPlayOutro() {
    // The flag starts out true, so an outro works before any call to TryPlayIntro. After one
    // outro, further requests do nothing until the next intro.
    if (!m_displayed) return;
    if (ZBCore::UI::UIAnimator* animator = m_animator.Get())
        animator->PlayAnimation(ANIM_DISPATCHMESSAGE_OUTRO);
    m_displayed = false;
}

float DispatchPanel::OutroLength() const {
    const ZBCore::UI::UIAnimator* animator = m_animator.Get();
    // Zero without an animator means a caller that waits for this length doesn't wait at all.
    return animator ? animator->StateLength(ANIM_DISPATCHMESSAGE_OUTRO) : 0.0f;
}

void DispatchPanel::OnUpdate() {
    if (!m_inDriving || !m_displayed) return;
    if (m_timer < GameplayConfig::Current().dispatchDisplayDuration) {
        m_timer += Engine::Time::deltaTime();
        return;
    }
    m_inDriving = false;
    TryPlayOutro();
}

void DispatchPanel::GameplayEvents_AcceleratorIsDownEvent(bool isDown) {
    // Releasing the pedal raises the same event with false, which must not close the message.
    if (!isDown) return;
    m_inDriving = true;
    TryPlayOutro();
}

void DispatchPanel::GameplayEvents_StartedSkipDrivingMinigameEvent() {
    const Engine::Ref<DispatchPanel> self(this);
    // The message may already have been closed by another event when the delay ends; TryPlayOutro
    // then does nothing. The reference is checked in case the panel itself is gone.
    StartRoutine(ZBGameplay::CoroutineUtils::Delay(
        GameplayConfig::Current().dispatchSkipDrivingDisplayDuration, [self] {
            if (DispatchPanel* panel = self.Get()) panel->TryPlayOutro();
        }));
}

void DispatchPanel::GameplayEvents_KeldorCopSceneLoadedEvent() {
    TryPlayOutro();
}
