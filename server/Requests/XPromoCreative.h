#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBServer::Requests {

// One promotional creative: display stages shown one after the other.
class XPromoCreative : public ServerRecord<XPromoCreative, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "xpromo_creative";

    // One timer of a stage (not registered).
    class Timer : public ServerRecord<Timer, ServerObjectDocument> {
    public:
        static void AddMappings(KeyMapBuilder<Timer>& map);

        std::optional<std::string> key;  // "close", "skip" or "duration"
        std::int32_t value = 0;          // ms
    };

    // One stage: a page, an image or a video (not registered).
    class Stage : public ServerRecord<Stage, ServerObjectDocument> {
    public:
        static void AddMappings(KeyMapBuilder<Stage>& map);

        std::optional<std::string> url;
        std::optional<std::string> assetType;  // see XPromoCreativeExtensions::GetAssetType
        std::optional<std::vector<std::unique_ptr<Timer>>> timers;
    };

    static void AddMappings(KeyMapBuilder<XPromoCreative>& map);

    std::optional<std::string> name;
    std::optional<std::string> adType;  // see XPromoCreativeExtensions::GetAdType
    std::optional<std::string> targetGameID;
    std::optional<std::string> orientation;
    std::optional<std::vector<std::unique_ptr<Stage>>> stages;
};

}  // namespace ZBServer::Requests
