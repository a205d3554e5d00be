#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GameRequests {

// The play order of the backend levels: their object ids.
class LevelOrder
    : public ZBServer::Requests::ServerRecord<LevelOrder,
                                              ZBServer::Requests::ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "level_order";

    static void AddMappings(ZBServer::KeyMapBuilder<LevelOrder>& map);

    std::optional<std::vector<std::string>> orderedLevelIDs;
};

}  // namespace GameRequests
