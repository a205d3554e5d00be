/*
 * Creates the provider on the default clock and initialises it at once; calling again replaces it.
 */
#include "services/attribution/AttributionManager.h"

#include "services/attribution/AppsFlyerProvider.h"

namespace ZBAttribution::Attribution {

void AttributionManager::CreateAttributionProvider() {
    m_providerBase = std::make_unique<AppsFlyerProvider>();
    m_providerBase->Initialise();
}

}  // namespace ZBAttribution::Attribution
