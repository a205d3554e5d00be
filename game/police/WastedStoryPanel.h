#pragma once

#include "game/flow/PopUpTransition.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

// The police scene's fail panel, shown by the scene's content after a fail
// choice: continue the same stage after a rewarded video, or restart the
// police scene after an interstitial. One button a showing acts, behind a
// fade to black. A continue video that does not finish uncovers the screen,
// resumes the fail timeline and leaves the panel usable again.
//
// Life cycle: OnCreate subscribes to ContinueKLDEvent (which hides and
// re-arms the panel); OnDestroy unsubscribes and uncovers a fade it holds.
// Main thread only.
class WastedStoryPanel final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "WastedStoryPanel";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

    void Button_RestartLevel();
    void Button_Continue();

    bool givenInput() const { return m_givenInput; }
    PopUpTransition* transition() const { return m_transition.Get(); }

    void GameplayEvents_ContinueKLDEvent();

private:
    // Destroys a held cover, shows a new one, holds it and fades it in.
    void CoverThen(void (WastedStoryPanel::*whenDark)());
    void RestartWhenDark();
    void ContinueWhenDark();
    void ContinueAfterVideo();
    void ContinueVideoFailed();
    Engine::Routine ContinueNextFrame();
    void Uncover();

    Engine::Ref<PopUpTransition> m_transition;
    bool m_givenInput = false;
};
