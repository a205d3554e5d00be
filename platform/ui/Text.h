#pragma once

#include "platform/engine/Color.h"
#include "platform/text/RichText.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextTextures.h"
#include "platform/ui/Graphic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine::UI {

using Engine::ParseRichText;
using Engine::TextRun;

// Where text (or a layout group's children) sits in its rectangle.
enum class TextAnchor : int {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
};

// The look of a label's whole text; markup can add to it, never take from it.
enum class FontStyle : int { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// A label in its rectangle, in a font and size. With rich text on, its
// markup (ParseRichText) sets the look of its runs, each run's size limited
// to MaxRunSize; off, or for a text given to SetPlainText (words from
// outside: player names, catalogue titles, promotions), the text is shown
// as it is written. With best fit on, the size shrinks (not below the
// minimum, not above the maximum) until the text fits its rectangle.
//
// The label keeps its layout (the text layer's LayoutText) and lays out
// again only when something the layout depends on changes: the text, font,
// runs, sizes, best fit, alignment, line spacing, the box or the scale. Its
// pieces are drawn from TextTextures, rasterised at the drawing's target
// pixels per unit, as one textured quad each; Shadow and Outline on its
// object draw their copies first.
class Text : public Graphic {
public:
    static void RegisterType();

    const std::string& text() const { return m_text; }
    // Rich text as supportRichText says.
    void SetText(std::string text) {
        m_text = std::move(text);
        m_plain = false;
    }
    // Shown as written, tags and all, until the next SetText.
    void SetPlainText(std::string text) {
        m_text = std::move(text);
        m_plain = true;
    }
    // The markup is read: rich text is on and the text was not given as plain.
    bool readsMarkup() const { return m_supportRichText && !m_plain; }
    // What the reader sees: the text without the markup it reads.
    std::string plainText() const;
    std::vector<TextRun> runs() const;

    const std::string& font() const { return m_font; }
    void SetFont(std::string font) { m_font = std::move(font); }
    int fontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }
    FontStyle fontStyle() const { return m_fontStyle; }
    void SetFontStyle(FontStyle style) { m_fontStyle = style; }
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor a) { m_alignment = a; }
    bool supportRichText() const { return m_supportRichText; }
    void SetSupportRichText(bool on) { m_supportRichText = on; }
    bool resizeTextForBestFit() const { return m_resizeTextForBestFit; }
    void SetResizeTextForBestFit(bool on) { m_resizeTextForBestFit = on; }
    int resizeTextMinSize() const { return m_resizeTextMinSize; }
    int resizeTextMaxSize() const { return m_resizeTextMaxSize; }
    void SetResizeTextSizes(int min, int max) {
        m_resizeTextMinSize = min;
        m_resizeTextMaxSize = max;
    }
    float lineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing) { m_lineSpacing = spacing; }

    // What its layout is made from now.
    TextLayoutSettings layoutSettings() const;

    // The layout in a box of boxWidth x boxHeight target pixels at
    // pixelsPerUnit target pixels per unit: the kept one while nothing it
    // depends on changed. Valid until the next call.
    const TextLayoutResult& Layout(float boxWidth, float boxHeight, float pixelsPerUnit) const;
    // Moves on each time the layout is made again.
    std::uint64_t layoutVersion() const { return m_drawn.version; }

    // The size in units best fit chose (the font size without best fit),
    // in the box and scale it was last laid out in (before any: its rect
    // transform's as last laid out).
    int bestFitSize() const;
    // Its natural size in canvas units at its font size: no wrapping, every
    // line kept (what a layout element asks of it).
    float preferredWidth() const;
    float preferredHeight() const;
    bool NaturalSize(int axis, float& size) const override {
        size = axis == 0 ? preferredWidth() : preferredHeight();
        return true;
    }

    void PopulateDrawList(DrawList& list, const DrawContext& context) const override;

private:
    // What a kept layout was made from.
    struct LayoutKey {
        std::string text;
        bool markup = true;
        std::string font;
        int fontSize = 0;
        bool bestFit = false;
        int minSize = 0;
        int maxSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        float lineSpacing = 0.0f;
        float boxWidth = 0.0f;
        float boxHeight = 0.0f;
        float pixelsPerUnit = 0.0f;
    };
    struct Cached {
        bool valid = false;
        LayoutKey key;
        TextLayoutResult result;
        std::uint64_t version = 0;
    };

    bool Matches(const LayoutKey& key, float boxWidth, float boxHeight, float pixelsPerUnit) const;
    void Remember(LayoutKey& key, float boxWidth, float boxHeight, float pixelsPerUnit) const;
    const TextLayoutResult& LayoutInto(Cached& cache, float boxWidth, float boxHeight,
                                       float pixelsPerUnit, bool natural) const;
    const TextLayoutResult& NaturalLayout() const;

    std::string m_text;
    std::string m_font;  // a packaged font ("Fonts/DejaVuSans"); "" for the default one
    int m_fontSize = 14;
    FontStyle m_fontStyle = FontStyle::Normal;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_supportRichText = true;
    bool m_plain = false;  // SetPlainText: this text's tags are not read
    bool m_resizeTextForBestFit = false;
    int m_resizeTextMinSize = 10;
    int m_resizeTextMaxSize = 40;
    float m_lineSpacing = 1.0f;

    mutable Cached m_drawn;    // in the box it is drawn in
    mutable Cached m_natural;  // unwrapped, at its font size, one pixel a unit
    // What a frame draws of each piece of the drawn layout (version m_piecesFor).
    struct DrawnPiece {
        TextTextures::Held held;
        const TexturePtr* texture = nullptr;  // this draw's
        float x = 0.0f, y = 0.0f;             // target pixels from the box's upper-left corner
        float width = 0.0f, height = 0.0f;    // the texture's
        std::optional<Color> color;
    };
    mutable std::vector<DrawnPiece> m_pieces;
    mutable std::uint64_t m_piecesFor = 0;
};

}  // namespace Engine::UI
