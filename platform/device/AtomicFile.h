#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Whole-file reads and crash-safe whole-file writes. A write goes to a new
// file beside the target, is flushed to disk and then renamed over the
// target, so a reader (or the next run after a crash) sees either the old
// file or the new one, never a mix. Failures are logged and reported, never
// thrown; a failed write leaves the old file as it was.
class AtomicFile {
public:
    // The folder must exist. A replaced file keeps its permission bits.
    static bool Write(const std::filesystem::path& path, std::string_view contents);
    static bool Write(const std::filesystem::path& path, std::span<const std::uint8_t> contents);
    // The same, keeping one older generation: once the new contents are on disk, the file at
    // `path` (when there is one) is renamed over `previous`, then the new file over `path`. A
    // failed or interrupted write leaves both files as they were; a crash between the two renames
    // leaves `previous` holding the old contents and no file at `path`.
    static bool WriteKeepingPrevious(const std::filesystem::path& path,
                                     const std::filesystem::path& previous,
                                     std::span<const std::uint8_t> contents);

    // Nothing when the file is missing (not logged) or unreadable (logged).
    static std::optional<std::string> Read(const std::filesystem::path& path);
    static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path);
};

}  // namespace Platform
