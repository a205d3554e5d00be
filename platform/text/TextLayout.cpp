/*
 * Breaks styled runs into lines and places them in a box. The runs are cut into words once; each
 * wrap at a base size then rebuilds the styles, measures the words with their fonts and fills
 * lines with pieces. The layout wraps once at a fixed size, or several times while best fit
 * searches for a size, then drops lines below the box, aligns the rest and sets the pieces on
 * common baselines. Words, pieces and styles are tied together by the index of the run they came
 * from.
 */
#include "platform/text/TextLayout.h"

#include "platform/text/Fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

// A run's look; the font is asked for again whenever Fonts has closed one,
// since a long rich text may use more looks than Fonts keeps open.
struct Style {
    TextLook look;
    std::optional<Color> color;
    TTF_Font* font = nullptr;
    std::uint64_t generation = 0;
    int lineSkip = 0;
    int ascent = 0;
    int height = 0;

    TTF_Font* Font() {
        // A changed count means some font was closed, perhaps this one, so the stored pointer may
        // dangle and must not be used before asking again.
        if (generation != Fonts::generation()) {
            font = Fonts::Get(look.font, look.pixelSize, look.bold, look.italic);
            // Read after Get, which may itself close a font and move the count on; an earlier
            // value would look stale at the next call.
            generation = Fonts::generation();
        }
        return font;
    }
};

// A word (with the spaces after it) or a line break, in one style.
struct Token {
    std::string text;
    int style = 0;
    bool newline = false;
    bool space = false;  // only spaces
};

struct Piece {
    PlacedText placed;
    int style = 0;
    int ascent = 0;
};

struct Line {
    std::vector<Piece> pieces;
    float width = 0.0f;
    int lineSkip = 0;
    int ascent = 0;
};

