#pragma once

#include "platform/engine/Color.h"
#include "platform/ui/Graphic.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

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

// A stretch of text with one look, from rich-text markup.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<Color> color;
    std::optional<int> size;
};

// Splits rich text into runs: <b>, <i>, <color=#RRGGBB[AA]> or
// <color=name>, <size=N> and their closing tags, nested. Anything else,
// including a tag that does not match its opening one, is text.
std::vector<TextRun> ParseRichText(std::string_view text);

// A label in its rectangle, in a font and size. With rich text on, its
// markup (ParseRichText) sets the look of its runs; off, the text is shown
// as it is written. With best fit on, the size shrinks (not below the
// minimum, not above the maximum) until the text fits: the renderer decides.
class Text : public Graphic {
public:
    static void RegisterType();

    const std::string& text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    // What the reader sees: the text without its markup when rich text is on.
    std::string plainText() const;
    std::vector<TextRun> runs() const;

    const std::string& font() const { return m_font; }
    void SetFont(std::string font) { m_font = std::move(font); }
    int fontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }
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

private:
    std::string m_text;
    std::string m_font;  // a packaged font ("Fonts/DejaVuSans"); "" for the default one
    int m_fontSize = 14;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_supportRichText = true;
    bool m_resizeTextForBestFit = false;
    int m_resizeTextMinSize = 10;
    int m_resizeTextMaxSize = 40;
    float m_lineSpacing = 1.0f;
};

}  // namespace Engine::UI
