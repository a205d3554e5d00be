#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace Backend {

// What an endpoint answers, before it is put into the wire form.
struct Reply {
    int httpStatus = 200;
    bool outerError = false;  // {"message", "status"} instead of the response envelope
    bool plain = false;       // no envelope: `resources` as the whole body (the typed-event upload)
    int code = 200;           // inner status code
    std::string message = "OK";
    nlohmann::json resources;
    std::string note;  // for the request log only ("repeat": the first answer to a known id)

    static Reply Success(nlohmann::json resources, int code = 200, std::string message = "OK");
    static Reply Error(int httpStatus, std::string message);
};

// The response envelope: {"response": "<text of {status, resources, time}>"}; the inner
// object travels as a string.
class Envelope {
public:
    static constexpr int OK = 200;
    static constexpr int CREATED = 201;
    static constexpr int UPDATED = 203;

    // Ids the service gives records of its own: the settings document, and each player's
    // records (prefix + player id). Content records must not take them.
    static constexpr const char* SETTINGS_ID = "settings";
    static constexpr const char* BANK_PREFIX = "bank-";
    static constexpr const char* INVENTORY_PREFIX = "inventory-";
    static constexpr const char* MUTATIONS_PREFIX = "mutations-";
    static constexpr const char* CONSENT_PREFIX = "gdpr-";
    static constexpr const char* PLAYER_RECORD_PREFIXES[] = {BANK_PREFIX, INVENTORY_PREFIX,
                                                             MUTATIONS_PREFIX, CONSENT_PREFIX};

    // The standard resources: "hits", "order" and "helper_objects", all present.
    static nlohmann::json Resources();
    static std::string Serialize(Reply reply, std::int64_t serverTimeMs);
    static std::string OuterError(int status, std::string_view message);
    // A served record: the document keys first, then the record's own.
    static nlohmann::json Document(const std::string& objectId, const std::string& objectType,
                                   std::int64_t createdOn, std::int64_t updatedOn);
};

}  // namespace Backend
