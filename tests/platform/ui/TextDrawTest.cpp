/*
 * Checks how a label becomes textured quads: when its layout is redone, which textures it makes,
 * and where and in what colour its pieces and their effect copies are drawn. Most tests go through
 * Frame, which steps the host so the UI lays out, builds a draw context from that layout and has
 * the label fill an empty list. Counters carry much of the proof: the label's layoutVersion shows
 * a new layout, and the texture store's madeCount shows new textures. That store is shared by the
 * labels, so tests compare against a count read beforehand rather than a fixed number.
 */
#include "UITestSupport.h"

#include "platform/engine/Templates.h"
#include "platform/text/TextTextures.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using Engine::Color;
using Engine::Rect;
using Engine::TextTextures;
using Engine::Vector2;
using Engine::UI::DrawContext;
using Engine::UI::DrawList;
using Engine::UI::Text;
using Engine::UI::TextAnchor;

namespace {

class TextDrawTest : public UITest::UIFixture {
protected:
    void SetUp() override {
        // This override replaces the fixture's own SetUp, so that one is called by hand, before
        // the canvas is made.
        UITest::UIFixture::SetUp();
        m_canvas = UITest::MakeCanvas("Canvas");
    }

    // The default box spans (100, 200) to (500, 280). Tests that call Layout(400, 80, 1.0f) repeat
    // its size, and the quad positions checked further down start from its top at 280.
    Text* MakeText(const std::string& s, const Rect& r = Rect(100, 200, 400, 80), int size = 24) {
        auto* t = UITest::MakeRect("Label", m_canvas, r)->AddComponent<Text>();
        t->SetText(s);
        t->SetFontSize(size);
        return t;
    }
    // Where the UI system's last layout put it, drawn at that output scale.
    static DrawContext ContextOf(const Text& t, float outputScale = 1.0f, float alpha = 1.0f) {
        // Reads the rectangle and scale stored by the last layout, so a box changed since then
        // shows its old values until the host steps again.
        DrawContext c;
        c.rect = t.rectTransform()->layoutRect();
        c.unitScale = t.rectTransform()->layoutScale().y;
        c.outputScale = outputScale;
        c.alpha = alpha;
        return c;
    }
    // One frame: the UI lays out, then the label fills a fresh list.
    DrawList Frame(const Text& t, const std::function<void(DrawContext&)>& adjust = {}) {
        // The step comes first so that the context sees the current box. The adjustment comes
        // after the context is filled, so a test can override a value such as alpha or outputScale
        // without it being overwritten.
        host.Step();
        DrawContext c = ContextOf(t);
        if (adjust) adjust(c);
        DrawList list;
        t.PopulateDrawList(list, c);
        return list;
    }

