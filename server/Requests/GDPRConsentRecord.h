#pragma once

#include "server/ServerObjectBase.h"
#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBServer::Requests {

// The consents the backend holds for the player; it arrives with the player fetch.
class GDPRConsentRecord : public ServerRecord<GDPRConsentRecord, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "gdpr_consent_record";

    // One consent: what was consented to, the answer and when (device epoch ms). These keys
    // are what the client sends.
    class Element : public ServerRecord<Element, ServerObjectBase> {
    public:
        static constexpr const char* CONSENTED = "consented";
        static constexpr const char* REFUSED = "refused";

        static void AddMappings(KeyMapBuilder<Element>& map);

        std::optional<std::string> consentID;
        std::optional<std::string> status;  // "consented", "refused" or "admin_revoked"
        std::int64_t deviceTime = 0;
    };

    static void AddMappings(KeyMapBuilder<GDPRConsentRecord>& map);

    std::optional<std::vector<std::unique_ptr<Element>>> consents;
};

}  // namespace ZBServer::Requests