// Width in pixels; 0 for empty text, a font that is not there or a failed measurement.
int Measure(Style& style, const std::string& s) {
    TTF_Font* font = style.Font();
    if (!font || s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Each word takes the spaces after it along, so "a  b" gives "a  " and "b". Spaces at the start of
// a run or after a newline become a token of their own, marked as space. Both inner loops together
// advance by at least one character, so the outer loop ends.
void Tokenize(const std::string& text, int style, std::vector<Token>& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            out.push_back({"", style, true, false});
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\n')
            ++j;
        while (j < text.size() && text[j] == ' ')
            ++j;
        std::string word = text.substr(i, j - i);
        const bool space = word.find_first_not_of(' ') == std::string::npos;
        out.push_back({std::move(word), style, false, space});
        i = j;
    }
}

void TrimSpaces(std::string& s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
}

// The runs' looks and words at one base size; looks are the same for every
// size best fit tries, only their pixel sizes change.
class Wrapper {
public:
    // Keeps a reference to the settings, which must outlive the wrapper. The words do not depend
    // on the size, so they are cut once here and reused by each Wrap.
    Wrapper(const TextLayoutSettings& settings, float pixelsPerUnit)
        : m_settings(settings), m_pixelsPerUnit(pixelsPerUnit), m_maxRunSize(MaxRunSize(settings)) {
        for (std::size_t i = 0; i < settings.runs.size(); ++i)
            Tokenize(settings.runs[i].text, static_cast<int>(i), m_tokens);
    }

    // Lines at one base size; `fits` tells whether every word fits the width.
    std::vector<Line> Wrap(int baseSize, float boxWidth, bool& fits) {
        m_styles.clear();
        for (const TextRun& run : m_settings.runs) {
            // A run with its own size ignores the base size, so best fit does not shrink it. It is
            // capped instead: at font size 14 a run asking for 100 gets 56.
            const int units = run.size ? std::min(*run.size, m_maxRunSize) : baseSize;
            Style s;
            s.look.font = m_settings.font;
            s.look.pixelSize = std::max(
                1, static_cast<int>(std::lround(static_cast<float>(units) * m_pixelsPerUnit)));
            s.look.bold = run.bold;
            s.look.italic = run.italic;
            s.color = run.color;
            if (TTF_Font* font = s.Font()) {
                s.lineSkip = TTF_FontLineSkip(font);
                s.ascent = TTF_FontAscent(font);
                s.height = TTF_FontHeight(font);
            }
            m_styles.push_back(std::move(s));
        }
        fits = true;
        std::vector<Line> lines(1);
        for (const Token& t : m_tokens) {
            Style& s = m_styles[static_cast<std::size_t>(t.style)];
            if (t.newline) {
                // A line without pieces takes its height from the newline's style, so blank lines
                // keep their room.
                if (lines.back().lineSkip == 0) lines.back().lineSkip = s.lineSkip;
                if (lines.back().ascent == 0) lines.back().ascent = s.ascent;
                lines.emplace_back();
                continue;
            }
            // Words whose font is not there are left out and take no width.
            if (!s.Font()) continue;
            // Trailing spaces never push a word to the next line.
            std::string trimmed = t.text;
            TrimSpaces(trimmed);
            const int wordWidth = Measure(s, trimmed);
            // This reference is into the vector, so it is dead once emplace_back has run; the code
            // below asks for lines.back() again.
            const Line& line = lines.back();
            // Half a pixel of slack absorbs rounding. In a box 100 wide with 70 used, a word of 30
            // stays and one of 31 wraps. An empty line takes its word however wide, or a long word
            // would wrap without end.
            if (!t.space && !line.pieces.empty() && line.width + wordWidth > boxWidth + 0.5f)
                lines.emplace_back();
            // Spaces that would start a later line are dropped; on the first line they stay as an
            // indent.
            if (t.space && lines.back().pieces.empty() && lines.size() > 1) continue;
            if (wordWidth > boxWidth + 0.5f) fits = false;
            Place(lines.back(), t, Measure(s, t.text));
        }
        // Spaces at the end of a line take no room.
        for (Line& line : lines) {
            if (line.pieces.empty()) continue;
            Piece& last = line.pieces.back();
            std::string trimmed = last.placed.text;
            TrimSpaces(trimmed);
            if (trimmed.size() != last.placed.text.size()) {
                last.placed.text = trimmed;
                last.placed.width =
                    Measure(m_styles[static_cast<std::size_t>(last.style)], trimmed);
                line.width = last.placed.x + static_cast<float>(last.placed.width);
            }
        }
        return lines;
    }

private:
    void Place(Line& line, const Token& t, int width) {
        Style& s = m_styles[static_cast<std::size_t>(t.style)];
        // Pieces of one look next to each other become one.
        if (!line.pieces.empty()) {
            Piece& last = line.pieces.back();
            const Style& ls = m_styles[static_cast<std::size_t>(last.style)];
            if (ls.look == s.look && ls.color == s.color) {
                last.placed.text += t.text;
                // The joined text is measured as a whole, because kerning can make it differ from
                // the sum of its parts.
                last.placed.width = Measure(s, last.placed.text);
                line.width = last.placed.x + static_cast<float>(last.placed.width);
                return;
            }
        }
        Piece p;
        p.style = t.style;
        p.ascent = s.ascent;
        p.placed.text = t.text;
        p.placed.look = s.look;
        p.placed.color = s.color;
        p.placed.x = line.width;
        p.placed.width = width;
        p.placed.height = s.height;
        line.pieces.push_back(std::move(p));
        line.width += static_cast<float>(width);
        // The tallest look on the line sets its height and its baseline.
        line.lineSkip = std::max(line.lineSkip, s.lineSkip);
        line.ascent = std::max(line.ascent, s.ascent);
    }

    const TextLayoutSettings& m_settings;
    float m_pixelsPerUnit;
    int m_maxRunSize;
    std::vector<Token> m_tokens;
    std::vector<Style> m_styles;
};

// Spacing stretches each line but the last: three lines of 20 at spacing 1.5 give 30 + 30 + 20 =
// 80.
float LinesHeight(const std::vector<Line>& lines, float spacing) {
    float h = 0.0f;
    for (std::size_t i = 0; i < lines.size(); ++i)
        h += static_cast<float>(lines[i].lineSkip) * (i + 1 < lines.size() ? spacing : 1.0f);
    return h;
}

}  // namespace

int MaxRunSize(const TextLayoutSettings& settings) {
    const int largest = settings.bestFit ? settings.maxSize : settings.fontSize;
    return std::clamp(4 * largest, 1, 512);
}

