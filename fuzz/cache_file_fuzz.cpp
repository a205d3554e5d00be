// Arbitrary bytes as a backend cache file: read as the compressed file form and as the bare
// snapshot, read into a cache, written again and read back; and through the cache's own loading
// from a data folder, as a broken newest generation beside a good older one. Nothing may crash,
// and what was read once must encode the same on every later trip.

#include "ScratchFolder.h"
#include "game/flow/Level.h"
#include "game/flow/LevelOrder.h"
#include "platform/device/Paths.h"
#include "server/CacheSerializer.h"
#include "server/ServerCache.h"
#include "server/ServerObjectFactory.h"
#include "server/ServerRecord.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using ZBServer::CacheSerializer;
using ZBServer::ServerCache;
using namespace ZBServer::Requests;

// Nested records, maps and arrays, for the reader to fill from whatever it is given.
struct Nested : ServerRecord<Nested, ServerObjectBase> {
    static void AddMappings(ZBServer::KeyMapBuilder<Nested>& map) {
        map.AddMapping("count", &Nested::count);
        map.AddMapping("ratio", &Nested::ratio);
    }
    std::int32_t count = 0;
    float ratio = 0;
};

struct Deep : ServerRecord<Deep, ServerObjectDocument> {
    static void AddMappings(ZBServer::KeyMapBuilder<Deep>& map) {
        ServerObjectDocument::AddMappings(map);
        map.AddMapping("one", &Deep::one);
        map.AddMapping("many", &Deep::many);
        map.AddMapping("by_name", &Deep::byName);
        map.AddMapping("grid", &Deep::grid);
        map.AddMapping("raw", &Deep::raw);
        map.AddMapping("flag", &Deep::flag);
        map.AddMapping("big", &Deep::big);
    }
    std::unique_ptr<Nested> one;
    std::optional<std::vector<std::unique_ptr<Nested>>> many;
    std::map<std::string, std::map<std::string, std::int32_t>> byName;
    std::optional<std::vector<std::optional<std::vector<std::string>>>> grid;
    std::optional<JsonTable> raw;
    bool flag = false;
    std::int64_t big = 0;
};

std::filesystem::path Folder() {
    static const std::filesystem::path folder = FuzzSupport::ScratchFolder("cache");
    return folder;
}

bool Setup() {
    ZBServer::ServerObjectFactory::RegisterType<GameRequests::Level>(
        GameRequests::Level::OBJECT_TYPE);
    ZBServer::ServerObjectFactory::RegisterType<GameRequests::LevelOrder>(
        GameRequests::LevelOrder::OBJECT_TYPE);
    ZBServer::ServerObjectFactory::RegisterType<Deep>("deep");
    Platform::Paths::SetDataDir(Folder());
    return true;
}

void Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Reads a graph into a cache, exercises it and checks that its encoding is stable from then on.
void Trip(std::span<const std::uint8_t> graph) {
    ServerCache cache([] { return std::int64_t{1700000000000}; });
    std::optional<CacheSerializer> snapshot = CacheSerializer::Deserialize(graph, cache);
    if (!snapshot) return;
    cache.ReadInCachedObjectsSerialized(snapshot->cacheObjects);
    cache.ReadInLocalCacheSerialized(snapshot->localCache);
    cache.ReadInCachedRequestsSerialized(snapshot->cacheRequests);
    for (const auto& [key, answer] : snapshot->cacheRequests) {
        for (int i = -1; i <= answer->GetNumHits(); ++i)
            (void)answer->GetHitFromIndex(i);
        (void)cache.GetCachedObjectHandler(key, ZBServer::Request());
    }
    cache.Clear();

    const std::vector<std::uint8_t> once = snapshot->Serialize();
    ServerCache second;
    std::optional<CacheSerializer> again = CacheSerializer::Deserialize(once, second);
    if (!again) std::abort();  // what was written must read back
    const std::vector<std::uint8_t> twice = again->Serialize();
    ServerCache third;
    std::optional<CacheSerializer> thrice = CacheSerializer::Deserialize(twice, third);
    if (!thrice || thrice->Serialize() != twice) std::abort();
    (void)cache.BuildSnapshot().Serialize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = Setup();
    (void)ready;
    const std::span<const std::uint8_t> bytes(data, size);

    bool readable = false;
    if (std::optional<std::vector<std::uint8_t>> graph = CacheSerializer::Decompress(bytes)) {
        ServerCache scratch;
        readable = CacheSerializer::Deserialize(*graph, scratch).has_value();
        Trip(*graph);
    }
    Trip(bytes);

    // The cache's own loading: the bytes as gz1, a sound snapshot as gz2.
    static const std::vector<std::uint8_t> good = [] {
        CacheSerializer snapshot;
        auto level = std::make_shared<GameRequests::Level>();
        level->objectID = "l1";
        level->clientID = "level_1";
        snapshot.cacheObjects.emplace_back("l1", level);
        return *CacheSerializer::Compress(snapshot.Serialize());
    }();
    const std::filesystem::path folder = Folder();
    Write(folder / "rovik_cache.dat.gz1", bytes);
    Write(folder / "rovik_cache.dat.gz2", good);
    ServerCache cache([] { return std::int64_t{1700000000000}; });
    cache.LoadCache();
    if (!readable && !cache.GetObject("l1")) std::abort();  // a gz1 that fails leaves gz2
    return 0;
}
