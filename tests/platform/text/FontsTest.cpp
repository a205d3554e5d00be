/*
 * Tests font lookup in two stages: Fonts::Resolve turns a name and style into a Face, which holds
 * the file and the style bits left to synthesise, and Fonts::Get returns an SDL_ttf font opened at
 * a given size. Both work on state shared through static calls: remembered names, a capped set of
 * open fonts, the default font and running counters. The order of calls inside a test therefore
 * matters, since an earlier lookup decides whether a later one is a hit. Tests that need a font
 * file of their own copy or write one into a temporary directory. One parameterised test runs the
 * same checks over a table of styles.
 */
#include "TextTestSupport.h"

#include "platform/device/Log.h"
#include "support/TempDir.h"

#include <SDL_ttf.h>

#include <fstream>
#include <ostream>
#include <string>

namespace fs = std::filesystem;
using Engine::Fonts;

namespace {

class FontsTest : public TextTest::TextFixture {};

TEST_F(FontsTest, PastTheCapOnlyTheLeastRecentlyUsedFontIsClosed) {
    // A running total, so later checks compare the difference from here rather than an absolute
    // count.
    const std::uint64_t opened = Fonts::openedCount();
    // Each size counts as a font of its own, so this fills the cache exactly to its cap, with size
    // 1 the oldest.
    for (int size = 1; size <= static_cast<int>(Fonts::MAX_OPEN); ++size)
        ASSERT_NE(Fonts::Get("", size), nullptr) << size;
    EXPECT_EQ(Fonts::openCount(), Fonts::MAX_OPEN);
    // Size 1 is used again, so size 2 is now the least recently used.
    TTF_Font* one = Fonts::Get("", 1);
    // Read after the cache is full, so the rise checked below comes from the next opening and the
    // closing it forces, not from the filling.
    const std::uint64_t generation = Fonts::generation();

    // 200 must stay above MAX_OPEN: otherwise the loop would already have opened this size and
    // nothing would be closed.
    ASSERT_NE(Fonts::Get("", 200), nullptr);
    EXPECT_EQ(Fonts::openCount(), Fonts::MAX_OPEN);
    EXPECT_EQ(Fonts::generation(), generation + 1);
    EXPECT_EQ(Fonts::openedCount(), opened + Fonts::MAX_OPEN + 1);

    // Still open: no new opening.
    EXPECT_EQ(Fonts::Get("", 1), one);
    // Starts at 3 because asking for size 2 here would open it again. If any of these had been
    // closed in its place, the total would rise.
    for (int size = 3; size <= static_cast<int>(Fonts::MAX_OPEN); ++size)
        Fonts::Get("", size);
    EXPECT_EQ(Fonts::openedCount(), opened + Fonts::MAX_OPEN + 1);
    // The one closed is opened again.
    ASSERT_NE(Fonts::Get("", 2), nullptr);
    // MAX_OPEN openings from the filling, one for size 200 and one for size 2 again; the open
    // count stays at the cap because another font is closed in turn.
    EXPECT_EQ(Fonts::openedCount(), opened + Fonts::MAX_OPEN + 2);
    EXPECT_EQ(Fonts::openCount(), Fonts::MAX_OPEN);
}

// Drawing must not look at the disk: what a name resolved to is kept, even
// once its file is gone, until the names are forgotten (an engine reset).
TEST_F(FontsTest, ANameIsLookedUpOnceUntilTheEngineResets) {
    TestSupport::TempDir dir;
    const fs::path copy = dir.Path() / "Copy.ttf";
    // A copy is used so that the test can delete it without touching the installed font.
    fs::copy_file(DefaultFile(), copy);
    const Fonts::Face* face = Fonts::Resolve(copy.string());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->file, copy);
    fs::remove(copy);
    const Fonts::Face* again = Fonts::Resolve(copy.string());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->file, copy);

    Engine::HeadlessHost::Reset();
    // Capturing starts after the reset, so the message found below comes from the new lookup.
    Platform::LogCapture log;
    EXPECT_EQ(Fonts::Resolve(copy.string()), nullptr);
    EXPECT_TRUE(log.Contains("not found"));
}