TextLayoutResult LayoutText(const TextLayoutSettings& settings, float boxWidth, float boxHeight,
                            float pixelsPerUnit) {
    TextLayoutResult result;
    // Written as a negation so that NaN is turned away as well as zero and negative scales.
    if (!(pixelsPerUnit > 0.0f)) return result;
    const float spacing = settings.lineSpacing > 0.0f ? settings.lineSpacing : 1.0f;
    Wrapper wrapper(settings, pixelsPerUnit);
    std::vector<Line> lines;
    bool fits = true;
    int size = settings.fontSize;
    // Wraps at one size into `out`, which is filled even when the answer is no; the overflowing
    // minimum relies on that.
    auto fitsAt = [&](int s, std::vector<Line>& out) {
        bool widthFits = true;
        out = wrapper.Wrap(s, boxWidth, widthFits);
        return widthFits && LinesHeight(out, spacing) <= boxHeight + 0.5f;
    };
    if (settings.bestFit) {
        const int hi = std::max(1, settings.maxSize);
        const int lo = std::clamp(settings.minSize, 1, hi);
        // The largest size that fits: most labels fit at their maximum.
        std::vector<Line> tried;
        if (fitsAt(hi, tried)) {
            size = hi;
            lines = std::move(tried);
        } else {
            // Bisection over [lo, hi - 1], as hi has already failed. For 10 to 40 the first try is
            // 24; if it fits the search goes on in 25 to 39, else in 10 to 23. Tries after a fit
            // are larger, so `lines` ends up holding the wrap for `best`, and best = lo - 1 means
            // none fitted.
            int a = lo, b = hi - 1, best = lo - 1;
            while (a <= b) {
                const int mid = a + (b - a) / 2;
                if (fitsAt(mid, tried)) {
                    best = mid;
                    lines = std::move(tried);
                    a = mid + 1;
                } else {
                    b = mid - 1;
                }
            }
            if (best < lo) {
                // Nothing fits: the minimum, overflowing.
                size = lo;
                fits = fitsAt(lo, lines);
            } else {
                size = best;
            }
        }
    } else {
        fits = fitsAt(size, lines);
    }
    result.fontSize = size;
    // Judged on all the lines, before those below the box are dropped.
    result.fits = fits;
    // Lines that do not fit below the box go; the first always stays.
    float used = 0.0f;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line needs its plain height, without the spacing after it. With lines of 20, spacing
        // 1.5 and a box 50 high, the second ends at 30 + 20 = 50 and stays; the third would end at
        // 80 and goes.
        const float bottom = used + static_cast<float>(lines[i].lineSkip);
        if (i > 0 && bottom > boxHeight + 0.5f) break;
        used += static_cast<float>(lines[i].lineSkip) * spacing;
        kept = i + 1;
    }
    lines.resize(kept);
    const float height = LinesHeight(lines, spacing);
    float widest = 0.0f;
    for (const Line& line : lines)
        widest = std::max(widest, line.width);
    // A natural size has no box to align in but its own.
    const float alignWidth = std::isfinite(boxWidth) ? boxWidth : widest;
    const float alignHeight = std::isfinite(boxHeight) ? boxHeight : height;
    float y = (alignHeight - height) * settings.alignY;
    for (const Line& line : lines) {
        // Negative for a line wider than the box unless it is left-aligned, so centred text
        // overflows evenly on both sides.
        const float x = (alignWidth - line.width) * settings.alignX;
        for (const Piece& p : line.pieces) {
            // Spaces alone draw nothing: they only moved what follows.
            if (p.placed.text.find_first_not_of(' ') == std::string::npos) continue;
            PlacedText placed = p.placed;
            placed.x = x + p.placed.x;
            // Every piece sits on the line's baseline.
            placed.y = y + static_cast<float>(line.ascent - p.ascent);
            result.pieces.push_back(std::move(placed));
        }
        y += static_cast<float>(line.lineSkip) * spacing;
    }
    result.width = widest;
    result.height = height;
    return result;
}

// Without a colour of its own the piece starts from the label's, whose alpha is already in it,
// hence the factor 1. With its own alpha 0.8, a label alpha of 0.5 and `alpha` 0.5, the result is
// 0.2.
Color PieceColor(const PlacedText& piece, const Color& labelColor, float alpha) {
    Color c = piece.color ? *piece.color : labelColor;
    // A run's own colour still fades with the label's.
    c.a *= (piece.color ? labelColor.a : 1.0f) * alpha;
    return c;
}

}  // namespace Engine
