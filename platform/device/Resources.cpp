/*
 * Turns a loosely written resource path into one real file under the root and loads it as bytes,
 * text or JSON. Each loader calls Resolve first, then reads through AtomicFile under the cap that
 * fits the file's place below the root. Resolve tries exact names before it scans folders for
 * other letter cases, and file system errors during the search count as "not found". The root is
 * shared state behind a mutex, filled in at first use.
 */
#include "platform/device/Resources.h"

#include "PackagedPaths.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace Platform {

namespace {

std::mutex s_mutex;
// Guarded by s_mutex. Empty means that no root is chosen yet, so the next Root() works out the
// default and keeps it; a later change of the environment goes unnoticed until Reset.
std::optional<fs::path> s_root;

fs::path DefaultRoot() {
    if (const char* env = std::getenv("POLICE_RESOURCES_DIR"); env && *env) return fs::path(env);
#ifdef POLICE_DEFAULT_RESOURCES_DIR
    return fs::path(POLICE_DEFAULT_RESOURCES_DIR);
#else
    return fs::path("resources");
#endif
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // std::tolower is undefined for negative values other than EOF, which a plain char
               // can hold, hence the unsigned char parameters.
               return std::tolower(x) == std::tolower(y);
           });
}

// Empty segments vanish: "a//b/" gives "a" and "b", and "" gives no parts. The last pass may start
// at path.size(), where find returns npos; start then moves past the size and ends the loop.
std::vector<std::string> Split(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool IsRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Entries of `dir` named `name` in any letter case, the exact spelling first.
// Two folders may differ only in case ("Popups" and "PopUps"), so every match
// is a candidate.
std::vector<fs::path> EntriesNoCase(const fs::path& dir, std::string_view name) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (EqualsNoCase(it->path().filename().string(), name)) found.push_back(it->path());
    }
    // Directory iteration has no fixed order, so sorting makes the choice between several matches
    // repeatable.
    std::sort(found.begin(), found.end(), [&](const fs::path& a, const fs::path& b) {
        bool aExact = a.filename() == name;
        bool bExact = b.filename() == name;
        return aExact != bExact ? aExact : a < b;
    });
    return found;
}

// Searches depth first and backtracks: when one matching folder lacks the rest of the path, the
// next candidate is tried. With both "Popups" and "PopUps" present, "Popups/X" is looked for in
// "Popups", then in "PopUps". The index must be below parts.size(), and the extension goes on the
// last segment only.
std::optional<fs::path> ResolveNoCase(const fs::path& dir, const std::vector<std::string>& parts,
                                      size_t index, std::string_view extension) {
    const bool last = index + 1 == parts.size();
    std::string name = parts[index];
    if (last) name += extension;
    std::error_code ec;
    for (const auto& candidate : EntriesNoCase(dir, name)) {
        if (last) {
            if (IsRegularFile(candidate)) return candidate;
        } else if (fs::is_directory(candidate, ec)) {
            if (auto found = ResolveNoCase(candidate, parts, index + 1, extension)) return found;
        }
    }
    return std::nullopt;
}

// Every folder the '/'-separated parts name, in any letter case, exact spellings first.
void FoldersNoCase(const fs::path& dir, const std::vector<std::string>& parts, size_t index,
                   std::vector<fs::path>& out) {
    // With no parts left, the folder itself is the answer, which is how an empty list selects the
    // root.
    if (index == parts.size()) {
        out.push_back(dir);
        return;
    }
    std::error_code ec;
    for (const auto& candidate : EntriesNoCase(dir, parts[index])) {
        if (fs::is_directory(candidate, ec)) FoldersNoCase(candidate, parts, index + 1, out);
    }
}

// Each packaged file is held to the cap of its kind (by where it lies under the root).
const FileCap& CapOf(const fs::path& file) {
    // Root() locks s_mutex, which is not recursive, so this must not run while that lock is held.
    return FileCaps::ForPackaged(file.lexically_relative(Resources::Root()).generic_string());
}

std::optional<std::string> ReadText(const fs::path& file) {
    return AtomicFile::Read(file, CapOf(file));
}

}  // namespace

void Resources::SetRoot(const fs::path& root) {
    std::lock_guard lock(s_mutex);
    s_root = root;
}

// Returns a copy, so a caller's path stays valid when another thread calls SetRoot.
fs::path Resources::Root() {
    std::lock_guard lock(s_mutex);
    if (!s_root) s_root = DefaultRoot();
    return *s_root;
}

void Resources::Reset() {
    std::lock_guard lock(s_mutex);
    s_root.reset();
}

std::optional<fs::path> Resources::Resolve(std::string_view path) {
    // A NUL would cut the name short at the file system and slip past the ".." check.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    // A leading slash has to be refused before this point: Split drops empty segments, so "/a"
    // would otherwise pass as "a".
    auto parts = Split(path);
    if (parts.empty()) return std::nullopt;
    for (const auto& part : parts) {
        if (part == "." || part == "..") return std::nullopt;
    }
    // One copy of the root serves the whole lookup, so a concurrent SetRoot cannot mix two roots
    // in one search.
    const fs::path root = Root();
    fs::path joined = root;
    for (const auto& part : parts)
        joined /= part;

    if (IsRegularFile(joined)) return joined;
    for (const char* ext : EXTENSIONS) {
        fs::path withExt = joined;
        // The extension is appended, never swapped: "a.b" is tried as "a.b.json". Using /= here
        // would add a new path segment instead.
        withExt += ext;
        if (IsRegularFile(withExt)) return withExt;
    }
    // Folders are listed only after every exact name has failed. Here the order of extensions
    // outweighs closeness of case: for "foo", "FOO.json" wins over "Foo.txt".
    if (auto found = ResolveNoCase(root, parts, 0, "")) return found;
    for (const char* ext : EXTENSIONS) {
        if (auto found = ResolveNoCase(root, parts, 0, ext)) return found;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view path) {
    auto file = Resolve(path);
    if (!file) return std::nullopt;
    return AtomicFile::ReadBytes(*file, CapOf(*file));
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto file = Resolve(path);
    if (!file) return std::nullopt;
    return ReadText(*file);
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) {
    auto file = Resolve(path);
    if (!file) return std::nullopt;
    auto text = ReadText(*file);
    // A missing or unreadable file returns nothing without a log line from this method; only a
    // parse failure is reported below.
    if (!text) return std::nullopt;
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        Log::Warning("resources", "damaged JSON resource '{}' ({}): {}", std::string(path),
                     file->string(), e.what());
        return std::nullopt;
    }
}

std::vector<std::string> Resources::List(std::string_view folder) {
    if ((!folder.empty() && folder.front() == '/') || folder.find('\\') != std::string_view::npos ||
        folder.find('\0') != std::string_view::npos) {
        return {};
    }
    const auto parts = Split(folder);
    for (const auto& part : parts) {
        if (part == "." || part == "..") return {};
    }
    const fs::path root = Root();
    std::vector<fs::path> folders;
    FoldersNoCase(root, parts, 0, folders);
    std::vector<std::string> out;
    // Folders that differ only in case all contribute to one list. One that cannot be opened sets
    // ec, which ends its loop without failing the others.
    for (const fs::path& dir : folders) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!IsRegularFile(it->path())) continue;
            // Relative to the root, not to the listed folder: "resources/Data/a.json" under the
            // root "resources" becomes "Data/a.json", which Resolve accepts.
            out.push_back(it->path().lexically_relative(root).generic_string());
        }
    }
    std::sort(out.begin(), out.end());
    // std::unique removes only neighbouring duplicates, so the sort must come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace Platform
