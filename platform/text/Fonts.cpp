/*
 * Turns a font name and style into a file, and that file into an open SDL_ttf font at a pixel
 * size. Resolve remembers its answer per name and style, misses included, until ForgetPaths; Get
 * then looks the file up among the open fonts and, when MAX_OPEN is reached, closes the least
 * recently used one to make room. All of this works on one shared State. Closing fonts raises the
 * generation, which tells holders of a TTF_Font pointer that it may no longer be valid.
 */
#include "platform/text/Fonts.h"

#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/text/TextSystem.h"

#include <SDL_ttf.h>

#include <array>
#include <list>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

namespace Engine {

namespace fs = std::filesystem;

namespace {

// Where fonts-dejavu-core puts DejaVu Sans on Debian, and where other
// systems keep it.
constexpr const char* DEJAVU_FOLDERS[] = {
    "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
    "/usr/local/share/fonts/dejavu",    "/usr/local/share/fonts",
};

// Keyed by the file really opened, not by the name asked for, so two names that lead to one file
// share a font when size and synthetic style agree.
struct OpenKey {
    std::string_view file;  // points into the entry's own copy
    int size;
    int style;
    friend bool operator<(const OpenKey& a, const OpenKey& b) {
        return std::tie(a.file, a.size, a.style) < std::tie(b.file, b.size, b.style);
    }
};

struct OpenFont {
    std::string file;
    int size = 0;
    int style = 0;
    TTF_Font* font = nullptr;
};

// What one name resolves to in each style (regular, bold, italic, both);
// found tells which were looked up.
struct Resolved {
    std::array<std::optional<Fonts::Face>, 4> faces;
    std::array<bool, 4> looked{};
};

// Never destroyed: fonts may be asked for until the process ends.
struct State {
    fs::path defaultFont;
    std::optional<std::optional<fs::path>> defaultFile;  // outer: looked up yet
    std::map<std::string, Resolved, std::less<>> names;
    std::list<OpenFont> lru;  // most recently used first
    std::map<OpenKey, std::list<OpenFont>::iterator> open;
    std::set<std::string, std::less<>> unopenable;  // files that failed, logged once each
    std::set<std::string, std::less<>> reported;
    std::uint64_t generation = 1;
    std::uint64_t opened = 0;
};

State& S() {
    static auto* s = new State;
    return *s;
}

bool IsFile(const fs::path& p) {
    // The error_code overload returns false for a path that cannot be examined, where the other
    // would throw.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool EnsureTtf() {
    if (TTF_WasInit() > 0) return true;
    if (TTF_Init() != 0) {
        // The set also holds the names of missing fonts; the control byte in front keeps this
        // entry apart from a font named ttf.
        if (S().reported.insert("\x01ttf").second)
            Platform::Log::Error("text", "the font library did not start: {}", TTF_GetError());
        return false;
    }
    return true;
}

// The regular file a name stands for, or nothing.
std::optional<fs::path> RegularFile(const std::string& name) {
    if (name.empty()) return Fonts::DefaultFontFile();
    // Packaged files win over the disk: a name is tried as it stands, then with .ttf and .otf, and
    // only then as a plain path, which gets no extension added.
    if (auto packaged = Platform::Resources::Resolve(name)) return packaged;
    for (const char* ext : {".ttf", ".otf"}) {
        if (auto packaged = Platform::Resources::Resolve(name + ext)) return packaged;
    }
    if (IsFile(name)) return fs::path(name);
    return std::nullopt;
}

// The family's own bold or italic file beside the regular one.
std::optional<fs::path> StyledFile(const fs::path& regular, bool bold, bool italic) {
    const std::string stem = regular.stem().string();
    const std::string ext = regular.extension().string();
    std::vector<std::string> suffixes;
    if (bold && italic) {
        // For DejaVuSans.ttf this tries DejaVuSans-BoldOblique.ttf, then
        // DejaVuSans-BoldItalic.ttf, in the same folder.
        suffixes = {"-BoldOblique", "-BoldItalic"};
    } else if (bold) {
        suffixes = {"-Bold"};
    } else {
        suffixes = {"-Oblique", "-Italic"};
    }
    for (const std::string& s : suffixes) {
        const fs::path p = regular.parent_path() / (stem + s + ext);
        if (IsFile(p)) return p;
    }
    return std::nullopt;
}

void ReportMissing(const std::string& name) {
    State& s = S();
    // Resolve comes here on each failed call, so without the set a missing font would log every
    // time it is asked for. The styles of one name share a single report.
    if (!s.reported.insert(name).second) return;
    if (name.empty()) {
        Platform::Log::Error(
            "text",
            "no default font: {} is not installed (fonts-dejavu-core) "
            "and no other font was set; text is not drawn",
            s.defaultFont.empty() ? Fonts::DEFAULT_FONT_FILE : s.defaultFont.string());
    } else {
        Platform::Log::Warning("text", "font '{}' not found; its text is not drawn", name);
    }
}

std::optional<Fonts::Face> Look(const std::string& name, bool bold, bool italic) {
    const std::optional<fs::path> regular = RegularFile(name);
    if (!regular) return std::nullopt;
    Fonts::Face face;
    face.file = *regular;
    if (bold || italic) {
        if (auto styled = StyledFile(*regular, bold, italic)) {
            face.file = *styled;
        } else {
            // Without a file for the exact style, SDL_ttf makes it up from the regular one. Bold
            // italic with only a -Bold file present therefore sets both flags on the regular font,
            // not italic on the bold one.
            face.syntheticStyle = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
        }
    }
    face.fileKey = face.file.string();
    return face;
}

void CloseLeastRecent() {
    State& s = S();
    OpenFont& last = s.lru.back();
    // Erased while the list entry still exists, because the key stored in the map views that
    // entry's file string. The list must not be empty here.
    s.open.erase(OpenKey{last.file, last.size, last.style});
    TTF_CloseFont(last.font);
    s.lru.pop_back();
    ++s.generation;
}

}  // namespace

void Fonts::SetDefaultFont(fs::path file) {
    S().defaultFont = std::move(file);
    // The empty name may have resolved to the old default. Fonts already open stay open, and the
    // generation does not change.
    ForgetPaths();
}

std::optional<fs::path> Fonts::DefaultFontFile() {
    State& s = S();
    if (s.defaultFile) return *s.defaultFile;
    std::optional<fs::path> found;
    // A default that was set but is not a file yields nothing; the DejaVu folders are searched
    // only when none was set.
    if (!s.defaultFont.empty()) {
        if (IsFile(s.defaultFont)) found = s.defaultFont;
    } else {
        for (const char* folder : DEJAVU_FOLDERS) {
            const fs::path p = fs::path(folder) / DEFAULT_FONT_FILE;
            if (IsFile(p)) {
                found = p;
                break;
            }
        }
    }
    // A miss is stored too, so a font installed later goes unnoticed until ForgetPaths.
    s.defaultFile = found;
    return found;
}

const Fonts::Face* Fonts::Resolve(const std::string& name, bool bold, bool italic) {
    detail::TextSystem::Join();
    State& s = S();
    auto it = s.names.find(name);
    if (it == s.names.end()) it = s.names.emplace(name, Resolved{}).first;
    // Index into faces: 0 regular, 1 bold, 2 italic, 3 both.
    const std::size_t style = (bold ? 1u : 0u) | (italic ? 2u : 0u);
    Resolved& r = it->second;
    if (!r.looked[style]) {
        r.faces[style] = Look(name, bold, italic);
        r.looked[style] = true;
    }
    if (!r.faces[style]) {
        ReportMissing(name);
        return nullptr;
    }
    // Points into a map node, which later insertions do not move; ForgetPaths destroys it.
    return &*r.faces[style];
}

TTF_Font* Fonts::Get(const std::string& name, int pixelSize, bool bold, bool italic) {
    // Clamped before the lookup, so sizes 0 and -5 share the entry of size 1.
    if (pixelSize < 1) pixelSize = 1;
    if (!EnsureTtf()) return nullptr;
    const Face* face = Resolve(name, bold, italic);
    if (!face) return nullptr;
    State& s = S();
    if (auto it = s.open.find(OpenKey{face->fileKey, pixelSize, face->syntheticStyle});
        it != s.open.end()) {
        // Splicing relinks the node at the front without copying it, so the iterators held in the
        // map stay valid.
        s.lru.splice(s.lru.begin(), s.lru, it->second);
        return it->second->font;
    }
    // Failure is remembered by file alone: once it fails at one size, no other size or style is
    // tried until ForgetPaths.
    if (s.unopenable.contains(face->fileKey)) return nullptr;
    TTF_Font* font = TTF_OpenFont(face->fileKey.c_str(), pixelSize);
    if (!font) {
        s.unopenable.insert(face->fileKey);
        Platform::Log::Warning("text", "font '{}' cannot be opened: {}", face->fileKey,
                               TTF_GetError());
        return nullptr;
    }
    ++s.opened;
    // The style belongs to the font object, so regular and synthetic bold text from one file need
    // separate fonts.
    TTF_SetFontStyle(font, face->syntheticStyle);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // One out, one in: closing them all would make every label reopen its fonts.
    while (s.lru.size() >= MAX_OPEN)
        CloseLeastRecent();
    s.lru.push_front(OpenFont{face->fileKey, pixelSize, face->syntheticStyle, font});
    OpenFont& entry = s.lru.front();
    // The key must view entry.file, not face->fileKey: ForgetPaths destroys the faces while the
    // fonts stay open.
    s.open.emplace(OpenKey{entry.file, entry.size, entry.style}, s.lru.begin());
    return font;
}

void Fonts::CloseAll() {
    State& s = S();
    for (OpenFont& f : s.lru)
        TTF_CloseFont(f.font);
    s.open.clear();
    s.lru.clear();
    // Raised once however many fonts were closed, even none. Resolved paths are kept, so the next
    // Get reopens without searching.
    ++s.generation;
}

void Fonts::ForgetPaths() {
    State& s = S();
    s.names.clear();
    s.defaultFile.reset();
    // Files that failed to open get another try, and problems already reported may be logged
    // again.
    s.unopenable.clear();
    s.reported.clear();
}

std::uint64_t Fonts::generation() {
    return S().generation;
}

std::size_t Fonts::openCount() {
    return S().lru.size();
}

// Counts successful opens over the whole process and does not fall when fonts close, so steady
// growth means fonts are being reopened.
std::uint64_t Fonts::openedCount() {
    return S().opened;
}

}  // namespace Engine
