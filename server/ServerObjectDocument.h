#pragma once

#include "server/KeyMapBuilder.h"
#include "server/ServerObjectBase.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZBServer::Requests {

// Base of the top-level records, the ones the backend stores and addresses by id. Concrete
// classes derive through ServerRecord<T, ServerObjectDocument>.
class ServerObjectDocument : public ServerObjectBase {
public:
    static constexpr std::string_view OBJECT_ID = "object_id";
    static constexpr std::string_view OBJECT_TYPE = "object_type";
    static constexpr std::string_view DELETED_ON = "deleted_on";
    static constexpr std::string_view CREATED_ON = "created_on";
    static constexpr std::string_view UPDATED_ON = "updated_on";
    static constexpr std::array<std::string_view, 5> DOCUMENT_KEYS = {
        OBJECT_ID, OBJECT_TYPE, DELETED_ON, CREATED_ON, UPDATED_ON};

    // The five document keys; a document class's AddMappings calls this first.
    template <class D>
    static void AddMappings(KeyMapBuilder<D>& map) {
        map.AddMapping(OBJECT_ID, &ServerObjectDocument::objectID);
        map.AddMapping(OBJECT_TYPE, &ServerObjectDocument::objectType);
        map.AddMapping(DELETED_ON, &ServerObjectDocument::deletedOn);
        map.AddMapping(CREATED_ON, &ServerObjectDocument::createdOn);
        map.AddMapping(UPDATED_ON, &ServerObjectDocument::updatedOn);
    }

    // True when `cacheData` is absent or not a document; false when it must not be
    // overwritten; otherwise whether this one was updated later.
    bool IsNewer(const ServerObjectBase* cacheData) const override;
    // Makes a client-side temporary document under the given id.
    void Initialise(const std::string& objectID) override;
    // Only the document keys, so id, type and times are known before the record is populated.
    void ParseResponePartial(const JsonTable& responseData, bool initEmptyArrays) override;
    std::optional<std::string> GetObjectID() const override { return objectID; }
    virtual bool DisableOverwriteCache() const { return false; }

    std::optional<std::string> objectID;
    std::optional<std::string> objectType;
    std::int64_t deletedOn = 0;  // epoch ms; 0 when not deleted
    std::int64_t createdOn = 0;
    std::int64_t updatedOn = 0;
    bool isTempObject = false;
};

}  // namespace ZBServer::Requests
