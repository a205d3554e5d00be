/*
 * Plays one ad on the CrossPromotion component of the banner's own object and turns the outcome
 * into one of two host callbacks. Init has to run before the first frame, because OnFirstFrame
 * starts playback with the player and callbacks stored there. Either outcome empties both
 * callbacks and then destroys the object.
 */
#include "services/promotion/CrossPromotionBanner.h"

#include "core/Services/IAnalytics.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "platform/engine/GameObject.h"

namespace ZBCrossPromotion::UI {

void CrossPromotionBanner::Init(Location* crossPromotionLocation, std::function<void()> callback,
                                std::function<void()> failCallback) {
    m_playedCallback = std::move(callback);
    m_failCallback = std::move(failCallback);
    m_crossPromotion = GetComponent<CrossPromotion>();
    if (auto* player = m_crossPromotion.Get()) player->Initialize(crossPromotionLocation, {});
}

void CrossPromotionBanner::OnFirstFrame() {
    CrossPromotion* player = m_crossPromotion.Get();
    if (!player) return;
    // The player reports a start it cannot make as played and then failed; the host must
    // hear the failure.
    if (!player->CanPlay()) {
        FailCallback();
        return;
    }
    // The player may call back after the banner is gone, so the lambdas hold a Ref and do nothing
    // once it no longer resolves.
    Engine::Ref<CrossPromotionBanner> self(this);
    player->PlayAd(
        [self] {
            if (auto* banner = self.Get()) banner->PlayedCallback();
        },
        [self] {
            if (auto* banner = self.Get()) banner->FailCallback();
        },
        false);
}

void CrossPromotionBanner::PlayedCallback() {
    // Both members are emptied before the host runs, so a later outcome, or a call back into the
    // banner from the host, finds nothing left to report.
    auto callback = std::exchange(m_playedCallback, nullptr);
    m_failCallback = nullptr;
    if (callback) callback();
    Engine::GameObject::Destroy(&gameObject());
}

void CrossPromotionBanner::FailCallback() {
    auto callback = std::exchange(m_failCallback, nullptr);
    m_playedCallback = nullptr;
    if (callback) callback();
    Engine::GameObject::Destroy(&gameObject());
}

void CrossPromotionBanner::PressedButton() {
    CrossPromotion* player = m_crossPromotion.Get();
    if (!player) return;
    // Read before the press, so the event names the tapped ad even if the press changes the
    // current one.
    const std::string name = player->GetCurrentAdAnalyticName();
    player->PressedAdd();
    if (auto* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->SendEvent(CLICK_EVENT,
                             std::vector<ZBCore::Ziroduzi::AnalyticsAccess::Param>{{"name", name}});
}

}  // namespace ZBCrossPromotion::UI