    Engine::GameObject* m_canvas = nullptr;
};

// The corners of quad `i` (lower-left, lower-right, upper-right, upper-left).
std::vector<Vector2> Quad(const DrawList& list, std::size_t i) {
    // Relies on four vertices per quad, stored one quad after another; `i` must be below
    // Quads(list), as nothing here checks it.
    std::vector<Vector2> out;
    for (std::size_t k = 0; k < 4; ++k)
        out.push_back(list.vertices()[i * 4 + k].position);
    return out;
}

std::size_t Quads(const DrawList& list) {
    return list.vertices().size() / 4;
}

struct ChangeCase {
    const char* name;
    // An empty function means no change. The test looks before calling, since calling an empty
    // std::function throws.
    std::function<void(Text&)> change;
    std::function<void(DrawContext&)> context;  // how the frames after it are drawn
    // True when the next frame must raise layoutVersion by exactly one, false when the kept layout
    // must serve.
    bool laysOutAgain;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class TextLayoutCacheTest : public TextDrawTest,
                            public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(TextLayoutCacheTest, AnUnchangedLabelIsLaidOutOnceOverManyFrames) {
    const ChangeCase& c = GetParam();
    Text* t = MakeText("<b>Level</b> <i>3</i> of 40");
    t->SetColor({1, 1, 0, 1});
    // The first frame makes the layout and the textures. The counters are read after it, so the 30
    // frames that follow must leave both where they are.
    Frame(*t);
    const std::uint64_t version = t->layoutVersion();
    const std::uint64_t made = TextTextures::madeCount();
    for (int i = 0; i < 30; ++i)
        Frame(*t);
    EXPECT_EQ(t->layoutVersion(), version);
    EXPECT_EQ(TextTextures::madeCount(), made) << "a frame of the same labels made textures";

    if (c.change) c.change(*t);
    Frame(*t, c.context);
    // One step and not two: a change must not cost a second layout in the same frame, and the five
    // frames after it must add nothing.
    EXPECT_EQ(t->layoutVersion(), version + (c.laysOutAgain ? 1 : 0));
    // Then it is kept again.
    for (int i = 0; i < 5; ++i)
        Frame(*t, c.context);
    EXPECT_EQ(t->layoutVersion(), version + (c.laysOutAgain ? 1 : 0));
}

// Colour, alpha and position act on finished quads, so they keep the layout. What can alter the
// glyphs or their places makes a new one: "plain_text" passes the same string, yet its tags now
// show as characters, and "output_scale" asks for another pixel size. Setting an equal text counts
// as no change, while new best fit sizes count even with best fit off.
INSTANTIATE_TEST_SUITE_P(
    Changes, TextLayoutCacheTest,
    ::testing::Values(
        ChangeCase{"nothing", {}, {}, false},
        ChangeCase{"colour",
                   [](Text& t) {
                       t.SetColor({0, 1, 0, 0.5f});
                   },
                   {},
                   false},
        ChangeCase{"the_groups_alpha", {}, [](DrawContext& c) { c.alpha = 0.3f; }, false},
        ChangeCase{"the_same_text_again",
                   [](Text& t) { t.SetText("<b>Level</b> <i>3</i> of 40"); },
                   {},
                   false},
        ChangeCase{"text", [](Text& t) { t.SetText("<b>Level</b> <i>4</i> of 40"); }, {}, true},
        ChangeCase{"plain_text", [](Text& t) { t.SetPlainText(t.text()); }, {}, true},
        ChangeCase{"rich_text_off", [](Text& t) { t.SetSupportRichText(false); }, {}, true},
        ChangeCase{"font_size", [](Text& t) { t.SetFontSize(30); }, {}, true},
        ChangeCase{"font", [](Text& t) { t.SetFont("Fonts/Other"); }, {}, true},
        ChangeCase{
            "alignment", [](Text& t) { t.SetAlignment(TextAnchor::MiddleCenter); }, {}, true},
        ChangeCase{"line_spacing", [](Text& t) { t.SetLineSpacing(1.5f); }, {}, true},
        ChangeCase{"best_fit", [](Text& t) { t.SetResizeTextForBestFit(true); }, {}, true},
        ChangeCase{"best_fit_sizes", [](Text& t) { t.SetResizeTextSizes(5, 20); }, {}, true},
        ChangeCase{"box_size",
                   [](Text& t) {
                       t.rectTransform()->SetSizeDelta({200, 80});
                   },
                   {},
                   true},
        ChangeCase{"moved_only",
                   [](Text& t) {
                       // The size stays 400 x 80; a new position alone must not count as a change
                       // of the box.
                       t.rectTransform()->SetAnchoredPosition({150, 260});
                   },
                   {},
                   false},
        ChangeCase{"output_scale", {}, [](DrawContext& c) { c.outputScale = 0.5f; }, true}));

// A <size=20000> tag from outside must not rasterise a giant glyph.
TEST_F(TextDrawTest, AHugeSizeTagIsDrawnAtTheLimit) {
    Text* t = MakeText("<size=20000>W</size> wanted", Rect(0, 0, 1000, 400), 14);
    const std::uint64_t made = TextTextures::madeCount();
    const std::size_t bytes = TextTextures::bytes();
    constexpr float scale = 2.0f;
    const DrawList list = Frame(*t, [](DrawContext& c) { c.outputScale = scale; });
    // The limit is in units and comes to 56 for this label of size 14. At output scale 2 the first
    // piece, the "W", must therefore be 112 pixels in size, not 40000.
    const int limit = Engine::MaxRunSize(t->layoutSettings());
    ASSERT_EQ(limit, 56);
    // Layout takes the box in output pixels, so the 1000 x 400 box is passed as 2000 x 800 at
    // scale 2.
    const auto& pieces = t->Layout(1000 * scale, 400 * scale, scale).pieces;
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.front().look.pixelSize, std::lround(limit * scale));
    // One new texture per piece. The height bound below then works out at 56 * 2 * 1.5 = 168
    // pixels.
    ASSERT_EQ(TextTextures::madeCount(), made + pieces.size());
    for (const auto& command : list.commands()) {
        ASSERT_TRUE(command.texture);
        // A font's line is well within one and a half times its size.
        EXPECT_LE(command.texture->height(), limit * scale * 1.5f);
    }
    // Growth since the start of the test, held under 1 << 20 bytes, one mebibyte, for the whole
    // label.
    EXPECT_LT(TextTextures::bytes() - bytes, 1u << 20);
}

// A label keeps its pieces' textures between frames; once they went (not drawn
// for a while, or all dropped) it makes them again rather than drawing nothing.
TEST_F(TextDrawTest, ALabelWhoseTexturesWentMakesThemAgain) {
    Text* shown = MakeText("<b>always</b> shown", Rect(0, 0, 400, 80));
    Text* hidden = MakeText("<i>now</i> and then", Rect(0, 100, 400, 80));
    ASSERT_EQ(Quads(Frame(*hidden)), 2u);
    // Runs KEEP_FRAMES + 1 times with the other label drawn alone, one frame more than an undrawn
    // texture is kept.
    for (std::uint64_t i = 0; i <= TextTextures::KEEP_FRAMES; ++i)
        Frame(*shown);
    const std::uint64_t made = TextTextures::madeCount();
    EXPECT_EQ(Quads(Frame(*hidden)), 2u);
    // Two pieces, italic and plain, so two textures. The label drawn all along adds none, as its
    // own were still in use.
    EXPECT_EQ(TextTextures::madeCount(), made + 2);

    TextTextures::Clear();
    const DrawList list = Frame(*shown);
    ASSERT_EQ(Quads(list), 2u);
    for (const auto& command : list.commands())
        EXPECT_TRUE(command.texture);
    // Two textures remade for `hidden` and, after Clear, two for `shown`, which is the one label
    // drawn since.
    EXPECT_EQ(TextTextures::madeCount(), made + 4);
}

TEST_F(TextDrawTest, PlainTextShowsItsTagsAsWritten) {
    Text* t = MakeText("");
    t->SetPlainText("<b>Rob</b> <size=900>x</size>");
    EXPECT_FALSE(t->readsMarkup());
    EXPECT_EQ(t->plainText(), "<b>Rob</b> <size=900>x</size>");
    Frame(*t);
    std::string shown;
    // The string may be laid out in several pieces, so their texts are joined before the search. A
    // size of 24 shows that the <size=900> tag had no effect.
    for (const auto& piece : t->Layout(400, 80, 1.0f).pieces) {
        EXPECT_FALSE(piece.look.bold);
        EXPECT_EQ(piece.look.pixelSize, 24);
        shown += piece.text;
    }
    EXPECT_NE(shown.find("<b>Rob</b>"), std::string::npos);

    // The next rich text reads its tags again.
    t->SetText("<b>Rob</b>");
    // SetText turns markup back on by itself, after which the tag is gone from the piece and shows
    // as bold instead.
    EXPECT_TRUE(t->readsMarkup());
    Frame(*t);
    const auto& pieces = t->Layout(400, 80, 1.0f).pieces;
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].text, "Rob");
    EXPECT_TRUE(pieces[0].look.bold);
}