struct StyleCase {
    const char* name;
    bool bold, italic;
    bool familyFile;           // the family beside the regular file has the style's own file
    const char* expectedFile;  // with familyFile: the file's name
    // TTF_STYLE_ bits that no file supplies. TTF_STYLE_NORMAL is 0: the file already has the whole
    // style.
    int synthetic;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StyleCase. A failing case then shows its name instead of raw bytes.
void PrintTo(const StyleCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only GetParam, not a second ::testing::Test base, so it can be joined to
// an existing fixture.
class FontStyleTest : public TextTest::TextFixture,
                      public ::testing::WithParamInterface<StyleCase> {};

TEST_P(FontStyleTest, StylesUseTheFamilysFilesOrAreSynthesised) {
    const StyleCase& c = GetParam();
    TestSupport::TempDir dir;
    std::string name;
    if (c.familyFile) {
        name = "";  // DejaVu Sans, installed with its bold and oblique files
    } else {
        // The copy is alone in its directory, with no bold or oblique file beside it, so the style
        // has to be synthesised.
        const fs::path alone = dir.Path() / "Alone.ttf";
        fs::copy_file(DefaultFile(), alone);
        name = alone.string();
    }
    const Fonts::Face* face = Fonts::Resolve(name, c.bold, c.italic);
    ASSERT_NE(face, nullptr);
    if (c.familyFile) {
        EXPECT_EQ(face->file.filename(), c.expectedFile);
    }
    if (!c.familyFile) {
        EXPECT_EQ(face->file.filename(), "Alone.ttf");
    }
    // For "both_made" this is bold and italic together, 1 | 2 = 3, while the file remains the
    // regular one.
    EXPECT_EQ(face->syntheticStyle, c.synthetic);
    TTF_Font* font = Fonts::Get(name, 20, c.bold, c.italic);
    ASSERT_NE(font, nullptr);
    // SDL_ttf adds the face's own style to what was set: the synthetic bits at least.
    EXPECT_EQ(TTF_GetFontStyle(font) & c.synthetic, c.synthetic);
}

// Designated initialisers must follow the order in which StyleCase declares its fields. Rows with
// familyFile false leave expectedFile empty, as the test compares with Alone.ttf instead.
INSTANTIATE_TEST_SUITE_P(Styles, FontStyleTest,
                         ::testing::Values(StyleCase{.name = "regular",
                                                     .bold = false,
                                                     .italic = false,
                                                     .familyFile = true,
                                                     .expectedFile = "DejaVuSans.ttf",
                                                     .synthetic = TTF_STYLE_NORMAL},
                                           StyleCase{.name = "bold_file",
                                                     .bold = true,
                                                     .italic = false,
                                                     .familyFile = true,
                                                     .expectedFile = "DejaVuSans-Bold.ttf",
                                                     .synthetic = TTF_STYLE_NORMAL},
                                           StyleCase{.name = "oblique_file",
                                                     .bold = false,
                                                     .italic = true,
                                                     .familyFile = true,
                                                     .expectedFile = "DejaVuSans-Oblique.ttf",
                                                     .synthetic = TTF_STYLE_NORMAL},
                                           StyleCase{.name = "bold_oblique_file",
                                                     .bold = true,
                                                     .italic = true,
                                                     .familyFile = true,
                                                     .expectedFile = "DejaVuSans-BoldOblique.ttf",
                                                     .synthetic = TTF_STYLE_NORMAL},
                                           StyleCase{.name = "bold_made",
                                                     .bold = true,
                                                     .italic = false,
                                                     .familyFile = false,
                                                     .expectedFile = "",
                                                     .synthetic = TTF_STYLE_BOLD},
                                           StyleCase{.name = "italic_made",
                                                     .bold = false,
                                                     .italic = true,
                                                     .familyFile = false,
                                                     .expectedFile = "",
                                                     .synthetic = TTF_STYLE_ITALIC},
                                           StyleCase{
                                               .name = "both_made",
                                               .bold = true,
                                               .italic = true,
                                               .familyFile = false,
                                               .expectedFile = "",
                                               .synthetic = TTF_STYLE_BOLD | TTF_STYLE_ITALIC}));

TEST_F(FontsTest, PackagedFontsAreFoundWithoutTheirExtension) {
    TestSupport::TempDir dir;
    fs::create_directories(dir.Path() / "Fonts");
    fs::copy_file(DefaultFile(), dir.Path() / "Fonts" / "Title.ttf");
    // The root must be set before the lookup, because "Fonts/Title" is relative to it.
    Platform::Resources::SetRoot(dir.Path());
    const Fonts::Face* face = Fonts::Resolve("Fonts/Title");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->file.filename(), "Title.ttf");
    EXPECT_NE(Fonts::Get("Fonts/Title", 16), nullptr);
}

// A missing font and a damaged one: one log line each, however often they
// are asked for, and no crash.
TEST_F(FontsTest, MissingAndDamagedFontsAreLoggedOnceAndDrawNothing) {
    TestSupport::TempDir dir;
    const fs::path damaged = dir.Path() / "Damaged.ttf";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the first Get.
    std::ofstream(damaged) << "not a font at all";
    Platform::LogCapture log;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Fonts::Get("Fonts/NotThere", 12), nullptr);
        // The size changes on each pass, 12 to 16, so the single log line must hold per file and
        // not just per size.
        EXPECT_EQ(Fonts::Get(damaged.string(), 12 + i), nullptr);
    }
    int missing = 0, unreadable = 0;
    for (const auto& line : log.Lines()) {
        if (line.message.find("NotThere") != std::string::npos) ++missing;
        if (line.message.find("Damaged") != std::string::npos) ++unreadable;
    }
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(unreadable, 1);
}

TEST_F(FontsTest, AnotherDefaultFontIsLookedUpAfresh) {
    TestSupport::TempDir dir;
    const fs::path other = dir.Path() / "Other.ttf";
    fs::copy_file(DefaultFile(), other);
    // Looked up once beforehand, so an answer for this name is already held when the default
    // changes; the next lookup must give the new file, not that one.
    ASSERT_NE(Fonts::Resolve(""), nullptr);
    Fonts::SetDefaultFont(other);
    const Fonts::Face* face = Fonts::Resolve("");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->file, other);
    Fonts::SetDefaultFont(dir.Path() / "Missing.ttf");
    // A default that doesn't exist gives null: neither the previous default nor another font takes
    // its place.
    EXPECT_EQ(Fonts::Resolve(""), nullptr);
}

}  // namespace
