/*
 * Turns accelerator presses into the siren light animation: the event handler hands a press to
 * Play and ignores a release. Play and Stop both do nothing without a UIAnimator, so the reference
 * must be set in the editor or found at creation for the lights to respond.
 */
#include "game/chase/SirensController.h"

#include "core/UI/UIAnimator.h"
#include "game/flow/GameplayEvents.h"
#include "platform/anim/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"

void SirensController::RegisterType() {
    Engine::ComponentRegistry::Register<SirensController>(TYPE_NAME).Field(
        "m_animator", &SirensController::m_animator);
}

void SirensController::OnCreate() {
    if (!m_animator) m_animator = GetComponent<ZBCore::UI::UIAnimator>();
    GameplayEvents::AcceleratorIsDownEvent.Subscribe(this, &SirensController::AcceleratorIsDown);
}

void SirensController::OnDestroy() {
    GameplayEvents::AcceleratorIsDownEvent.Unsubscribe(this, &SirensController::AcceleratorIsDown);
}

void SirensController::AcceleratorIsDown(bool down) {
    if (down) Play();
}

void SirensController::Play() {
    ZBCore::UI::UIAnimator* ui = m_animator.Get();
    if (!ui) return;
    const Engine::Animator* animator = ui->GetAnimator();
    // A press that comes while the engine animator is missing or disabled is dropped, not kept for
    // later; the next press tries again.
    if (animator && animator->enabled()) ui->PlayAnimation(ANIM_LIGHTS01);
}

void SirensController::Stop() {
    ZBCore::UI::UIAnimator* ui = m_animator.Get();
    if (!ui) return;
    ui->PlayAnimation(ANIM_LIGHTS_IDLE);
    Engine::Transform& t = ui->transform();
    for (int i = 0; i < t.childCount(); ++i)
        t.GetChild(i)->gameObject().SetActive(false);
}
