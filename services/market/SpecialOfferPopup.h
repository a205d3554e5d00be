#pragma once

#include "core/Services/IMarketManager.h"
#include "core/UI/PopUpBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <memory>

namespace ZBServer::Requests {
class ProductSpecialOffer;
}

namespace ZBMarket {

// The pop-up of one special offer: its texts, picture, old price and a buy button that buys the
// offered product with soft currency. Opening it counts the showing in "BUCKET_SPECIAL_OFFER"
// and saves the buckets at once, so a run killed with the offer on screen still counts it. It
// closes after a successful purchase, and from then on the buy button does nothing, so a
// second press during the closing cannot buy again.
class SpecialOfferPopup final : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBMarket.SpecialOfferPopup";
    static constexpr const char* EVENT_NAME = "special_offer_popup";
    static constexpr const char* EVENT_PARAM = "product_id";
    static constexpr const char* CLOSE_PURCHASE = "Purchase";
    static void RegisterType();

    using OfferPtr = std::shared_ptr<ZBServer::Requests::ProductSpecialOffer>;
    using ProductPtr = ZBCore::Services::IMarketManager::ProductPtr;

    // `now` is the showing's time, epoch ms.
    void Initialise(const OfferPtr& offer, Engine::UI::SpritePtr picture, std::int64_t now);
    void OnCTAPressed();
    void ProductPurchased(ProductPtr product,
                          ZBCore::Services::IMarketManager::PurchaseResult result);

    const OfferPtr& specialOffer() const { return m_specialOffer; }
    bool purchased() const { return m_purchased; }

    Engine::Ref<Engine::UI::Text> m_titleText;
    Engine::Ref<Engine::UI::Text> m_subtitleText;
    Engine::Ref<Engine::UI::Text> m_bodyText;
    Engine::Ref<Engine::UI::Text> m_offerText;
    Engine::Ref<Engine::UI::Text> m_offerDescriptorText;
    Engine::Ref<Engine::UI::Text> m_cbaButtonText;
    Engine::Ref<Engine::UI::Image> m_mainImage;

private:
    OfferPtr m_specialOffer;
    bool m_purchased = false;
};

}  // namespace ZBMarket
