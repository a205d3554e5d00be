#pragma once

#include "server/BaseOptions.h"
#include "server/Requests/RequestQueueing.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZBServer::Requests {

// The upload of the store's offline journal: a POST the backend answers with the index of the
// last entry it has applied (a MutationHistoryData as the first hit) and, when asked, the
// player's current records of the returned types.
class PartialOnlineData {
public:
    static constexpr const char* ENDPOINT = "partial-online-data";
    static constexpr const char* BANK_OBJECT_TYPE = "bank";
    static constexpr const char* INVENTORY_OBJECT_TYPE = "base_inventory";
    // What the backend takes of an entry, in bytes of UTF-8: it refuses the whole upload for
    // one longer description or code.
    static constexpr std::size_t MAX_DESCRIPTION_LENGTH = 256;
    static constexpr std::size_t MAX_CODE_LENGTH = 64;

    // One journal entry as the store keeps it (the store's MutationHistoryManager::Mutation).
    struct Mutation {
        enum ObjectType : std::int32_t { BANK = 0, INVENTORY = 1 };

        std::int32_t mutationIndex = 0;
        std::int32_t amount = 0;  // signed change
        std::string type;         // "transaction" for the store's entries
        std::optional<std::string> description;
        ObjectType objectType = BANK;
        std::string objectKey;  // the currency code (BANK) or the item code (INVENTORY)
    };

    class PartialOnlineDataOptions : public BaseOptions {
    public:
        PartialOnlineDataOptions(std::vector<Mutation> data,
                                 std::optional<std::vector<std::string>> returnedTypes);

        // The common arguments, then "queue" (one table per entry, in order) and, when
        // returned types are given, "returned_object_types". An entry of neither object type
        // is left out (logged): the backend would refuse the whole upload for it.
        void UpdateArgs(JsonTable& args) const override;

        std::vector<Mutation> m_data;
        std::optional<std::vector<std::string>> m_returnedTypes;
    };

    // Not cached, not kept for a restart (the journal sends again itself); no cache callback.
    static std::string SendPartialOnlineData(const PartialOnlineDataOptions& requestOptions,
                                             ErrorCallback errorCallback,
                                             FinishedCallback successCallback);
};

}  // namespace ZBServer::Requests
