#include "gameplay/flow/PopupClearInterstitial.h"

namespace ZBGameplay {

void PopupClearInterstitial::OnCreate() {
    if (PopupClearInterstitial* open = s_thisPopup.Get(); open && open != this)
        open->OnClosePressed();
    s_thisPopup = this;
}

void PopupClearInterstitial::ClosePopUp() {
    if (PopupClearInterstitial* open = s_thisPopup.Get()) open->OnClosePressed();
}

void PopupClearInterstitial::OnClosePressed() {
    s_thisPopup.Reset();
    Close();
}

void PopupClearInterstitial::OnBehaviourDestroy() {
    PopUpBase::OnBehaviourDestroy();
    // An older one going after a newer one opened must not forget the newer.
    if (s_thisPopup.Get() == this) s_thisPopup.Reset();
}

}  // namespace ZBGameplay
