/*
 * Maps the consent record and its elements to JSON.
 */
#include "server/Requests/GDPRConsentRecord.h"

namespace ZBServer::Requests {

void GDPRConsentRecord::Element::AddMappings(KeyMapBuilder<Element>& map) {
    // The third argument marks a key as uploadable; a field mapped without it would be left out of
    // "consent_list".
    map.AddMapping("consent_id", &Element::consentID, true);
    map.AddMapping("status", &Element::status, true);
    map.AddMapping("device_time", &Element::deviceTime, true);
}

void GDPRConsentRecord::AddMappings(KeyMapBuilder<GDPRConsentRecord>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("consents", &GDPRConsentRecord::consents);
}

}  // namespace ZBServer::Requests
