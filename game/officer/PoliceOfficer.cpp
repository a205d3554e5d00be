/*
 * Maps three named moves onto one cross-faded call to the object's UIAnimator and switches the
 * whole object off and on with the level events. The subscriptions last from OnCreate to
 * OnDestroy, not from enable to disable.
 */
#include "game/officer/PoliceOfficer.h"

#include "core/UI/UIAnimator.h"
#include "game/flow/GameplayEvents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

#include <utility>

void PoliceOfficer::RegisterType() {
    Engine::ComponentRegistry::Register<PoliceOfficer>(TYPE_NAME);
}

void PoliceOfficer::OnCreate() {
    m_animator = GetComponent<ZBCore::UI::UIAnimator>();
    GameplayEvents::GameStarted.Subscribe(this, &PoliceOfficer::GameplayEvents_GameStarted);
    GameplayEvents::LevelGeneratedEvent.Subscribe(
        this, &PoliceOfficer::GameplayEvents_LevelGeneratedEvent);
}

void PoliceOfficer::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this, &PoliceOfficer::GameplayEvents_GameStarted);
    GameplayEvents::LevelGeneratedEvent.Unsubscribe(
        this, &PoliceOfficer::GameplayEvents_LevelGeneratedEvent);
}

void PoliceOfficer::StepForward(std::function<void()> callback) {
    Play(ANIM_STEP_FORWARD, std::move(callback));
}

void PoliceOfficer::StepBack(std::function<void()> callback) {
    Play(ANIM_STEP_BACK, std::move(callback));
}

void PoliceOfficer::Selected(std::function<void()> callback) {
    Play(ANIM_SELECTED, std::move(callback));
}

void PoliceOfficer::Play(const char* animation, std::function<void()> callback) {
    // Without an animator nothing plays and the callback is not run, so callers cannot count on it
    // for steps that must happen.
    if (ZBCore::UI::UIAnimator* animator = m_animator.Get())
        animator->PlayAnimation(animation, std::move(callback), 0.0f, false, CROSS_FADE, 0);
}

void PoliceOfficer::GameplayEvents_GameStarted() {
    // The subscriptions stay in place while the object is inactive; that is how
    // LevelGeneratedEvent can still reach it and show it again.
    gameObject().SetActive(false);
}

void PoliceOfficer::GameplayEvents_LevelGeneratedEvent() {
    gameObject().SetActive(true);
}
