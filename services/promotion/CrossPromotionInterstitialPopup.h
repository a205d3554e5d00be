#pragma once

#include "core/UI/PopUpBase.h"
#include "platform/engine/Ref.h"
#include "services/promotion/CrossPromotion.h"

#include <string>

namespace Engine::UI {
class Text;
}

namespace ZBCrossPromotion::UI {

// The full-screen promotion pop-up: plays the location's current ad once (it stays on its
// last frame), with a close button that appears after the location's delay, counted down in
// whole seconds of unscaled time. It closes itself when there is nothing to play. Its going
// counts as a shown interstitial for the ad pacing.
class CrossPromotionInterstitialPopup : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBCrossPromotion.UI.CrossPromotionInterstitialPopup";
    static constexpr const char* DISPLAYED_EVENT = "zembra_intersitial_displayed";
    static constexpr const char* CLICKED_EVENT = "zembra_intersitial_clicked";
    static constexpr const char* CLOSED_EVENT = "zembra_intersitial_closed";
    static void RegisterType();

    using Location = CrossPromotion::Location;

    CrossPromotionInterstitialPopup* Init(Location* crossPromotionLocation,
                                          std::string analitycsLocation);
    void ConfigureCloseButton(const Location& crossPromotionLocation);
    void ShowCloseButtonTimer(bool showTimer);
    void PressedAdd();
    void PressedX();
    void SendZembraInterstialEvent(const std::string& eventName);

    void OnFirstFrame() override;
    void OnUpdate() override;

    CrossPromotion* player() const { return m_crossPromotion.Get(); }
    float closeButtonTimer() const { return m_closeButtonTimer; }

    Engine::Ref<Engine::UI::Text> m_closeButtonTimerText;
    Engine::Ref<Engine::GameObject> m_closeButtonIconObject;
    Engine::Ref<Engine::GameObject> m_closeButtonTimerObject;

protected:
    void OnBehaviourDestroy() override;

private:
    void ShowRemaining();

    Engine::Ref<CrossPromotion> m_crossPromotion;
    std::string m_analyticsLocation;
    float m_closeButtonTimer = 0.0f;
    std::string m_locationName;
};

}  // namespace ZBCrossPromotion::UI
