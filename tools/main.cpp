// bake-cache CONTENT_DIR OUTPUT: writes the packaged backend snapshot made from the stand-in
// backend's content files.

#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "tools/PackagedCache.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CONTENT_DIR OUTPUT\n", argv[0]);
        return 2;
    }
    Platform::Log::SetEcho(true);
    const std::optional<std::vector<std::uint8_t>> file = Tools::PackagedCache::Build(argv[1]);
    if (!file) return 1;
    const std::filesystem::path output = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(output.parent_path(), ec);
    return Platform::AtomicFile::Write(output, *file) ? 0 : 1;
}
