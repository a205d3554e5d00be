#include "services/market/MarketTypes.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "services/market/MarketManager.h"

namespace ZBMarket {

void MarketInterface::RegisterType() {
    Engine::ComponentRegistry::Register<MarketInterface>(TYPE_NAME);
}

namespace {
void RegisterNow() {
    MarketInterface::RegisterType();
}
}  // namespace

void RegisterMarketTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);

    auto& f = ZBCore::ServiceFactories::Get();
    f.makeMarketManager = [] { return std::make_unique<MarketManager>(); };
    f.initialiseMarketManager = [](ZBCore::Services::IMarketManager& manager,
                                   Engine::Component* del) {
        if (auto* market = dynamic_cast<MarketManager*>(&manager))
            market->Initialise(Engine::Ref<MarketInterface>(dynamic_cast<MarketInterface*>(del)));
    };
}

}  // namespace ZBMarket
