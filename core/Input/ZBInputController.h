#pragma once

#include "core/Interface/CoreInputInterface.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TemplateRef.h"

#include <string>
#include <vector>

namespace ZBCore {

namespace UI {
class PopUpBase;
}

// Touch (mouse-button) state of the first m_maxFingerCount fingers for game
// code, on the persistent object OBJECT_NAME, answering false while input is
// blocked: from an ad's start (when the interface asks for it) until the ad
// ends, fails or any pop-up closes, and while a pop-up of a type in the
// interface's blocking list is open. Input read from the engine directly is
// not blocked.
//
// Life cycle, in order:
//   Initialise    the start-up object, once: the interface's tuning, the
//                 arrays, and the ad and pop-up events heard;
//   each frame    sampled right after the engine latches the frame's input,
//                 before any component's update, so every reader sees this
//                 frame's presses; the presses and releases are cleared again
//                 at the end of the frame (held fingers are not);
//   OnDestroy     the events are no longer heard.
class ZBInputController final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.ZBInputController";
    static constexpr const char* OBJECT_NAME = "ZBInputController";

    void Initialise(Engine::Ref<Interface::CoreInputInterface> inputInterface);

    // False for a finger outside 0..m_maxFingerCount-1 and while input is blocked.
    bool GetMouseButtonDown(int fingerIndex) const;
    bool GetMouseButton(int fingerIndex) const;
    bool GetMouseButtonUp(int fingerIndex) const;

    bool interstitialShowing() const { return m_interstitialShowing; }
    std::size_t showingPopUpCount() const { return m_showingPopUps.size(); }
    int maxFingerCount() const { return m_maxFingerCount; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void RegisterType();

private:
    static bool Query(const std::vector<bool>& states, int fingerIndex, bool blocked);
    bool Blocked() const { return m_interstitialShowing || !m_showingPopUps.empty(); }
    void Sample();
    void ClearFrameEdges();
    Engine::Routine ClearAtEndOfFrames();

    void AdsEvents_AdStartedShow();
    void AdsEvents_AdShown(const std::string& location);
    void AdsEvents_AdFailedShow();
    void CoreEvents_PopupShown(UI::PopUpBase* popUp);
    void CoreEvents_PopupClosed(UI::PopUpBase* popUp);
    // A template of the blocking list has exactly the shown pop-up's type.
    bool BlocksInput(const UI::PopUpBase& popUp) const;

    std::vector<bool> m_mouseDown;
    std::vector<bool> m_mouseDownThisFrame;
    std::vector<bool> m_mouseUpThisFrame;
    bool m_interstitialShowing = false;
    std::vector<const UI::PopUpBase*> m_showingPopUps;
    int m_maxFingerCount = 1;
    bool m_stopInputDuringAds = true;
    std::vector<Engine::TemplateRef> m_popUpsToStopInput;
    bool m_subscribed = false;
    Engine::RoutineHandle m_clearRoutine;
};

}  // namespace ZBCore
