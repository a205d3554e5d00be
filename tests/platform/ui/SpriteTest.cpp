/*
 * Checks how a sprite gets its rectangle, texture coordinates and texture, whether it is cut from
 * a sheet, made from pixels, named by a path or set by a prefab. Sheet references run through one
 * parameterised test, whose cases give the wanted piece, the log line that explains a problem, or
 * both. Lookups are repeated under a log capture, so that a result has to be kept and a complaint
 * must not be said again. The capture therefore has to exist before the first lookup.
 */
#include "UITestSupport.h"

#include "platform/engine/Templates.h"
#include "platform/engine/Texture.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteSheet.h"

#include <optional>
#include <ostream>
#include <string>

using Engine::Rect;
using Engine::Vector2;
using Engine::UI::Sprite;
using Engine::UI::SpriteSheet;

namespace {

class SpriteTest : public UITest::UIFixture {
protected:
    // Log lines whose message holds `text`.
    static int LinesWith(const Platform::LogCapture& log, const std::string& text) {
        // Counts lines, not occurrences: a message that holds the text twice still adds one.
        int n = 0;
        for (const auto& line : log.Lines())
            n += line.message.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};

// The fixture sheet Sprites/ui.json cuts Sprites/ui.png (64 x 32).
struct SheetCase {
    const char* reference;
    struct Want {
        Rect rect;  // as shown, cut to the picture
        Rect uv;
        Sprite::Border border;
        Vector2 pivot;
    };
    // Empty when Find must return null. A case may have both a sprite and a logged line:
    // "bad_border" loses its border but keeps its piece.
    std::optional<Want> sprite;
    const char* logged;  // said once; null: nothing about this sprite
};

// googletest finds this by argument-dependent lookup and prints the reference when a case fails,
// instead of the bytes of the struct.
void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << c.reference;
}

class SpriteSheetTest : public SpriteTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(SpriteSheetTest, AReferenceFindsItsPieceOfTheSheetOrSaysWhyNotOnce) {
    const SheetCase& c = GetParam();
    Platform::LogCapture log;
    const Engine::UI::SpritePtr first = SpriteSheet::Find(c.reference);
    const Engine::UI::SpritePtr again = SpriteSheet::Find(c.reference);
    // For a missing sprite both results are null and compare equal, so there it is the count of
    // log lines that shows the second lookup staying quiet.
    EXPECT_EQ(first, again) << "read once";
    if (c.logged) {
        EXPECT_EQ(LinesWith(log, c.logged), 1) << c.logged;
    } else {
        // For "Sprites/ui#panel" this is "#panel", searched for as 'panel' with its quotes, so
        // that a longer name containing it does not match.
        const std::string name =
            std::string(c.reference).substr(std::string(c.reference).find('#'));
        EXPECT_EQ(LinesWith(log, "'" + name.substr(1) + "'"), 0);
    }
    if (!c.sprite) {
        EXPECT_EQ(first, nullptr);
        return;
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->texture(), nullptr);
    EXPECT_EQ(first->texture()->width(), 64) << "the picture, not the sheet of the same name";
    EXPECT_EQ(first->pixelRect(), c.sprite->rect);
    EXPECT_EQ(first->uv(), c.sprite->uv);
    EXPECT_EQ(first->border.left, c.sprite->border.left);
    EXPECT_EQ(first->border.bottom, c.sprite->border.bottom);
    EXPECT_EQ(first->border.right, c.sprite->border.right);
    EXPECT_EQ(first->border.top, c.sprite->border.top);
    EXPECT_EQ(first->pivot, c.sprite->pivot);
}

// The wanted uv is the pixel rectangle divided by the 64 x 32 picture. "corner" at (32, 16) sized
// 32 x 16 gives 32/64, 16/32, 32/64 and 16/32, so 0.5 four times; the 4 x 4 piece of "bad_border"
// gives 4/64 = 1/16 by 4/32 = 0.125. "too_far" ends exactly at the picture's edges, 48 + 16 = 64
// and 16 + 16 = 32, because its rectangle is the one left after cutting.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteSheetTest,
    ::testing::Values(
        SheetCase{"Sprites/ui#panel",
                  SheetCase::Want{{0, 0, 32, 32}, {0, 0, 0.5f, 1}, {8, 4, 8, 12}, {0, 1}}, nullptr},
        SheetCase{"Sprites/ui#corner",
                  SheetCase::Want{{32, 16, 32, 16}, {0.5f, 0.5f, 0.5f, 0.5f}, {}, {0.5f, 0.5f}},
                  nullptr},
        SheetCase{"Sprites/ui#too_far",
                  SheetCase::Want{{48, 16, 16, 16}, {0.75f, 0.5f, 0.25f, 0.5f}, {}, {0.5f, 0.5f}},
                  nullptr},
        SheetCase{"Sprites/ui#bad_border",
                  SheetCase::Want{{0, 0, 4, 4}, {0, 0, 1.0f / 16, 0.125f}, {}, {0.5f, 0.5f}},
                  "sprite 'bad_border' has no border"},
        SheetCase{"Sprites/ui#flat", std::nullopt, "'flat' is left out"},
        SheetCase{"Sprites/ui#no_rect", std::nullopt, "'no_rect' is left out"},
        SheetCase{"Sprites/ui#nothing", std::nullopt, "'Sprites/ui' has no sprite 'nothing'"},
        SheetCase{"Sprites/Gone#panel", std::nullopt,
                  "sprite sheet 'Sprites/Gone' is not packaged: no sprite 'panel'"},
        SheetCase{"Sprites/Broken#panel", std::nullopt, "'Sprites/Broken' names no \"texture\""},
        SheetCase{"Sprites/ui#", std::nullopt, "names no sprite of a sheet"}));

