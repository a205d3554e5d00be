#pragma once

#include <cstdint>
#include <string_view>

namespace Platform {

// How large a file of one kind may be. Files are read whole and then parsed, so a file of
// gigabytes (damaged, grown without end, or made to fill memory) would take that much memory
// and several times more once parsed. A reader refuses a file over its kind's cap before
// reading it, with a log line naming the file, its size and the cap, and goes on as it does
// for a damaged file.
struct FileCap {
    std::string_view kind;  // in the refusal's log line: "level file", "download-cache list"
    std::uint64_t maxBytes;
};

// The caps, each many times the largest file of its kind the game ships or makes.
namespace FileCaps {

inline constexpr std::uint64_t KiB = 1024;
inline constexpr std::uint64_t MiB = 1024 * KiB;

// Packaged data, chosen by ForPackaged from the file's folder and extension.
inline constexpr FileCap LEVEL{"level file", 1 * MiB};
inline constexpr FileCap SCENE{"scene file", 8 * MiB};
inline constexpr FileCap TEMPLATE{"template", 4 * MiB};
inline constexpr FileCap TIMELINE{"timeline", 1 * MiB};
inline constexpr FileCap ANIMATOR{"animator", 4 * MiB};
inline constexpr FileCap LOCALISATION{"localisation table", 4 * MiB};
inline constexpr FileCap MESH{"OBJ mesh", 4 * MiB};
inline constexpr FileCap MATERIAL_LIBRARY{"OBJ material library", 1 * MiB};
inline constexpr FileCap PICTURE{"picture", 16 * MiB};  // what the image decoder takes at most
inline constexpr FileCap SOUND{"sound", 16 * MiB};
inline constexpr FileCap PACKAGED_BYTES{"packaged data file", 16 * MiB};  // snapshots, recordings
inline constexpr FileCap PACKAGED_DATA{"packaged data file", 4 * MiB};    // configs, other texts

// Files the program keeps in its data and cache folders, from what it downloaded or recorded.
inline constexpr FileCap DOWNLOAD_CACHE_LIST{"download-cache list", 1 * MiB};
inline constexpr FileCap BACKEND_CACHE{"backend cache file", 16 * MiB};
inline constexpr FileCap ANALYTICS_PAGE{"analytics page", 8 * MiB};
inline constexpr FileCap GHOST_RECORDING{"ghost recording", 8 * MiB};
inline constexpr FileCap WEB_PAGE_FILE{"web page file", 64 * MiB};

// Files named on the command line.
inline constexpr FileCap SCRIPT{"script", 16 * MiB};
inline constexpr FileCap DEVICE_PROFILE{"device profile", 1 * MiB};

// Any other file read whole.
inline constexpr FileCap ANY{"file", 64 * MiB};

// The cap of a packaged file by its path under the resources folder ("Levels/level_1.json").
const FileCap& ForPackaged(std::string_view path);

}  // namespace FileCaps

}  // namespace Platform
