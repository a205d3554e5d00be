/*
 * Runs one full-screen promotion from its set-up to its destruction. Init stores the location's
 * details and prepares the close button, the first frame starts the ad or closes the pop-up, and
 * each later frame counts the close delay down. The active state of the timer object doubles as
 * the flag that the countdown is running. Analytics events follow the display and the presses,
 * while the ad events wait for the destruction.
 */
#include "services/promotion/CrossPromotionInterstitialPopup.h"

#include "core/Events/AdEvents.h"
#include "core/Services/IAnalytics.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Text.h"
#include "services/promotion/CrossPromotionLocation.h"

#include <cmath>

namespace ZBCrossPromotion::UI {

CrossPromotionInterstitialPopup* CrossPromotionInterstitialPopup::Init(
    Location* crossPromotionLocation, std::string analitycsLocation) {
    m_analyticsLocation = std::move(analitycsLocation);
    m_crossPromotion = GetComponent<CrossPromotion>();
    // A missing player is not reported here; OnFirstFrame finds the empty reference and closes.
    if (auto* player = m_crossPromotion.Get()) player->Initialize(crossPromotionLocation, {});
    Engine::Application::SetRunInBackground(true);
    if (crossPromotionLocation) {
        ConfigureCloseButton(*crossPromotionLocation);
        // The name is copied so that OnBehaviourDestroy can report it without touching the
        // location.
        m_locationName = crossPromotionLocation->Name();
    }
    return this;
}

void CrossPromotionInterstitialPopup::ConfigureCloseButton(const Location& crossPromotionLocation) {
    m_closeButtonTimer = crossPromotionLocation.GetDelayBeforeClose();
    // With no delay the icon shows at once and the timer object goes inactive, which also stops
    // OnUpdate from counting.
    if (m_closeButtonTimer <= 0.0f) {
        ShowCloseButtonTimer(false);
        return;
    }
    ShowCloseButtonTimer(true);
    ShowRemaining();
}

void CrossPromotionInterstitialPopup::ShowRemaining() {
    // Rounded up, so 2.5 seconds reads 3 and 0.4 reads 1. A 0 is not shown, as the icon replaces
    // the timer by then.
    if (auto* text = m_closeButtonTimerText.Get())
        text->SetText(std::to_string(static_cast<int>(std::ceil(m_closeButtonTimer))));
}

void CrossPromotionInterstitialPopup::ShowCloseButtonTimer(bool showTimer) {
    if (auto* timer = m_closeButtonTimerObject.Get()) timer->SetActive(showTimer);
    if (auto* icon = m_closeButtonIconObject.Get()) icon->SetActive(!showTimer);
}

void CrossPromotionInterstitialPopup::OnFirstFrame() {
    CrossPromotion* player = m_crossPromotion.Get();
    if (!player || !player->location() || !player->location()->CanShow()) {
        Close();
        return;
    }
    // The callback may run after the pop-up is gone, so it holds a reference that can be tested
    // instead of a bare this.
    Engine::Ref<CrossPromotionInterstitialPopup> self(this);
    player->PlayAd(
        {},
        [self] {
            if (auto* popup = self.Get()) popup->Close();
        },
        false);
    SendZembraInterstialEvent(DISPLAYED_EVENT);
}

void CrossPromotionInterstitialPopup::OnUpdate() {
    auto* timer = m_closeButtonTimerObject.Get();
    if (!timer || !timer->activeSelf()) return;
    // Unscaled time keeps the delay running when the game's time scale is 0. From 1.0 with frames
    // of 0.5, the first leaves 0.5 and shows 1, the second reaches 0 and brings the icon.
    m_closeButtonTimer -= Engine::Time::unscaledDeltaTime();
    if (m_closeButtonTimer <= 0.0f)
        ShowCloseButtonTimer(false);
    else
        ShowRemaining();
}

void CrossPromotionInterstitialPopup::PressedAdd() {
    if (auto* player = m_crossPromotion.Get()) player->PressedAdd();
    Close();
    SendZembraInterstialEvent(CLICKED_EVENT);
}

void CrossPromotionInterstitialPopup::PressedX() {
    // Close plays the negative-button sound.
    Close();
    SendZembraInterstialEvent(CLOSED_EVENT);
}

void CrossPromotionInterstitialPopup::SendZembraInterstialEvent(const std::string& eventName) {
    // The press handlers call this after Close, so the player is tested again; without one the
    // name is sent empty.
    const std::string name = m_crossPromotion ? m_crossPromotion->GetCurrentAdAnalyticName() : "";
    if (auto* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->SendEvent(eventName, std::vector<ZBCore::Ziroduzi::AnalyticsAccess::Param>{
                                            {"name", name}, {"location", m_analyticsLocation}});
}

void CrossPromotionInterstitialPopup::OnBehaviourDestroy() {
    PopUpBase::OnBehaviourDestroy();
    // Sent here and not in the press handlers, so a pop-up closed by the play callback counts too.
    ZBAds::AdEvents::SendCrossPromotionAdShownEvent(m_locationName);
    ZBAds::AdEvents::SendAdShownEvent(m_locationName);
}

}  // namespace ZBCrossPromotion::UI
