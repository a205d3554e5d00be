/*
 * Three capture-scene components, two of them joined by the static completion event: raising it
 * shows the canvas's end screen and switches the hint's object off. Both subscribe in OnCreate
 * under a key made from themselves and drop that key in OnDestroy, so the two calls must stay
 * paired. The end screen's continue handler stands apart and only reloads the scene.
 */
#include "game/tools/CPIScreens.h"

#include "core/UI/UIAnimator.h"
#include "game/tools/CPICompletedEvent.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

using ZBCore::Events::SubscriberId;

void CPICanvas::RegisterType() {
    Engine::ComponentRegistry::Register<CPICanvas>(TYPE_NAME).Field(
        "m_levelCompleteScreen", &CPICanvas::m_levelCompleteScreen);
}

void CPICanvas::OnCreate() {
    if (Engine::GameObject* screen = m_levelCompleteScreen.Get()) screen->SetActive(false);
    // The callback holds a Ref rather than the bare pointer and checks it when the event fires, so
    // a destroyed canvas is passed over.
    const Engine::Ref<CPICanvas> self(this);
    CPICompletedEvent::Subscribe(SubscriberId::Key(this), [self] {
        if (CPICanvas* canvas = self.Get())
            if (Engine::GameObject* screen = canvas->m_levelCompleteScreen.Get())
                screen->SetActive(true);
    });
}

void CPICanvas::OnDestroy() {
    CPICompletedEvent::Unsubscribe(SubscriberId::Key(this));
}

void CPIFTUE::RegisterType() {
    Engine::ComponentRegistry::Register<CPIFTUE>(TYPE_NAME);
}

void CPIFTUE::OnCreate() {
    m_uiAnimator = GetComponent<ZBCore::UI::UIAnimator>();
    Play(ANIM_CPI_FTUE_IN);
    const Engine::Ref<CPIFTUE> self(this);
    CPICompletedEvent::Subscribe(SubscriberId::Key(this), [self] {
        // Nothing here switches the object on again; only a fresh scene load brings the hint back.
        if (CPIFTUE* hint = self.Get()) hint->gameObject().SetActive(false);
    });
    ZBGameplay::TouchArea::Input.Subscribe(this, &CPIFTUE::OnTouch);
}

void CPIFTUE::OnDestroy() {
    CPICompletedEvent::Unsubscribe(SubscriberId::Key(this));
    ZBGameplay::TouchArea::Input.Unsubscribe(this, &CPIFTUE::OnTouch);
}

void CPIFTUE::OnTouch(ZBGameplay::TouchArea::PressType press) {
    // Every press type other than DOWN brings the hint back in.
    Play(press == ZBGameplay::TouchArea::DOWN ? ANIM_CPI_FTUE_OUT : ANIM_CPI_FTUE_IN);
}

void CPIFTUE::Play(const char* state) {
    if (ZBCore::UI::UIAnimator* animator = m_uiAnimator.Get()) animator->PlayAnimation(state);
}

void CPILevelCompleteScreen::RegisterType() {
    Engine::ComponentRegistry::Register<CPILevelCompleteScreen>(TYPE_NAME).Method(
        "PressedContinue", &CPILevelCompleteScreen::PressedContinue);
}

void CPILevelCompleteScreen::PressedContinue() {
    // Reloading by the active scene's own name keeps this handler usable in any capture scene.
    Engine::SceneManager::LoadScene(Engine::SceneManager::GetActiveScene().name(),
                                    Engine::LoadSceneMode::Single);
}
