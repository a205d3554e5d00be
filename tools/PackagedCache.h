#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace Tools {

// The packaged backend snapshot ("Configs/rovik_cache_serialized"), made from the stand-in
// backend's content files: every content family but the promotion query (never kept on disk)
// is answered as the backend answers it and read through the response handler into a cache,
// whose records are then written in the cache file form. Only records of registered types are
// kept: the game's own record types and the built-in store and promotion ones are registered
// here. Answers are left out: their
// keys depend on the backend's address. Records carry the time 1, so anything the backend sends
// later replaces them.
class PackagedCache {
public:
    static constexpr std::int64_t CONTENT_TIME = 1;

    // Registers the record types whose records go into the snapshot.
    static void RegisterRecordTypes();
    // The file's bytes; nothing (logged) when a content file cannot be read.
    static std::optional<std::vector<std::uint8_t>> Build(const std::filesystem::path& contentDir);
};

}  // namespace Tools
