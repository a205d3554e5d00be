/*
 * Plugs the store into the program: RegisterLayer hands over the component type registration and
 * installs the factories that make and initialise the market manager.
 */
#include "market/MarketManager.h"

#include "core/ServiceFactories.h"
#include "market/MarketLayer.h"
#include "platform/engine/ComponentRegistry.h"

namespace ZBMarket {

void MarketInterface::RegisterType() {
    Engine::ComponentRegistry::Register<MarketInterface>(TYPE_NAME);
}

// Buys nothing: the callback hears CANNOT_AFFORD with a null first argument before this returns. A
// null product gets no callback.
void MarketManager::BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback) {
    if (!product) return;
    if (finishedCallback) finishedCallback(nullptr, CANNOT_AFFORD);
}

namespace {
void RegisterTypes() {
    MarketInterface::RegisterType();
}
}  // namespace

void RegisterLayer() {
    // The static makes repeated calls add the registration once; the factories below are simply
    // set again.
    static const bool s_types =
        (Engine::ComponentRegistry::AddStaticRegistration(&RegisterTypes), true);
    (void)s_types;

    auto& f = ZBCore::ServiceFactories::Get();
    f.makeMarketManager = [] { return std::make_unique<MarketManager>(); };
    f.initialiseMarketManager = [](ZBCore::Services::IMarketManager& manager,
                                   Engine::Component* del) {
        // A manager of another class is left untouched, and a component that is not a
        // MarketInterface is passed on as null.
        if (auto* market = dynamic_cast<MarketManager*>(&manager))
            market->Initialise(Engine::Ref<MarketInterface>(dynamic_cast<MarketInterface*>(del)));
    };
}

}  // namespace ZBMarket