TEST_F(TextDrawTest, PreferredSizesGrowWithTheText) {
    const char* texts[] = {"a", "ab", "abc def", "abc def ghi", "abc def ghi jkl mno"};
    // Zero until the first text is measured, so the height comparison starts with the second.
    // After the loop they hold the width of the longest text and the height of a single line.
    float lastWidth = 0.0f, height = 0.0f;
    for (const char* s : texts) {
        Text* t = MakeText(s, Rect(0, 0, 20, 20));  // a box far too small: no wrapping
        EXPECT_GT(t->preferredWidth(), lastWidth) << s;
        if (height > 0.0f) {
            EXPECT_FLOAT_EQ(t->preferredHeight(), height) << s;
        }
        lastWidth = t->preferredWidth();
        height = t->preferredHeight();
    }
    Text* two = MakeText("abc\ndef");
    // Two lines must be clearly taller than one, while the width follows the longest line, "abc"
    // or "def", and stays below that of the five-word text.
    EXPECT_GT(two->preferredHeight(), height * 1.5f);
    EXPECT_LT(two->preferredWidth(), lastWidth);

    // At its font size, whatever best fit would choose in its box.
    Text* t = MakeText("abc def", Rect(0, 0, 20, 20), 24);
    const float w = t->preferredWidth(), h = t->preferredHeight();
    t->SetResizeTextForBestFit(true);
    EXPECT_FLOAT_EQ(t->preferredWidth(), w);
    t->SetFontSize(48);
    // The font size doubles from 24 to 48; 1.8 rather than 2 leaves room for rounding in the glyph
    // sizes.
    EXPECT_GT(t->preferredWidth(), w * 1.8f);
    EXPECT_GT(t->preferredHeight(), h * 1.8f);
}

