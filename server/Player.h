#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBServer {

// The player as the backend keeps it. Only read here: changes go through the users requests,
// and the backend answers with the whole updated record.
class Player : public Requests::ServerRecord<Player, Requests::ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "player";

    static constexpr const char* ZEMBRA_PLAYER = "zembra_player";
    static constexpr const char* REGULAR_PLAYER = "regular_player";
    static constexpr const char* GUEST_PLAYER = "guest_player";
    static constexpr const char* GHOST_PLAYER = "ghost_player";

    // Where the player came from, one entry per attribution the backend was told of.
    class Acquisition : public Requests::ServerRecord<Acquisition, Requests::ServerObjectBase> {
    public:
        static void AddMappings(KeyMapBuilder<Acquisition>& map);

        std::optional<std::string> status;
        std::optional<std::string> source;
        std::optional<std::string> sourceHash;
        std::optional<std::string> campaign;
        std::optional<std::string> campaignHash;
    };

    static void AddMappings(KeyMapBuilder<Player>& map);

    std::optional<std::string> country;
    std::optional<std::string> pushNotificationToken;
    std::optional<std::string> status;
    std::int64_t lastActive = 0;  // epoch ms
    std::optional<std::string> playerType;
    std::optional<std::vector<std::unique_ptr<Acquisition>>> acquisition;
    bool recordAnalytics = false;
    // Upper-case MD5 hex of the device's advertising identifier, never the identifier itself.
    std::optional<std::string> advertisingID;
    std::optional<std::string> vendorID;
    bool pristinePlayer = false;
    std::optional<std::string> facebookBusinessToken;
    std::optional<std::string> adjustID;
};

}  // namespace ZBServer
