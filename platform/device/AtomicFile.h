#pragma once

#include "platform/device/FileCaps.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Whole-file reads and crash-safe whole-file writes. A write goes to a new
// file beside the target (TemporaryPath), is flushed to disk and then renamed
// over the target, so a reader (or the next run after a crash) sees either the
// old file or the new one, never a mix. Failures are logged and reported,
// never thrown; a failed write leaves the old file as it was. A process killed
// mid-write leaves its temporary file behind: RemoveStaleTemporaries clears
// those at start-up.
class AtomicFile {
public:
    enum class Mode {
        // 0600 from the first byte, whatever the umask or the replaced file had: what every
        // save and cache file of the application is, so no other local user reads or swaps it.
        OwnerOnly,
        // For files made for the user to share (screenshots): new files get 0666 less the
        // umask; a replaced file keeps its permission bits.
        Shared,
    };

    // The folder must exist.
    static bool Write(const std::filesystem::path& path, std::string_view contents,
                      Mode mode = Mode::OwnerOnly);
    static bool Write(const std::filesystem::path& path, std::span<const std::uint8_t> contents,
                      Mode mode = Mode::OwnerOnly);
    // The same, keeping one older generation: once the new contents are on disk, the file at
    // `path` (when there is one) is renamed over `previous`, then the new file over `path`. A
    // failed or interrupted write leaves both files as they were; a crash between the two renames
    // leaves `previous` holding the old contents and no file at `path`.
    static bool WriteKeepingPrevious(const std::filesystem::path& path,
                                     const std::filesystem::path& previous,
                                     std::span<const std::uint8_t> contents,
                                     Mode mode = Mode::OwnerOnly);

    // A fresh name beside `target` for building its next contents: ".NAME.tmp-PID-N" (this
    // process's id, a counter).
    static std::filesystem::path TemporaryPath(const std::filesystem::path& target);
    // Deletes the temporary files in `folder` (not below it) that processes no longer running
    // left there, with the journal files SQLite keeps beside them ("-journal", "-wal",
    // "-shm"). Those of running processes, this one included, stay; a process that started
    // after the file was written is another one that got the id again. Returns how many went.
    static int RemoveStaleTemporaries(const std::filesystem::path& folder);

    // Nothing when the file is missing (not logged), unreadable (logged) or larger than the cap
    // of its kind (logged, and not read: see FileCaps).
    static std::optional<std::string> Read(const std::filesystem::path& path,
                                           const FileCap& cap = FileCaps::ANY);
    static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path,
                                                              const FileCap& cap = FileCaps::ANY);
};

}  // namespace Platform