TEST_F(TextDrawTest, BestFitSizeComesFromTheKeptLayout) {
    Text* t = MakeText("Enormous", Rect(0, 0, 200, 60), 20);
    t->SetResizeTextForBestFit(true);
    t->SetResizeTextSizes(6, 120);
    host.Step();  // laid out, never drawn
    const int fitted = t->bestFitSize();
    // Above the font size of 20 and below the upper bound of 120, so the value was fitted to the
    // box and is neither the plain size nor a bound.
    EXPECT_GT(fitted, 20);
    EXPECT_LT(fitted, 120);
    Frame(*t);
    EXPECT_EQ(t->bestFitSize(), fitted);
    const std::uint64_t version = t->layoutVersion();
    EXPECT_EQ(t->bestFitSize(), fitted);
    // Reading the fitted size must not cause a layout of its own.
    EXPECT_EQ(t->layoutVersion(), version);
    t->rectTransform()->SetSizeDelta({400, 120});
    Frame(*t);
    EXPECT_GT(t->bestFitSize(), fitted);
    t->SetResizeTextForBestFit(false);
    // With best fit off the answer is the font size again, with no frame needed in between.
    EXPECT_EQ(t->bestFitSize(), 20);
}

TEST_F(TextDrawTest, PiecesAreTintedQuadsInTheBoxAtTheTargetsResolution) {
    Text* t = MakeText("Hello <color=#FF000080>red</color>");
    t->SetColor({0, 1, 1, 0.5f});
    const DrawList list = Frame(*t, [](DrawContext& c) { c.alpha = 0.5f; });
    const auto& pieces = t->Layout(400, 80, 1.0f).pieces;
    ASSERT_EQ(pieces.size(), 2u);
    ASSERT_EQ(Quads(list), 2u);
    ASSERT_EQ(list.commands().size(), 2u);
    // Upper-left origin of the box at (100, 280); y down in the layout, up on screen.
    for (std::size_t i = 0; i < 2; ++i) {
        const auto q = Quad(list, i);
        const auto& texture = list.commands()[i].texture;
        EXPECT_NEAR(q[3].x, 100.0f + pieces[i].x, 0.5f);
        EXPECT_NEAR(q[3].y, 280.0f - pieces[i].y, 0.5f);
        // At output scale 1 a texel covers one unit, so the quad is exactly as large as its
        // texture.
        EXPECT_FLOAT_EQ(q[1].x - q[0].x, static_cast<float>(texture->width()));
        EXPECT_FLOAT_EQ(q[3].y - q[0].y, static_cast<float>(texture->height()));
        // Texture rows run downwards while screen y runs up, so the lower-left vertex takes v = 1
        // and the upper-right takes v = 0.
        EXPECT_EQ(list.vertices()[i * 4].uv, Vector2(0, 1));
        EXPECT_EQ(list.vertices()[i * 4 + 2].uv, Vector2(1, 0));
    }
    // The label's alpha times the context's: 0.5 * 0.5 = 0.25.
    EXPECT_EQ(list.vertices()[0].color, Color(0, 1, 1, 0.25f));
    // The tag's red replaces the label's colour; multiplying it by (0, 1, 1) would give black. Its
    // alpha is multiplied in: 0x80 is 128, and 128/255 * 0.25 is about 0.125.
    EXPECT_EQ(list.vertices()[4].color, Color(1, 0, 0, (128.0f / 255.0f) * 0.25f));

    // A window scaled down draws fewer texels in the same screen space.
    const DrawList half = Frame(*t, [](DrawContext& c) { c.outputScale = 0.5f; });
    ASSERT_EQ(Quads(half), 2u);
    EXPECT_LT(half.commands()[0].texture->height(), list.commands()[0].texture->height() * 0.7f);
    const auto q = Quad(half, 0);
    EXPECT_NEAR(q[1].x - q[0].x, Quad(list, 0)[1].x - Quad(list, 0)[0].x, 4.0f);
}

TEST_F(TextDrawTest, TurnedTextTurnsWithItsRectangle) {
    Text* t = MakeText("Turn");
    const DrawList straight = Frame(*t);
    // A quarter turn about the box's lower-left corner (100, 200).
    auto turn = [](DrawContext& c) {
        // Two rows of three, x' = 300 - y and y' = x + 100. The corner (100, 200) stays where it
        // is, and the lower-right corner (500, 200) goes to (100, 600), a counter-clockwise turn.
        const float m[6] = {0, -1, 100 + 200, 1, 0, 200 - 100};
        std::copy(std::begin(m), std::end(m), c.m);
    };
    const DrawList turned = Frame(*t, turn);
    ASSERT_EQ(Quads(turned), Quads(straight));
    DrawContext c;
    turn(c);
    for (std::size_t i = 0; i < straight.vertices().size(); ++i) {
        const Vector2 expected = c.Map(straight.vertices()[i].position);
        // Half a pixel of leeway, since a vertex may be rounded differently once turned.
        EXPECT_NEAR(turned.vertices()[i].position.x, expected.x, 0.51f) << i;
        EXPECT_NEAR(turned.vertices()[i].position.y, expected.y, 0.51f) << i;
    }
}

