#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace Engine {

// The font files text is measured and drawn with, opened by name, style and
// pixel size. "" names the default font: the file SetDefaultFont names, else
// DejaVu Sans from the fonts-dejavu-core package, looked for where Debian and
// other systems put it. Any other name is a packaged font ("Fonts/Title", the
// extension may be left out) or a font file's path. Bold and italic come from
// the family's own files beside it ("-Bold", "-Oblique" or "-Italic",
// "-BoldOblique" or "-BoldItalic") when there are some, else they are
// slanted and thickened from the regular one.
//
// A name is looked up on disk once (found or not) and remembered until the
// engine is reset or the default font changes, so drawing never touches the
// filesystem. At most MAX_OPEN fonts are open; past that the one used least
// recently is closed. A font that cannot be found or opened is logged once
// and its text is not drawn. Main thread.
class Fonts {
public:
    static constexpr const char* DEFAULT_FONT_FILE = "DejaVuSans.ttf";
    static constexpr std::size_t MAX_OPEN = 96;

    // The file a name and style resolve to, and the style SDL_ttf must
    // synthesise on it (TTF_STYLE_BOLD / TTF_STYLE_ITALIC bits) when the
    // family has no file of its own for it.
    struct Face {
        std::filesystem::path file;
        std::string fileKey;  // file as a string, for keys
        int syntheticStyle = 0;
    };

    // "" goes back to looking for DejaVu Sans.
    static void SetDefaultFont(std::filesystem::path file);
    static std::optional<std::filesystem::path> DefaultFontFile();

    // Null when the name cannot be found (logged once per name). Stays valid
    // until the engine is reset or the default font changes.
    static const Face* Resolve(const std::string& name, bool bold = false, bool italic = false);

    // Null when the font cannot be found or opened (logged once). The font
    // stays open until a later Get closes it as the least recently used:
    // use it at once and ask again, never keep it.
    static TTF_Font* Get(const std::string& name, int pixelSize, bool bold = false,
                         bool italic = false);

    // Closes every open font (the default font setting stays).
    static void CloseAll();
    // Forgets what names resolved to (fonts stay open); the next Resolve
    // looks again. Called on an engine reset, when packaged fonts may change.
    static void ForgetPaths();

    // Moves on whenever a font is closed: a TTF_Font got before may be gone.
    static std::uint64_t generation();
    static std::size_t openCount();
    // Fonts opened since the process started (each reopening counts).
    static std::uint64_t openedCount();
};

}  // namespace Engine
