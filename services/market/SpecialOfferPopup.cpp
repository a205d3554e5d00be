/*
 * Fills a special offer's pop-up and carries its purchase through. Initialise records the showing
 * in the save buckets, reports it to analytics, creates the schema and then writes texts, prices
 * and picture into the labels. OnCTAPressed depends on that call, because it takes the product
 * from the stored offer and marks the schema's close type. The market answers through a callback
 * into ProductPurchased, which closes the pop-up on success.
 */
#include "services/market/SpecialOfferPopup.h"

#include "core/Audio/AudioSoundList.h"
#include "core/SaveData/Buckets/BucketSpecialOffer.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/MarketAccess.h"
#include "platform/device/Device.h"
#include "server/Requests/Product.h"
#include "server/Requests/ProductSpecialOffer.h"

namespace ZBMarket {

namespace {

void SetText(const Engine::Ref<Engine::UI::Text>& label, const std::string& text) {
    if (auto* l = label.Get()) l->SetText(text);
}

void Hide(const Engine::Ref<Engine::UI::Text>& label) {
    if (auto* l = label.Get()) l->gameObject().SetActive(false);
}

// Null covers no market, no code and an empty code alike, so Initialise tests one result to decide
// whether a price can be shown.
ZBCore::Services::IMarketManager::ProductPtr Product(const std::optional<std::string>& code) {
    auto* market = ZBCore::Ziroduzi::Market();
    if (!market || !code || code->empty()) return nullptr;
    return market->GetProductWithCode(*code);
}

}  // namespace

void SpecialOfferPopup::Initialise(const OfferPtr& offer, Engine::UI::SpritePtr picture,
                                   std::int64_t now) {
    using Bucket = ZBCore::SaveData::BucketSpecialOffer;
    if (!offer) return;
    const std::string id = offer->objectID.value_or(std::string());
    if (auto* core = ZBCore::Ziroduzi::Core()) {
        auto* stats = core->GetUseStats();
        // This time is stored once for all offers, while the values below are stored under the
        // offer's id. With 2 showings saved for an id, this one writes 3.
        core->SetLong(Bucket::LAST_OFFER_TIME, now);
        core->SetInt(Bucket::REPEAT_SHOWN_COUNT,
                     core->GetInt(Bucket::REPEAT_SHOWN_COUNT, 0, id) + 1, id);
        core->SetLong(Bucket::REPEAT_COOLDOWN_LAST_SHOWN_TIME, now, id);
        core->SetInt(Bucket::REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN,
                     stats ? stats->GetNumberOfBoots() : 0, id);
        core->SetInt(Bucket::REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN,
                     stats ? stats->GetNumberOfSessions() : 0, id);
        // Waiting for the next save would let a killed run show the offer past its repeats.
        core->SaveBucketData();
    }
    if (auto* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->SendEvent(EVENT_NAME, EVENT_PARAM, offer->productCode.value_or(std::string()));
    CreateSchema();
    m_specialOffer = offer;

    SetText(m_titleText, offer->title.value_or(std::string()));
    SetText(m_subtitleText, offer->subtitle.value_or(std::string()));
    SetText(m_bodyText, offer->body.value_or(std::string()));
    // The old price and its descriptor make sense as a pair, so without an old product both labels
    // are hidden together.
    if (const auto oldProduct = Product(offer->oldProductCode)) {
        SetText(m_offerText, oldProduct->localizedPrice.value_or(std::string()));
        SetText(m_offerDescriptorText, offer->previousPricingDescriptor.value_or(std::string()));
    } else {
        Hide(m_offerText);
        Hide(m_offerDescriptorText);
    }
    // A descriptor "Now" and a price "4.99" give "Now 4.99". When the product is not found, the
    // button keeps the text it had.
    if (const auto product = Product(offer->productCode)) {
        SetText(m_cbaButtonText, offer->currentPricingDescriptor.value_or(std::string()) + " " +
                                     product->localizedPrice.value_or(std::string()));
    }
    if (picture) {
        if (auto* image = m_mainImage.Get()) image->SetSprite(std::move(picture));
    }
}

void SpecialOfferPopup::OnCTAPressed() {
    // Bought once: the pop-up is on its way out.
    if (m_purchased) return;
    if (auto* audio = ZBCore::Ziroduzi::Audio()) {
        const ZBAudio::AudioSoundList* list = audio->AudioSoundList();
        audio->PlaySFX(list ? &list->ButtonNegative : nullptr);
    }
    if (auto schema = GetSchema()) schema->SetCloseType(CLOSE_PURCHASE);
    // Offline, the press ends with the info pop-up before the market is asked, and m_purchased
    // stays false, so the button still works later.
    if (Platform::Device::InternetReachability() == Platform::NetworkReachability::NotReachable) {
        if (auto* core = ZBCore::Ziroduzi::Core()) core->ShowPopUpInfo({});
        return;
    }
    auto* market = ZBCore::Ziroduzi::Market();
    if (!market || !m_specialOffer) return;
    // The answer can come after the pop-up has gone, so the callback looks it up again through a
    // Ref instead of using a captured this.
    Engine::Ref<SpecialOfferPopup> self(this);
    market->BuyProduct(
        Product(m_specialOffer->productCode),
        [self](ProductPtr product, ZBCore::Services::IMarketManager::PurchaseResult result) {
            if (auto* popup = self.Get()) popup->ProductPurchased(std::move(product), result);
        });
}

void SpecialOfferPopup::ProductPurchased(ProductPtr,
                                         ZBCore::Services::IMarketManager::PurchaseResult result) {
    // Any result but success leaves the pop-up open for another try. A repeated success is
    // dropped, so Close is called once from here.
    if (result != ZBCore::Services::IMarketManager::SUCCESS || m_purchased) return;
    m_purchased = true;
    Close();
}

}  // namespace ZBMarket
