#pragma once

#include "core/UI/PopUpBase.h"
#include "core/UI/UIAnimator.h"
#include "platform/engine/Ref.h"

#include <functional>

// The full-screen fade behind which every scene change of the game happens:
// FadeIn covers the screen and says when it is black, the caller switches
// scenes or screens, and FadeOut uncovers it and removes the transition.
//
//     auto* t = ZBCore::UI::PopUpBase::ShowPopup<PopUpTransition>(PopUpTransition::PREFAB_NAME);
//     t->FadeIn([t] { ...; t->FadeOut({}); });
//
// The back key never closes it: a half-done fade would leave the screen
// black or the scene half switched. An animation that cannot play (its
// animator off, the object inactive) is logged and its step runs at once,
// so the cover never stays for ever. Main thread only.
class PopUpTransition final : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "PopUpTransition";
    static constexpr const char* PREFAB_NAME = "Prefabs/Popups/PopUpTransition";
    static constexpr const char* ANIM_TRANSITIONSCREEN_INTRO = "TransitionScreen-Intro";
    static constexpr const char* ANIM_TRANSITIONSCREEN_FADEIN = "TransitionScreen-FadeIn";
    static void RegisterType();

    // Fades to black; finished (may be empty) runs when the screen is covered.
    void FadeIn(std::function<void()> finished);
    // Uncovers the screen; finished (may be empty) runs at the end, then the
    // transition destroys itself.
    void FadeOut(std::function<void()> finished);
    // Both halves: fadeToBlack when covered, finishedFade at the end.
    void Config(std::function<void()> fadeToBlack, std::function<void()> finishedFade);

    bool AllowHardBackButtonPress() const override { return false; }

private:
    // Plays the state with `done` as its end; runs `done` at once when it cannot play.
    void Play(const char* state, std::function<void()> done);
    void FinishFadeOut(std::function<void()> finished);

    Engine::Ref<ZBCore::UI::UIAnimator> m_anims;
    std::function<void()> m_fadeToBlack;
    std::function<void()> m_finishedFade;
};
