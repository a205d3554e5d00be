// Arbitrary bytes as a backend reply: decoded, read by the response handler into records of the
// game's registered types, and every getter and cache step run over the result.

#include "game/flow/Level.h"
#include "game/flow/LevelOrder.h"
#include "server/CacheSearchCriteria.h"
#include "server/JSON.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "server/ServerObjectFactory.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using GameRequests::Level;
using GameRequests::LevelOrder;

// Returns a value only so that a function-local static can run the registration once per process.
bool RegisterTypes() {
    ZBServer::ServerObjectFactory::RegisterType<Level>(Level::OBJECT_TYPE);
    ZBServer::ServerObjectFactory::RegisterType<LevelOrder>(LevelOrder::OBJECT_TYPE);
    return true;
}

void Exercise(ZBServer::ResponseObjectHandler& handler) {
    // One index below and one past the range are asked for too: with 2 hits, i runs -1, 0, 1, 2,
    // and with none it still takes -1 and 0.
    for (int i = -1; i <= handler.GetNumHits(); ++i) {
        if (auto hit = handler.GetHitFromIndex(i)) (void)JSON::JsonEncode(hit->GenerateHashTable());
    }
    if (auto order = handler.GetHelperObject<LevelOrder>()) {
        if (order->orderedLevelIDs) {
            // The ids come from the input, so they may repeat or name no hit at all.
            for (const std::string& id : *order->orderedLevelIDs)
                (void)handler.GetHit<Level>(id);
        }
    }
    (void)handler.GetHelperObjects<Level>();
    (void)handler.GetHelperObjectsDictionary<LevelOrder>();

    ZBServer::CacheSearchCriteria levels = ZBServer::CacheSearchCriteria::For<Level>();
    levels.fieldData["level_type"] = "end_stage";
    const std::vector<ZBServer::CacheSearchCriteria> helpers = {
        ZBServer::CacheSearchCriteria::For<LevelOrder>()};
    // Both handlers that pass through here share one cache, so the second pass searches whatever
    // the first left in it.
    handler.SearchCache(&levels, helpers);
    handler.RemoveDeletedHits();
    handler.SetWriteToDisk(true);
    handler.StuffCache();
    handler.UpdateFromCacheFallback();
    (void)handler.ToString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = RegisterTypes();
    (void)registered;

    JsonValue reply = JSON::JsonDecode(std::string_view(reinterpret_cast<const char*>(data), size));
    JsonTable* table = reply.AsTable();
    if (!table) return 0;

    // The callback gives the same value on each call, so the real time cannot change how an input
    // behaves on replay.
    ZBServer::ServerCache cache([] { return std::int64_t{1700000000000}; });
    ZBServer::ResponseObjectHandler handler(*table, cache);
    Exercise(handler);

    // The stored form, read back against the same cache.
    ZBServer::ResponseObjectHandler restored(cache);
    // The table is taken after the first Exercise, so it reflects the handler as that pass left
    // it.
    restored.LoadFromHashtable(handler.GenerateHashTable());
    Exercise(restored);

    // Every top-level table straight into each record type, deferred and at once.
    for (const auto& [key, value] : *table) {
        // Scalars and lists are passed over: of {"a": 1, "b": {}} only b reaches the parsers.
        if (const JsonTable* record = value.AsTable()) {
            Level level;
            level.ParseResponse(*record, false);
            level.Populate();
            LevelOrder order;
            order.ParseResponse(*record, true);
            LevelOrder clone;
            clone.Clone(order);
        }
    }
    return 0;
}
