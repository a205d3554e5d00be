#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <string_view>

namespace ZBServer::Requests {

// The backend's answer to a journal upload.
class MutationHistoryData : public ServerRecord<MutationHistoryData, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "mutation_history_data";

    static void AddMappings(KeyMapBuilder<MutationHistoryData>& map);

    // The index of the last journal entry the backend has applied.
    std::int32_t currentMutationIndex = 0;
};

}  // namespace ZBServer::Requests
