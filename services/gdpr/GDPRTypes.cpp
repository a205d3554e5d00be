#include "services/gdpr/GDPRTypes.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "services/gdpr/GDPRManager.h"
#include "services/gdpr/RatingsManager.h"

void ZBGDPR::GDPRInterface::RegisterType() {
    Engine::ComponentRegistry::Register<GDPRInterface>(TYPE_NAME);
}

void ZBRating::RatingInterface::RegisterType() {
    Engine::ComponentRegistry::Register<RatingInterface>(TYPE_NAME);
}

namespace ZBGDPR {

namespace {
void RegisterNow() {
    GDPRInterface::RegisterType();
    ZBRating::RatingInterface::RegisterType();
}
}  // namespace

void RegisterGDPRTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);

    auto& f = ZBCore::ServiceFactories::Get();
    f.buildGDPRManager = [](Engine::Component* del) {
        auto manager = std::make_unique<GDPRManager>();
        manager->Initialise(Engine::Ref<GDPRInterface>(dynamic_cast<GDPRInterface*>(del)));
        return manager;
    };
    f.buildRatingsManager = [](Engine::Component* del) {
        auto manager = std::make_unique<ZBRating::RatingsManager>();
        manager->m_delegate = dynamic_cast<ZBRating::RatingInterface*>(del);
        return manager;
    };
}

}  // namespace ZBGDPR
