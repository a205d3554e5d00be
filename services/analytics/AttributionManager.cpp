/*
 * Creates the attribution provider and initialises it at once; a repeated call replaces the
 * earlier one.
 */
#include "services/analytics/AttributionManager.h"

namespace ZBAttribution::Attribution {

void AttributionManager::CreateAttributionProvider() {
    m_providerBase = std::make_unique<ProviderBase>();
    m_providerBase->Initialise();
}

}  // namespace ZBAttribution::Attribution
