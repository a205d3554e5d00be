#pragma once

#include "backend/ConsentLog.h"
#include "backend/Content.h"
#include "backend/Envelope.h"
#include "backend/IncomingRequest.h"
#include "backend/Logger.h"
#include "backend/Store.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>

namespace Backend {

// A request whose signature was checked: the player it speaks for and its signed arguments.
struct Caller {
    std::string playerId;
    nlohmann::json args = nlohmann::json::object();
    std::string requestData;  // the exact signed text
    std::string requestHash;
    std::string requestId;  // request_data "request_id"; empty when none came
};

// What each endpoint does. Request shape and signature are checked before these run; each
// still checks the types of what it reads.
class Endpoints {
public:
    // Events per request; journal entries applied per request.
    static constexpr std::size_t MAX_RECORDS = 1000;
    static constexpr std::size_t MAX_CONSENTS = 100;
    static constexpr std::size_t MAX_PLAYER_IDS = 100;
    // What the player creation, which anyone may send, stores: each text, and the A/B
    // groups as JSON text.
    static constexpr std::size_t MAX_CREATION_TEXT = 256;
    static constexpr std::size_t MAX_AB_GROUPS_BYTES = 4096;
    // A journal entry's "type" and currency or item code.
    static constexpr std::size_t MAX_CODE_LENGTH = 64;
    // Different item codes one inventory holds; entries for further ones change nothing.
    static constexpr std::size_t MAX_INVENTORY_CODES = 1000;
    // The typed-event upload, which needs no signature: the whole batch and each record.
    static constexpr std::size_t MAX_TYPED_EVENTS_BYTES = 2 * 1024 * 1024;
    static constexpr std::size_t MAX_TYPED_EVENT_BYTES = 64 * 1024;
    // Texts a signed call stores: a journal entry's description, an analytics event's type
    // and its parameters (as JSON text), an ad impression's short fields and its ILDR answer.
    static constexpr std::size_t MAX_DESCRIPTION_LENGTH = 256;
    static constexpr std::size_t MAX_EVENT_TYPE_LENGTH = 64;
    static constexpr std::size_t MAX_EVENT_PARAMETERS_BYTES = 16 * 1024;
    static constexpr std::size_t MAX_IMPRESSION_FIELD_LENGTH = 256;
    static constexpr std::size_t MAX_ILDR_RESPONSE_BYTES = 16 * 1024;

    Endpoints(Store& store, Content& content, Logger& log);

    // `origin`: the address that asked (its RateLimiter::AddressKey), which the player's
    // storage is charged to.
    Reply CreatePlayer(const IncomingRequest& request, const std::string& origin);
    Reply GetPlayer(const Caller& caller, const std::string& objectId);
    Reply UpdatePlayer(const Caller& caller, const std::string& objectId);
    Reply GetBank(const Caller& caller);
    Reply GetInventory(const Caller& caller);
    Reply PartialOnlineData(const Caller& caller);
    Reply UpdateConsent(const Caller& caller);
    // The consent elements received so far (the admin view).
    const ConsentLog& consentLog() const { return m_consentLog; }
    Reply ServeContent(ContentFamily family);
    Reply AdImpression(const Caller& caller);
    Reply AnalyticsEvents(const Caller& caller);
    Reply TypedEvents(const std::string& body);

    static std::string BankId(const std::string& playerId) {
        return Envelope::BANK_PREFIX + playerId;
    }
    static std::string InventoryId(const std::string& playerId) {
        return Envelope::INVENTORY_PREFIX + playerId;
    }
    static std::string MutationsId(const std::string& playerId) {
        return Envelope::MUTATIONS_PREFIX + playerId;
    }
    static std::string ConsentId(const std::string& playerId) {
        return Envelope::CONSENT_PREFIX + playerId;
    }

private:
    nlohmann::json PlayerReply(const std::string& playerId, const nlohmann::json& record);
    static nlohmann::json BankRecord(const std::string& playerId, const DocumentRow& bank);
    static nlohmann::json InventoryRecord(const std::string& playerId,
                                          const DocumentRow& inventory);
    // Nullopt when no good version of the currencies was ever read.
    std::optional<nlohmann::json> StartingBalances();
    std::optional<std::set<std::string>> CurrencyCodes();

    Store& m_store;
    Content& m_content;
    Logger& m_log;
    ConsentLog m_consentLog;
};

}  // namespace Backend
