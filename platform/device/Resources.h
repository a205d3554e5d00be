#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Packaged application resources under one root folder ("resources/").
// Paths are relative, '/'-separated and may leave out the extension
// ("Prefabs/Popups/PopUpSettings" finds "Prefabs/PopUps/PopUpSettings.json").
// Letter case differs between callers and files in places, so when the exact
// path is missing each segment is matched case-insensitively.
class Resources {
public:
    // Extensions tried, in order, after the path as given (pictures: sprites
    // are named by their path alone, "Sprites/Badge").
    static constexpr const char* EXTENSIONS[] = {".json", ".txt", ".bytes", ".png", ".jpg"};

    static void SetRoot(const std::filesystem::path& root);
    static std::filesystem::path Root();

    // The file a packaged path names, or nothing. Absolute paths and ".."
    // segments never resolve: a packaged path cannot leave the root.
    static std::optional<std::filesystem::path> Resolve(std::string_view path);
    static bool Exists(std::string_view path) { return Resolve(path).has_value(); }

    static std::optional<std::string> LoadText(std::string_view path);
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view path);
    // Parsed JSON data asset; a damaged file logs its path and the parse error.
    static std::optional<nlohmann::json> LoadJson(std::string_view path);

    // Packaged paths of the files under a folder ("" is the root), at any
    // depth, sorted, '/'-separated and with their extensions, ready for the
    // loaders above. The folder is matched as paths are; none when missing.
    static std::vector<std::string> List(std::string_view folder);

    // Back to the default root (POLICE_RESOURCES_DIR, else the build's resources folder).
    static void Reset();
};

}  // namespace Platform