TEST_F(SpriteTest, ATextureIsMadeOnceFromWhatTheSpriteHolds) {
    Platform::LogCapture log;
    // Run-time pixels: made into a texture on first use, then kept.
    const auto made = Sprite::FromPixels(2, 1, {0, 255, 0, 255, 255, 255, 255, 128});
    // Two pixels of four bytes each. The second has alpha 128, which is why the texture must not
    // count as opaque below.
    ASSERT_NE(made, nullptr);
    const Engine::TexturePtr t = made->texture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(made->texture(), t);
    EXPECT_EQ(t->pixels(), *made->pixels);
    EXPECT_FALSE(t->opaque());
    EXPECT_EQ(made->size(), Vector2(2, 1));
    EXPECT_EQ(made->uv(), Rect(0, 0, 1, 1));
    // A packaged picture beside a sheet of the same name.
    const auto packaged = Sprite::FromPath("Sprites/ui");
    ASSERT_NE(packaged->texture(), nullptr);
    EXPECT_EQ(packaged->size(), Vector2(64, 32));
    // One that is not there: no texture, said once.
    const auto missing = Sprite::FromPath("Sprites/Gone");
    // Asked for twice, and pixelRect() once more, so that the single log line expected below
    // proves the failure is remembered.
    EXPECT_EQ(missing->texture(), nullptr);
    EXPECT_EQ(missing->texture(), nullptr);
    EXPECT_EQ(missing->pixelRect(), Rect());
    EXPECT_EQ(LinesWith(log, "Sprites/Gone"), 1);
    EXPECT_EQ(Sprite::FromTexture(nullptr), nullptr);
}

TEST_F(SpriteTest, FilesNameSheetSpritesRawImagesAndMasks) {
    Platform::LogCapture log;
    Engine::GameObject* window = Engine::Templates::Instantiate("Prefabs/Window");
    ASSERT_NE(window, nullptr);
    auto& viewport = window->transform().Find("Viewport")->gameObject();
    EXPECT_NE(viewport.GetComponent<Engine::UI::RectMask>(), nullptr);
    auto* image = viewport.GetComponent<Engine::UI::Image>();
    ASSERT_NE(image->sprite(), nullptr);
    // The same top border as "panel" in the cases above, so the sheet's border reached the image
    // through the file.
    EXPECT_EQ(image->sprite()->border.top, 12.0f);
    EXPECT_EQ(image->type(), Engine::UI::Image::Type::Sliced);
    EXPECT_FALSE(image->fillCenter());
    auto* raw =
        window->transform().Find("Photo")->gameObject().GetComponent<Engine::UI::RawImage>();
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(raw->texture(), nullptr);
    EXPECT_EQ(raw->texture()->width(), 64);
    EXPECT_EQ(raw->uvRect(), Rect(0.5f, 0, 0.5f, 1));
    EXPECT_FLOAT_EQ(raw->color().a, 0.5f);
    EXPECT_FALSE(raw->raycastTarget());
    auto* missing =
        window->transform().Find("Missing")->gameObject().GetComponent<Engine::UI::Image>();
    // A reference that finds nothing leaves the Image component in place without a sprite, and the
    // rest of the window is still built.
    EXPECT_EQ(missing->sprite(), nullptr);
    EXPECT_TRUE(log.Contains("'Sprites/ui' has no sprite 'nothing'"));
}

}  // namespace
