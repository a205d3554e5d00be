/*
 * Works out where the application's persistent and cache folders are and creates them on request.
 * The first query resolves both, from the data folder if one was set and otherwise from the
 * environment, and keeps the result; later changes to the environment go unnoticed until
 * SetDataDir or Reset clears it. One mutex guards the setting and both results, while creating
 * folders uses no shared state.
 */
#include "platform/device/Paths.h"

#include "platform/device/Log.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace Platform {

namespace {

std::mutex s_mutex;
std::optional<fs::path> s_dataDir;     // set by SetDataDir
std::optional<fs::path> s_persistent;  // resolved on first use
std::optional<fs::path> s_cache;

// XDG base folders must be absolute; anything else is ignored.
std::optional<fs::path> AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // Empty counts as unset and is passed over without a warning.
    if (value == nullptr || *value == '\0') return std::nullopt;
    fs::path path(value);
    if (!path.is_absolute()) {
        Log::Warning("paths", "ignoring {}='{}': not an absolute path", name, value);
        return std::nullopt;
    }
    return path;
}

fs::path HomeDir() {
    if (auto home = AbsoluteEnv("HOME")) return *home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The call returns 0 with a null result when the user has no entry, so both are checked.
    // pw_dir points into the buffer and is copied into the path before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return fs::path(found->pw_dir);
    }
    std::error_code ec;
    fs::path fallback = fs::temp_directory_path(ec);
    if (ec) fallback = "/tmp";
    fallback /= "police-home-" + std::to_string(getuid());
    Log::Warning("paths", "no home folder known; using {}", fallback.string());
    return fallback;
}

// With the variable unset and HOME=/home/u, ".local/share" gives /home/u/.local/share; the caller
// adds the application folder.
fs::path XdgHome(const char* variable, const char* fallbackUnderHome) {
    if (auto base = AbsoluteEnv(variable)) return *base;
    return HomeDir() / fallbackUnderHome;
}

// Creates every missing folder on the way with owner-only access (the XDG rule
// for base folders, and right for a private store). Existing folders keep theirs.
bool MakeFolders(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    fs::path current;
    for (const auto& part : path) {
        current /= part;
        // The first part of an absolute path is the root itself, which needs no creating.
        if (current == current.root_path()) continue;
        if (::mkdir(current.c_str(), 0700) == 0) {
            // Exactly 0700: a umask may take the owner's own bits away too.
            (void)::chmod(current.c_str(), 0700);
        } else if (errno != EEXIST) {
            Log::Error("paths", "cannot create folder {}: {}", current.string(),
                       std::strerror(errno));
            return false;
        }
    }
    // EEXIST above covers a folder another process just made as well as a plain file of that name;
    // this check tells them apart.
    if (!fs::is_directory(path, ec)) {
        Log::Error("paths", "{} exists but is not a folder", path.string());
        return false;
    }
    return true;
}

// The caller must hold s_mutex. With a data folder of /tmp/run the results are /tmp/run and
// /tmp/run/cache.
void ResolveLocked() {
    if (s_persistent && s_cache) return;
    if (s_dataDir) {
        s_persistent = *s_dataDir;
        s_cache = *s_dataDir / Paths::CACHE_FOLDER;
    } else {
        s_persistent = XdgHome("XDG_DATA_HOME", ".local/share") / Paths::APP_FOLDER;
        s_cache = XdgHome("XDG_CACHE_HOME", ".cache") / Paths::APP_FOLDER;
    }
}

}  // namespace

void Paths::SetDataDir(const fs::path& dir) {
    std::lock_guard lock(s_mutex);
    // Dropping both results makes the next query resolve again; paths already handed out do not
    // change.
    s_persistent.reset();
    s_cache.reset();
    if (dir.empty()) {
        s_dataDir.reset();
        return;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(dir, ec);
    // From /home/u, "x/../data/" becomes /home/u/data/ here and /home/u/data below.
    fs::path normal = (ec ? dir : absolute).lexically_normal();
    // "DIR/" and "DIR" name the same folder; keep one spelling.
    if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
    s_dataDir = normal;
}

// The path comes back even if its folder could not be made; that failure shows only in the log.
fs::path Paths::PersistentDataPath() {
    std::lock_guard lock(s_mutex);
    ResolveLocked();
    MakeFolders(*s_persistent);
    return *s_persistent;
}

fs::path Paths::PersistentDataLocation() {
    std::lock_guard lock(s_mutex);
    ResolveLocked();
    return *s_persistent;
}

fs::path Paths::TemporaryCachePath() {
    std::lock_guard lock(s_mutex);
    ResolveLocked();
    MakeFolders(*s_cache);
    return *s_cache;
}

bool Paths::CreateFolders(const fs::path& folder) {
    return MakeFolders(folder);
}

void Paths::Reset() {
    std::lock_guard lock(s_mutex);
    s_dataDir.reset();
    s_persistent.reset();
    s_cache.reset();
}

}  // namespace Platform
