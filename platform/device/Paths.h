#pragma once

#include <filesystem>

namespace Platform {

// The application's two writable folders: persistent data (saves, caches that
// must survive) and a temporary cache the system may clear. By default they
// live under the user's XDG data and cache homes; `--data-dir DIR` puts both
// under DIR (cache in DIR/cache) so a run can be kept apart from the user's.
// Each folder is created, owner-only, when asked for and missing.
class Paths {
public:
    static constexpr const char* APP_FOLDER = "police";
    static constexpr const char* CACHE_FOLDER = "cache";

    // Relative folders are made absolute now, so a later chdir moves nothing.
    // An empty path goes back to the defaults.
    static void SetDataDir(const std::filesystem::path& dir);

    static std::filesystem::path PersistentDataPath();
    // Where the persistent data folder is, without creating it (for viewers).
    static std::filesystem::path PersistentDataLocation();
    static std::filesystem::path TemporaryCachePath();

    // Creates `folder` and every missing folder above it owner-only (0700, whatever the
    // umask), as every folder the application makes in its data and cache folders must be:
    // another local user could otherwise swap what is cached there. Existing folders keep
    // their mode. False, with a log line, when it could not.
    static bool CreateFolders(const std::filesystem::path& folder);

    // Forgets the data folder and the resolved defaults (read the environment again).
    static void Reset();
};

}  // namespace Platform
