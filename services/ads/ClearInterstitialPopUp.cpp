#include "services/ads/ClearInterstitialPopUp.h"

namespace ZBAds {

void ClearInterstitialPopUp::OnCreate() {
    if (ClearInterstitialPopUp* open = s_thisPopup.Get(); open && open != this)
        open->OnClosePressed();
    s_thisPopup = this;
}

void ClearInterstitialPopUp::ClosePopUp() {
    if (ClearInterstitialPopUp* open = s_thisPopup.Get()) open->OnClosePressed();
}

void ClearInterstitialPopUp::OnClosePressed() {
    s_thisPopup.Reset();
    Close();
}

void ClearInterstitialPopUp::OnBehaviourDestroy() {
    PopUpBase::OnBehaviourDestroy();
    // An older one going after a newer one came up must leave the newer one known, or it would
    // stay over the ad.
    if (s_thisPopup.Get() == this) s_thisPopup.Reset();
}

}  // namespace ZBAds
