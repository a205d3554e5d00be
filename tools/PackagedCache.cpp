/*
 * Turns a content directory into the bytes of a cache file. Build registers the record types, then
 * takes each listed family through the same steps: read it, shape it as a reply, decode that and
 * hand it to one shared cache. The cache's snapshot is then serialized and compressed. Content and
 * cache both get a clock fixed at CONTENT_TIME, so the time of the run doesn't enter the records.
 */
#include "tools/PackagedCache.h"

#include "backend/Content.h"
#include "backend/Logger.h"
#include "game/flow/Level.h"
#include "game/flow/LevelOrder.h"
#include "platform/device/Log.h"
#include "server/JSON.h"
#include "server/Request.h"
#include "server/Requests/RecordTypes.h"
#include "server/ServerCache.h"
#include "server/ServerObjectFactory.h"

#include <fmt/format.h>

#include <string>

namespace Tools {

namespace {

// The promotion query is left out: its answers are never kept on disk.
constexpr Backend::ContentFamily FAMILIES[] = {
    Backend::ContentFamily::SETTINGS,   Backend::ContentFamily::LEVELS,
    Backend::ContentFamily::CURRENCIES, Backend::ContentFamily::INVENTORY_ITEMS,
    Backend::ContentFamily::PRODUCTS,   Backend::ContentFamily::CROSS_PROMOTION,
};

}  // namespace

void PackagedCache::RegisterRecordTypes() {
    ZBServer::ServerObjectFactory::RegisterType<GameRequests::Level>(
        GameRequests::Level::OBJECT_TYPE);
    ZBServer::ServerObjectFactory::RegisterType<GameRequests::LevelOrder>(
        GameRequests::LevelOrder::OBJECT_TYPE);
    ZBServer::Requests::RegisterStoreAndPromotionRecords();
}

std::optional<std::vector<std::uint8_t>> PackagedCache::Build(
    const std::filesystem::path& contentDir) {
    RegisterRecordTypes();
    bool failed = false;
    // Content problems arrive only as log text, so the flag is set by searching each line for "
    // error: ". A change to the logger's line format would silently disable this check.
    Backend::Logger log([&failed](std::string_view line) {
        if (line.find(" error: ") != std::string_view::npos) failed = true;
        Platform::Log::Info("bake", "{}", line);
    });
    Backend::Content content(
        contentDir, [](const std::string&, const std::string&) { return CONTENT_TIME; }, log);

    ZBServer::ServerCache cache([] { return CONTENT_TIME; });
    ZBServer::Request request;
    request.cacheToDisk = true;
    for (Backend::ContentFamily family : FAMILIES) {
        const auto resources = content.Get(family);
        if (!resources->valid) {
            Platform::Log::Error("bake", "content file {} could not be read",
                                 Backend::Content::FileName(family));
            return std::nullopt;
        }
        const nlohmann::json reply = {{"hits", resources->hits},
                                      {"order", resources->order},
                                      {"helper_objects", resources->helpers}};
        // Dumping to text and parsing again converts between two JSON types: nlohmann's on the
        // content side and the JsonValue table that the cache takes.
        JsonValue decoded = JSON::JsonDecode(reply.dump());
        if (!decoded.IsTable()) return std::nullopt;
        cache.CreateObjectHandler(std::move(*decoded.AsTable()), Backend::Content::FileName(family),
                                  request);
    }
    // A logged error doesn't stop the loop, so the remaining families still get to report theirs
    // before the whole build is refused.
    if (failed) return std::nullopt;

    ZBServer::CacheSerializer snapshot = cache.BuildSnapshot();
    snapshot.cacheRequests.clear();
    Platform::Log::Info("bake", "{} records", snapshot.cacheObjects.size());
    return ZBServer::CacheSerializer::Compress(snapshot.Serialize());
}

}  // namespace Tools