struct EffectCase {
    const char* name;
    std::vector<const char*> effects;  // "shadow", "outline", "disabled shadow", in order added
    std::vector<Vector2> offsets;      // of the copies, in order, screen pixels (2 per unit)
};

void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << c.name;
}

class TextEffectTest : public TextDrawTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(TextEffectTest, CopiesComeFirstInTheEffectColourThenTheText) {
    const EffectCase& c = GetParam();
    // With a scale factor of 2 the effect distance (1.5, -2) in units becomes (3, -4) in pixels,
    // the offset the cases list.
    auto* scaler = m_canvas->AddComponent<Engine::UI::CanvasScaler>();
    scaler->SetUIScaleMode(Engine::UI::CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->SetScaleFactor(2.0f);
    Text* t = MakeText("Hi", Rect(10, 10, 200, 40));
    t->SetColor({1, 1, 1, 0.5f});
    const Color effectColor(0, 0, 0, 0.8f);
    // Outline is used through a Shadow pointer, so both take their colour and distance the same
    // way. "disabled shadow" adds a real component and then switches it off.
    for (const std::string effect : c.effects) {
        Engine::UI::Shadow* e = effect.ends_with("outline")
                                    ? t->gameObject().AddComponent<Engine::UI::Outline>()
                                    : t->gameObject().AddComponent<Engine::UI::Shadow>();
        e->SetEffectColor(effectColor);
        e->SetEffectDistance({1.5f, -2.0f});
        if (effect.starts_with("disabled")) e->SetEnabled(false);
    }
    const DrawList list = Frame(*t);
    // "Hi" is one piece and so one quad, which comes after its copies; its index therefore equals
    // the number of copies.
    ASSERT_EQ(Quads(list), c.offsets.size() + 1);
    const auto text = Quad(list, c.offsets.size());
    EXPECT_EQ(list.vertices()[c.offsets.size() * 4].color, Color(1, 1, 1, 0.5f));
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
        SCOPED_TRACE(i);
        // The copy fades with the text: effect alpha 0.8 times text alpha 0.5 is 0.4.
        EXPECT_EQ(list.vertices()[i * 4].color, Color(0, 0, 0, 0.4f));
        const auto copy = Quad(list, i);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(copy[k].x - text[k].x, c.offsets[i].x, 1.01f);
            EXPECT_NEAR(copy[k].y - text[k].y, c.offsets[i].y, 1.01f);
        }
    }
}

// An outline makes four copies, one per diagonal. After a shadow the total is 1 + 4 and not 2 * 4,
// because the outline copies the text and leaves the shadow's copy alone.
INSTANTIATE_TEST_SUITE_P(
    Effects, TextEffectTest,
    ::testing::Values(
        EffectCase{"none", {}, {}}, EffectCase{"shadow", {"shadow"}, {{3, -4}}},
        EffectCase{"outline", {"outline"}, {{3, -4}, {3, 4}, {-3, -4}, {-3, 4}}},
        EffectCase{"shadow_then_outline",
                   {"shadow", "outline"},
                   {{3, -4}, {3, -4}, {3, 4}, {-3, -4}, {-3, 4}}},
        EffectCase{"a_disabled_effect_adds_nothing", {"disabled shadow", "shadow"}, {{3, -4}}}));

TEST_F(TextDrawTest, EffectsAreReadFromFiles) {
    Engine::GameObject* label = Engine::Templates::Instantiate("Prefabs/Label");
    ASSERT_NE(label, nullptr);
    auto* outline = label->GetComponent<Engine::UI::Outline>();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->effectColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(outline->effectDistance(), Vector2(3, 2));
    const DrawList list = Frame(*label->GetComponent<Text>());
    // Four outline copies and the text. Vertex 16 = 4 * 4 is therefore the first one of the text
    // and has the label's own colour.
    EXPECT_EQ(Quads(list), 5u);
    EXPECT_EQ(list.vertices()[0].color, Color(0, 0, 1, 1));
    EXPECT_EQ(list.vertices()[16].color, Color(1, 1, 1, 1));
}

}  // namespace
