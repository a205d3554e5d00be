/*
 * Connects the promotion code to the engine's component registry and to the core's service
 * factories. RegisterLayer adds the type registration callback, then fills three factory slots
 * with functions. No manager or display is built at that point; each is made when its slot is
 * called.
 */
#include "promotion/PromotionLayer.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "promotion/CrossPromotionDisplay.h"
#include "promotion/XPromoManager.h"

#include <stdexcept>

namespace ZBCrossPromotion::CrossPromotion {

void CrossPromotionInterface::RegisterType() {
    Engine::ComponentRegistry::Register<CrossPromotionInterface>(TYPE_NAME);
}

}  // namespace ZBCrossPromotion::CrossPromotion

namespace ZBXPromo {

namespace {
using namespace ZBCrossPromotion::CrossPromotion;

void RegisterTypes() {
    CrossPromotionInterface::RegisterType();
}
}  // namespace

void RegisterLayer() {
    // A function-local static is initialised once, so calling RegisterLayer again adds no second
    // callback, while the factory slots below are simply assigned anew.
    static const bool s_types =
        (Engine::ComponentRegistry::AddStaticRegistration(&RegisterTypes), true);
    (void)s_types;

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
        // The pointer form of the cast gives null for another implementation of the interface,
        // which is then refused with an exception.
        auto* realManager = dynamic_cast<CrossPromotionManager*>(&manager);
        if (!realManager)
            throw std::invalid_argument("the display needs this layer's promotion manager");
        auto display = std::make_unique<CrossPromotionDisplay>();
        // A null or differently typed del becomes a null pointer here and, unlike the manager,
        // raises no error.
        display->Initialise(
            Engine::Ref<CrossPromotionInterface>(dynamic_cast<CrossPromotionInterface*>(del)),
            realManager);
        return display;
    };
}

}  // namespace ZBXPromo
