#pragma once

#include "backend/Content.h"
#include "backend/Envelope.h"
#include "backend/IncomingRequest.h"
#include "backend/Logger.h"
#include "backend/Store.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Backend {

// A request whose signature was checked: the player it speaks for and its signed arguments.
struct Caller {
    std::string playerId;
    nlohmann::json args = nlohmann::json::object();
    std::string requestData;  // the exact signed text
    std::string requestHash;
};

// What each endpoint does. Request shape and signature are checked before these run; each
// still checks the types of what it reads.
class Endpoints {
public:
    static constexpr std::size_t MAX_RECORDS = 1000;  // journal entries, events per request
    static constexpr std::size_t MAX_CONSENTS = 100;
    static constexpr std::size_t MAX_PLAYER_IDS = 100;

    Endpoints(Store& store, Content& content, Logger& log);

    Reply CreatePlayer(const IncomingRequest& request);
    Reply GetPlayer(const Caller& caller, const std::string& objectId);
    Reply UpdatePlayer(const Caller& caller, const std::string& objectId);
    Reply GetBank(const Caller& caller);
    Reply GetInventory(const Caller& caller);
    Reply PartialOnlineData(const Caller& caller);
    Reply UpdateConsent(const Caller& caller);
    Reply ServeContent(ContentFamily family);
    Reply AdImpression(const Caller& caller);
    Reply AnalyticsEvents(const Caller& caller);
    Reply TypedEvents(const std::string& body);

    static std::string BankId(const std::string& playerId) { return "bank-" + playerId; }
    static std::string InventoryId(const std::string& playerId) { return "inventory-" + playerId; }
    static std::string MutationsId(const std::string& playerId) { return "mutations-" + playerId; }
    static std::string ConsentId(const std::string& playerId) { return "gdpr-" + playerId; }

private:
    nlohmann::json PlayerReply(const std::string& playerId, const nlohmann::json& record);
    nlohmann::json BankRecord(const std::string& playerId);
    nlohmann::json InventoryRecord(const std::string& playerId);
    nlohmann::json StartingBalances();

    Store& m_store;
    Content& m_content;
    Logger& m_log;
};

}  // namespace Backend
