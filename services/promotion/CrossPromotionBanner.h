#pragma once

#include "core/Utils/BaseBehaviour.h"
#include "platform/engine/Ref.h"
#include "services/promotion/CrossPromotion.h"

#include <functional>
#include <string>

namespace ZBCrossPromotion::UI {

// A one-shot promotion banner: plays the location's current ad once on the player of its own
// object, then reports played or failed (exactly one of them, once) and removes itself. A
// banner that cannot start reports a failure only.
class CrossPromotionBanner : public ZBCore::Utils::BaseBehaviour {
public:
    static constexpr const char* TYPE_NAME = "ZBCrossPromotion.UI.CrossPromotionBanner";
    static constexpr const char* PREFAB_PATH = "Prefabs/Widgets/CrossPromotionBanner";
    static constexpr const char* CLICK_EVENT = "zembra_banner_clicked";
    static void RegisterType();

    using Location = CrossPromotion::Location;

    void Init(Location* crossPromotionLocation, std::function<void()> callback,
              std::function<void()> failCallback);
    void PlayedCallback();
    void FailCallback();
    void PressedButton();

    void OnFirstFrame() override;

    CrossPromotion* player() const { return m_crossPromotion.Get(); }

private:
    Engine::Ref<CrossPromotion> m_crossPromotion;
    std::function<void()> m_playedCallback;
    std::function<void()> m_failCallback;
};

}  // namespace ZBCrossPromotion::UI
