/*
 * Ties the attribution service into start-up: hands the registry the conversion listener's
 * registration function and sets the factory that builds the attribution manager, so its caller
 * needs no concrete class.
 */
#include "services/attribution/AttributionTypes.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "services/attribution/AppsFlyerConversionDataListener.h"
#include "services/attribution/AttributionManager.h"

namespace ZBAttribution {

void RegisterAttributionTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(
        &Attribution::AppsFlyerConversionDataListener::RegisterType);
    ZBCore::ServiceFactories::Get().makeAttributionManager = [] {
        return std::make_unique<Attribution::AttributionManager>();
    };
}

}  // namespace ZBAttribution
