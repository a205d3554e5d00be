#include "services/promotion/PromotionTypes.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "services/promotion/CrossPromotionDisplay.h"
#include "services/promotion/XPromoManager.h"
#include "services/promotion/XPromoStages.h"

#include <stdexcept>

void ZBCrossPromotion::CrossPromotion::CrossPromotionInterface::RegisterType() {
    Engine::ComponentRegistry::Register<CrossPromotionInterface>(TYPE_NAME);
}

namespace ZBXPromo {

namespace {

using ZBCrossPromotion::CrossPromotion::CrossPromotionDisplay;
using ZBCrossPromotion::CrossPromotion::CrossPromotionInterface;
using ZBCrossPromotion::CrossPromotion::CrossPromotionManager;

void RegisterNow() {
    CrossPromotionInterface::RegisterType();
    UI::RegisterPromotionStageTypes();
}

}  // namespace

void RegisterPromotionTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);
    UI::InstallPromotionStages();

    auto& f = ZBCore::ServiceFactories::Get();
    f.buildXPromoManager = [](ZBCore::Services::IServer* server) {
        return std::make_unique<XPromoAds::XPromoManager>(server);
    };
    f.buildCrossPromotionManager = [] {
        auto manager = std::make_unique<CrossPromotionManager>();
        manager->Initialise();
        return manager;
    };
    f.buildCrossPromotionDisplay = [](Engine::Component* del,
                                      ZBCore::Services::ICrossPromotionManager& manager) {
        auto* realManager = dynamic_cast<CrossPromotionManager*>(&manager);
        if (!realManager)
            throw std::invalid_argument("the display needs this layer's promotion manager");
        auto display = std::make_unique<CrossPromotionDisplay>();
        display->Initialise(
            Engine::Ref<CrossPromotionInterface>(dynamic_cast<CrossPromotionInterface*>(del)),
            realManager);
        return display;
    };
}

}  // namespace ZBXPromo
