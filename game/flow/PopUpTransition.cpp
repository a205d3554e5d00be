/*
 * Plays the cover and uncover animations and runs the caller's steps at their ends. FadeIn,
 * FadeOut and Config all go through Play; FadeOut ends in FinishFadeOut, which destroys the
 * object. Callbacks may destroy the transition, so a Ref is checked after them.
 */
#include "game/flow/PopUpTransition.h"

#include "core/Debugger.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

#include <fmt/format.h>

void PopUpTransition::RegisterType() {
    Engine::ComponentRegistry::Register<PopUpTransition>(TYPE_NAME).Field(
        "m_anims", &PopUpTransition::m_anims);
}

void PopUpTransition::Play(const char* state, std::function<void()> done) {
    ZBCore::UI::UIAnimator* anims = m_anims.Get();
    if (!anims) anims = uiAnimator();
    // done is passed without a move because a false result still needs it below.
    if (anims && anims->PlayAnimation(state, done)) return;
    ZBCore::Debugger::Warning(
        fmt::format("PopUpTransition: '{}' cannot play; its step runs at once", state),
        SharedSystems::POPUP_MANAGER);
    if (done) done();
}

void PopUpTransition::FadeIn(std::function<void()> finished) {
    Play(ANIM_TRANSITIONSCREEN_INTRO, std::move(finished));
}

void PopUpTransition::FadeOut(std::function<void()> finished) {
    const Engine::Ref<PopUpTransition> self(this);
    // The state named FadeIn is the one that uncovers the screen.
    Play(ANIM_TRANSITIONSCREEN_FADEIN, [self, finished = std::move(finished)]() mutable {
        if (PopUpTransition* t = self.Get()) t->FinishFadeOut(std::move(finished));
    });
}

void PopUpTransition::FinishFadeOut(std::function<void()> finished) {
    const Engine::Ref<PopUpTransition> self(this);
    if (finished) finished();
    if (self) Engine::GameObject::Destroy(&gameObject());
}

void PopUpTransition::Config(std::function<void()> fadeToBlack,
                             std::function<void()> finishedFade) {
    m_fadeToBlack = std::move(fadeToBlack);
    m_finishedFade = std::move(finishedFade);
    const Engine::Ref<PopUpTransition> self(this);
    Play(ANIM_TRANSITIONSCREEN_INTRO, [self] {
        PopUpTransition* t = self.Get();
        if (!t) return;
        // Runs a local copy, which stays valid if the callback destroys this transition and its
        // members.
        if (auto black = t->m_fadeToBlack) black();
        if (!self) return;
        t->FadeOut(t->m_finishedFade);
    });
}
