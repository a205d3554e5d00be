#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace Engine {

// Open TrueType fonts for drawing text, by name, style and pixel size.
// "" names the default font: the file SetDefaultFont names, else DejaVu Sans
// from the fonts-dejavu-core package, looked for where Debian and other
// systems put it. Any other name is a packaged font ("Fonts/Title", the
// extension may be left out) or a font file's path. Bold and italic come
// from the family's own files beside it ("-Bold", "-Oblique" or "-Italic",
// "-BoldOblique" or "-BoldItalic") when there are some, else they are
// slanted and thickened from the regular one. A font that cannot be found
// is logged once and its text is not drawn. Main thread.
class Fonts {
public:
    static constexpr const char* DEFAULT_FONT_FILE = "DejaVuSans.ttf";
    // Fonts kept open at once; past it they are all closed and reopened as needed.
    static constexpr std::size_t MAX_OPEN = 96;

    // "" goes back to looking for DejaVu Sans.
    static void SetDefaultFont(std::filesystem::path file);
    static std::optional<std::filesystem::path> DefaultFontFile();

    // Null when the font cannot be opened (logged once per name).
    static TTF_Font* Get(const std::string& name, int pixelSize, bool bold = false,
                         bool italic = false);

    // Closes every open font (the default font setting stays).
    static void CloseAll();
    // Changes whenever fonts are closed: what was drawn with the fonts got
    // before (by pointer) must be made again.
    static std::uint64_t generation();
};

}  // namespace Engine
