/*
 * Connects the promotion layer to the rest of the program. RegisterPromotionTypes() hands
 * RegisterNow() to the component registry, installs the stages and fills three service factories,
 * which run later, when a service is built. The display factory works on the manager it is given,
 * so a manager from the second factory has to exist first.
 */
#include "services/promotion/PromotionTypes.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "services/promotion/CrossPromotionDisplay.h"
#include "services/promotion/CrossPromotionHosts.h"
#include "services/promotion/CrossPromotionInterface.h"
#include "services/promotion/CrossPromotionManager.h"
#include "services/promotion/XPromoManager.h"
#include "services/promotion/XPromoStages.h"

#include <stdexcept>

// Each string is the name a field is registered under; renaming the member does not change it.
void ZBCrossPromotion::CrossPromotion::CrossPromotionInterface::RegisterType() {
    Engine::ComponentRegistry::Register<CrossPromotionInterface>(TYPE_NAME)
        .Field("m_prefabCrossPromotionAmbient",
               &CrossPromotionInterface::m_prefabCrossPromotionAmbient)
        .Field("m_prefabCrossPromotionInterstitial",
               &CrossPromotionInterface::m_prefabCrossPromotionInterstitial)
        .Field("m_prefabCrossPromotionBanner",
               &CrossPromotionInterface::m_prefabCrossPromotionBanner);
}

namespace ZBXPromo {

namespace {

using ZBCrossPromotion::CrossPromotion::CrossPromotionDisplay;
using ZBCrossPromotion::CrossPromotion::CrossPromotionInterface;
using ZBCrossPromotion::CrossPromotion::CrossPromotionManager;

// The registry gets this as a plain function pointer, so it can take no arguments and keep no
// state.
void RegisterNow() {
    CrossPromotionInterface::RegisterType();
    ZBCrossPromotion::UI::CrossPromotionHosts::RegisterTypes();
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
    // Initialise() runs before the manager is handed out, so the backend has been queried by the
    // time the caller holds it.
    f.buildCrossPromotionManager = [] {
        auto manager = std::make_unique<CrossPromotionManager>();
        manager->Initialise();
        return manager;
    };
    f.buildCrossPromotionDisplay = [](Engine::Component* del,
                                      ZBCore::Services::ICrossPromotionManager& manager) {
        // The display needs the concrete class, so another implementation of the interface is
        // refused with an exception before anything is built.
        auto* realManager = dynamic_cast<CrossPromotionManager*>(&manager);
        if (!realManager)
            throw std::invalid_argument("the display needs this layer's promotion manager");
        auto display = std::make_unique<CrossPromotionDisplay>();
        // The scene's interface may be destroyed before the display: ask through a reference.
        Engine::Ref<CrossPromotionInterface> ref(dynamic_cast<CrossPromotionInterface*>(del));
        // A null or differently typed component leaves the reference empty, and the display then
        // gets a null delegate.
        display->Initialise(std::function<CrossPromotionDisplay::IDelegate*()>(
                                [ref]() -> CrossPromotionDisplay::IDelegate* { return ref.Get(); }),
                            realManager);
        display->SetHosts(ZBCrossPromotion::UI::CrossPromotionHosts::Make());
        return display;
    };
}

}  // namespace ZBXPromo
