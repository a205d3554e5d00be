#include "platform/text/Fonts.h"

#include "platform/device/Log.h"
#include "platform/device/Resources.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <set>
#include <system_error>
#include <tuple>

namespace Engine {

namespace fs = std::filesystem;

namespace {

// Where fonts-dejavu-core puts DejaVu Sans on Debian, and where other
// systems keep it.
constexpr const char* DEJAVU_FOLDERS[] = {
    "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
    "/usr/local/share/fonts/dejavu",    "/usr/local/share/fonts",
};

fs::path s_defaultFont;
std::uint64_t s_generation = 1;

struct Key {
    std::string file;
    int size;
    int style;
    friend bool operator<(const Key& a, const Key& b) {
        return std::tie(a.file, a.size, a.style) < std::tie(b.file, b.size, b.style);
    }
};

// Never destroyed: fonts may be asked for until the process ends.
std::map<Key, TTF_Font*>& Open() {
    static auto* open = new std::map<Key, TTF_Font*>;
    return *open;
}

std::set<std::string>& Reported() {
    static std::set<std::string> reported;
    return reported;
}

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool EnsureTtf() {
    if (TTF_WasInit() > 0) return true;
    if (TTF_Init() != 0) {
        if (Reported().insert("\x01ttf").second)
            Platform::Log::Error("render", "the font library did not start: {}", TTF_GetError());
        return false;
    }
    return true;
}

// The regular file a name stands for, or nothing.
std::optional<fs::path> RegularFile(const std::string& name) {
    if (name.empty()) return Fonts::DefaultFontFile();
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

}  // namespace

void Fonts::SetDefaultFont(fs::path file) {
    s_defaultFont = std::move(file);
}

std::optional<fs::path> Fonts::DefaultFontFile() {
    if (!s_defaultFont.empty()) {
        if (IsFile(s_defaultFont)) return s_defaultFont;
        return std::nullopt;
    }
    for (const char* folder : DEJAVU_FOLDERS) {
        const fs::path p = fs::path(folder) / DEFAULT_FONT_FILE;
        if (IsFile(p)) return p;
    }
    return std::nullopt;
}

TTF_Font* Fonts::Get(const std::string& name, int pixelSize, bool bold, bool italic) {
    if (pixelSize < 1) pixelSize = 1;
    if (!EnsureTtf()) return nullptr;
    const std::optional<fs::path> regular = RegularFile(name);
    if (!regular) {
        if (Reported().insert(name).second) {
            if (name.empty()) {
                Platform::Log::Error(
                    "render",
                    "no default font: {} is not installed (fonts-dejavu-core) "
                    "and no other font was set; text is not drawn",
                    s_defaultFont.empty() ? DEFAULT_FONT_FILE : s_defaultFont.string());
            } else {
                Platform::Log::Warning("render", "font '{}' not found; its text is not drawn",
                                       name);
            }
        }
        return nullptr;
    }
    fs::path file = *regular;
    int synthetic = TTF_STYLE_NORMAL;
    if (bold || italic) {
        if (auto styled = StyledFile(*regular, bold, italic)) {
            file = *styled;
        } else {
            synthetic = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
        }
    }
    auto& open = Open();
    const Key key{file.string(), pixelSize, synthetic};
    if (auto it = open.find(key); it != open.end()) return it->second;
    if (open.size() >= MAX_OPEN) CloseAll();
    TTF_Font* font = TTF_OpenFont(key.file.c_str(), pixelSize);
    if (!font) {
        if (Reported().insert(key.file).second)
            Platform::Log::Warning("render", "font '{}' cannot be opened: {}", key.file,
                                   TTF_GetError());
        return nullptr;
    }
    TTF_SetFontStyle(font, synthetic);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    Open().emplace(key, font);
    return font;
}

void Fonts::CloseAll() {
    for (auto& [key, font] : Open())
        TTF_CloseFont(font);
    Open().clear();
    ++s_generation;
}

std::uint64_t Fonts::generation() {
    return s_generation;
}

}  // namespace Engine
