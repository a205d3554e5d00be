#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace GameRequests {

// One level of the game's backend level list.
class Level
    : public ZBServer::Requests::ServerRecord<Level, ZBServer::Requests::ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "dunmar_level";

    static void AddMappings(ZBServer::KeyMapBuilder<Level>& map);

    std::optional<std::string> category;
    std::optional<std::string> levelType;
    std::optional<std::string> clientID;  // the game's own id of the level
};

}  // namespace GameRequests
