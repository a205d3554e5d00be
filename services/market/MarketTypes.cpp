/*
 * Describes the store's two component types to the engine and fills in the start-up entries that
 * create and initialise the store. RegisterMarketTypes does not register the components itself; it
 * leaves RegisterNow with the registry and sets the two factories directly.
 */
#include "services/market/MarketTypes.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "services/market/MarketManager.h"
#include "services/market/SpecialOfferPopup.h"

namespace ZBMarket {

void MarketInterface::RegisterType() {
    Engine::ComponentRegistry::Register<MarketInterface>(TYPE_NAME).Field(
        "m_prefabSpecialOffer", &MarketInterface::m_prefabSpecialOffer);
}

void SpecialOfferPopup::RegisterType() {
    Engine::ComponentRegistry::Register<SpecialOfferPopup>(TYPE_NAME)
        .Field("m_titleText", &SpecialOfferPopup::m_titleText)
        .Field("m_subtitleText", &SpecialOfferPopup::m_subtitleText)
        .Field("m_bodyText", &SpecialOfferPopup::m_bodyText)
        .Field("m_offerText", &SpecialOfferPopup::m_offerText)
        .Field("m_offerDescriptorText", &SpecialOfferPopup::m_offerDescriptorText)
        .Field("m_cbaButtonText", &SpecialOfferPopup::m_cbaButtonText)
        .Field("m_mainImage", &SpecialOfferPopup::m_mainImage)
        .Method("Close", &SpecialOfferPopup::Close)
        .Method("OnClosedPopUpPressed", &SpecialOfferPopup::OnClosedPopUpPressed)
        .Method("OnCTAPressed", &SpecialOfferPopup::OnCTAPressed);
}

namespace {
void RegisterNow() {
    MarketInterface::RegisterType();
    SpecialOfferPopup::RegisterType();
}
}  // namespace

void RegisterMarketTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);

    auto& f = ZBCore::ServiceFactories::Get();
    f.makeMarketManager = [] { return std::make_unique<MarketManager>(); };
    // The entry receives the general interface, so the cast picks out this store's own class;
    // another implementation is left untouched.
    f.initialiseMarketManager = [](ZBCore::Services::IMarketManager& manager,
                                   Engine::Component* del) {
        // A null component, or one of another type, becomes a null reference. Initialise accepts
        // that and then installs no frame step.
        if (auto* market = dynamic_cast<MarketManager*>(&manager))
            market->Initialise(Engine::Ref<MarketInterface>(dynamic_cast<MarketInterface*>(del)));
    };
}

}  // namespace ZBMarket
