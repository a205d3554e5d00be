/*
 * Starts continued promotion play whenever its object is enabled, and reports taps on it. Init
 * with arguments stores the location and dependencies; Init without them checks the location's
 * conditions, hands the dependencies to the CrossPromotion component once and calls PlayAd.
 */
#include "services/promotion/CrossPromotionAmbient.h"

#include "core/Services/IAnalytics.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CrossPromotionAccess.h"
#include "services/promotion/CrossPromotionLocation.h"

namespace ZBCrossPromotion::UI {

void CrossPromotionAmbient::Init(Location* crossPromoLocation, std::string analyticsLocation,
                                 std::vector<VisualDependency> dependencies) {
    m_crossPromoLocation = crossPromoLocation;
    m_analyticsLocation = std::move(analyticsLocation);
    // Before the hand-over: the template's own stay, these join them.
    if (m_handedOver) return;
    m_visualDependencies.insert(m_visualDependencies.end(),
                                std::make_move_iterator(dependencies.begin()),
                                std::make_move_iterator(dependencies.end()));
}

void CrossPromotionAmbient::OnFirstFrame() {
    Init();
    m_started = true;
}

void CrossPromotionAmbient::OnEnable() {
    if (auto* access = ZBCore::Ziroduzi::CrossPromotion())
        access->TryShowCrossPromotionAmbient(this);
    // The first enabling comes before the first frame, which calls Init itself, so the flag keeps
    // the start from happening twice.
    if (m_started) Init();
}

void CrossPromotionAmbient::Init() {
    if (!m_crossPromotion) m_crossPromotion = GetComponent<CrossPromotion>();
    CrossPromotion* player = m_crossPromotion.Get();
    if (!player) return;
    // Hidden before the checks, so a refusal by one of them leaves nothing on screen.
    player->Hide();
    Location* location = m_crossPromoLocation;
    if (!location || !location->Inputs().internetReachable ||
        !location->Inputs().internetReachable())
        return;
    if (!location->CanShow() || !location->CanShow_BootsBetween() ||
        !location->CanShow_TimeBefore())
        return;
    // The dependencies are moved away, so a second Initialize would replace the player's list with
    // an empty one.
    if (!m_handedOver) {
        player->Initialize(location, std::move(m_visualDependencies));
        m_visualDependencies.clear();
        m_handedOver = true;
    }
    player->PlayAd({}, {}, true);
}

void CrossPromotionAmbient::PressedButton() {
    CrossPromotion* player = m_crossPromotion.Get();
    if (!player) return;
    // Read before the link opens, so the event names the ad that was tapped.
    const std::string name = player->GetCurrentAdAnalyticName();
    player->PressedAdd();
    if (auto* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->SendEvent(CLICK_EVENT, {{"name", name}, {"location", m_analyticsLocation}});
}

}  // namespace ZBCrossPromotion::UI
