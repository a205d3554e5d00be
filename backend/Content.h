#pragma once

#include "backend/Logger.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Backend {

// The data families served from editable JSON files.
enum class ContentFamily {
    SETTINGS,
    LEVELS,
    CURRENCIES,
    INVENTORY_ITEMS,
    PRODUCTS,
    CROSS_PROMOTION,
    XPROMO,
};

// One family ready to serve: records carry their document keys.
struct ContentResources {
    nlohmann::json hits = nlohmann::json::object();
    nlohmann::json order = nlohmann::json::array();
    nlohmann::json helpers = nlohmann::json::object();
    std::int64_t stamp = 0;
    bool valid = false;  // false: no good version of the file was ever read (served empty)
};

// Reads the content files, and reads a file again when its text changed, so content can be
// edited while the service runs. A file that goes missing or broken (half saved, say) is
// logged and the version read before it is still served; a family that never had a good
// version is served empty. The rest keeps working either way.
class Content {
public:
    using StampFn = std::function<std::int64_t(const std::string& family, const std::string& hash)>;

    Content(std::filesystem::path dir, StampFn stamp, Logger& log);

    void LoadAll();
    std::shared_ptr<const ContentResources> Get(ContentFamily family);

    static const char* FileName(ContentFamily family);
    // The folder the files are read from.
    const std::filesystem::path& Dir() const { return m_dir; }

private:
    struct Cached {
        std::string hash;
        std::shared_ptr<const ContentResources> resources;
    };

    // Null, with `error` set, when the text is not a JSON object.
    std::shared_ptr<const ContentResources> Build(ContentFamily family, const std::string& text,
                                                  const std::string& hash, std::string& error);
    // Warns about ids of a new version that the service's own records use or that another
    // family already serves: the client keeps all records by id in one cache.
    void WarnAboutSharedIds(ContentFamily family, const ContentResources& resources);

    std::filesystem::path m_dir;
    StampFn m_stamp;
    Logger& m_log;
    std::mutex m_mutex;
    std::map<ContentFamily, Cached> m_cache;
};

}  // namespace Backend
