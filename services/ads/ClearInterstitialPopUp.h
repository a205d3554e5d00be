#pragma once

#include "core/UI/PopUpBase.h"
#include "platform/engine/Ref.h"

namespace ZBAds {

// A cover with a close button shown half a second into an interstitial request, so that a
// player waiting on an ad that does not come can go on: closing it ends the request. One at a
// time: a new one closes the one still open.
//
// Life cycle, as PopUpBase, and:
//   OnCreate      closes the open one, then becomes it;
//   destruction   the base's step; no longer the open one, when it still is.
class ClearInterstitialPopUp final : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBAds.ClearInterstitialPopUp";
    static constexpr const char* PREFAB_NAME = "Prefabs/Popups/ClearInterstitialPopUp";
    static void RegisterType();

    void OnCreate() override;

    // The open one, when there is one: its OnClosePressed.
    static void ClosePopUp();
    // The close button: no longer the open one; closed (outro, then the closed action).
    void OnClosePressed();

    static ClearInterstitialPopUp* thisPopup() { return s_thisPopup.Get(); }
    // None open (tests).
    static void Reset() { s_thisPopup.Reset(); }

protected:
    void OnBehaviourDestroy() override;

private:
    static inline Engine::Ref<ClearInterstitialPopUp> s_thisPopup;
};

}  // namespace ZBAds
