#pragma once

#include "core/UI/PopUpBase.h"
#include "platform/engine/Ref.h"

namespace ZBGameplay {

// A closable cover over a shown interstitial, so that a player stuck behind
// an ad that never ends can go on. One at a time: a new one closes the one
// still open.
//
// Life cycle, as PopUpBase, and:
//   OnCreate      closes the open one, then becomes it;
//   destruction   the base's step; no longer the open one.
class PopupClearInterstitial final : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.PopupClearInterstitial";
    // The one template of the toolkit under "PopUps" rather than "Popups".
    static constexpr const char* PREFAB_NAME = "Prefabs/PopUps/PopupClearInterstitial";
    static void RegisterType();

    void OnCreate() override;

    // The open one, when there is one: its OnClosePressed.
    static void ClosePopUp();
    // The close button: no longer the open one; closed.
    void OnClosePressed();

    static PopupClearInterstitial* thisPopup() { return s_thisPopup.Get(); }
    // None open (tests).
    static void Reset() { s_thisPopup.Reset(); }

protected:
    void OnBehaviourDestroy() override;

private:
    static inline Engine::Ref<PopupClearInterstitial> s_thisPopup;
};

}  // namespace ZBGameplay
