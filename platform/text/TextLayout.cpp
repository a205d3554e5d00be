#include "platform/text/TextLayout.h"

#include "platform/text/Fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace Engine::detail {

namespace {

struct Style {
    TTF_Font* font = nullptr;
    Color color;
    int lineSkip = 0;
    int ascent = 0;
};

// A word (with the spaces after it) or a line break, in one style.
struct Token {
    std::string text;
    int style = 0;
    bool newline = false;
    bool space = false;  // only spaces
};

struct Line {
    std::vector<PlacedText> pieces;
    float width = 0.0f;
    int lineSkip = 0;
    int ascent = 0;
};

int Measure(TTF_Font* font, const std::string& s) {
    if (!font || s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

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

float AlignX(UI::TextAnchor a) {
    switch (a) {
        case UI::TextAnchor::UpperCenter:
        case UI::TextAnchor::MiddleCenter:
        case UI::TextAnchor::LowerCenter:
            return 0.5f;
        case UI::TextAnchor::UpperRight:
        case UI::TextAnchor::MiddleRight:
        case UI::TextAnchor::LowerRight:
            return 1.0f;
        default:
            return 0.0f;
    }
}

float AlignY(UI::TextAnchor a) {
    switch (a) {
        case UI::TextAnchor::MiddleLeft:
        case UI::TextAnchor::MiddleCenter:
        case UI::TextAnchor::MiddleRight:
            return 0.5f;
        case UI::TextAnchor::LowerLeft:
        case UI::TextAnchor::LowerCenter:
        case UI::TextAnchor::LowerRight:
            return 1.0f;
        default:
            return 0.0f;
    }
}

// Lines at one base size; `fits` tells whether every line fits the box.
std::vector<Line> Wrap(const UI::Text& text, const std::vector<UI::TextRun>& runs, int baseSize,
                       float boxWidth, float unitScale, const Color& baseColor, float alpha,
                       bool& fits) {
    std::vector<Style> styles;
    std::vector<Token> tokens;
    for (const UI::TextRun& run : runs) {
        const int units = run.size ? *run.size : baseSize;
        const int px = std::max(1, static_cast<int>(std::lround(units * unitScale)));
        Style s;
        s.font = Fonts::Get(text.font(), px, run.bold, run.italic);
        Color c = run.color ? *run.color : baseColor;
        // A run's own colour still fades with the text's.
        c.a *= (run.color ? baseColor.a : 1.0f) * alpha;
        s.color = c;
        if (s.font) {
            s.lineSkip = TTF_FontLineSkip(s.font);
            s.ascent = TTF_FontAscent(s.font);
        }
        styles.push_back(s);
        Tokenize(run.text, static_cast<int>(styles.size()) - 1, tokens);
    }
    fits = true;
    std::vector<Line> lines(1);
    auto place = [&](const Token& t, int width) {
        Line& line = lines.back();
        const Style& s = styles[t.style];
        // Pieces of one style next to each other become one.
        if (!line.pieces.empty() && line.pieces.back().font == s.font &&
            line.pieces.back().color == s.color) {
            PlacedText& last = line.pieces.back();
            last.text += t.text;
            last.width = Measure(s.font, last.text);
            line.width = last.x + static_cast<float>(last.width);
        } else {
            PlacedText p;
            p.text = t.text;
            p.font = s.font;
            p.color = s.color;
            p.x = line.width;
            p.width = width;
            line.pieces.push_back(std::move(p));
            line.width += static_cast<float>(width);
        }
        line.lineSkip = std::max(line.lineSkip, s.lineSkip);
        line.ascent = std::max(line.ascent, s.ascent);
    };
    for (const Token& t : tokens) {
        const Style& s = styles[t.style];
        if (t.newline) {
            if (lines.back().lineSkip == 0) lines.back().lineSkip = s.lineSkip;
            if (lines.back().ascent == 0) lines.back().ascent = s.ascent;
            lines.emplace_back();
            continue;
        }
        if (!s.font) continue;
        // Trailing spaces never push a word to the next line.
        std::string trimmed = t.text;
        while (!trimmed.empty() && trimmed.back() == ' ')
            trimmed.pop_back();
        const int wordWidth = Measure(s.font, trimmed);
        const Line& line = lines.back();
        if (!t.space && !line.pieces.empty() && line.width + wordWidth > boxWidth + 0.5f) {
            lines.emplace_back();
        }
        if (t.space && lines.back().pieces.empty() && lines.size() > 1) continue;
        if (wordWidth > boxWidth + 0.5f) fits = false;
        place(t, Measure(s.font, t.text));
    }
    // Spaces at the end of a line take no room.
    for (Line& line : lines) {
        if (line.pieces.empty()) continue;
        PlacedText& last = line.pieces.back();
        std::string trimmed = last.text;
        while (!trimmed.empty() && trimmed.back() == ' ')
            trimmed.pop_back();
        if (trimmed.size() != last.text.size()) {
            last.text = trimmed;
            last.width = Measure(last.font, trimmed);
            line.width = last.x + static_cast<float>(last.width);
        }
    }
    return lines;
}

float LinesHeight(const std::vector<Line>& lines, float spacing) {
    float h = 0.0f;
    for (std::size_t i = 0; i < lines.size(); ++i)
        h += static_cast<float>(lines[i].lineSkip) * (i + 1 < lines.size() ? spacing : 1.0f);
    return h;
}

}  // namespace

TextLayoutResult LayoutText(const UI::Text& text, float boxWidth, float boxHeight, float unitScale,
                            const Color& baseColor, float alpha) {
    TextLayoutResult result;
    std::vector<UI::TextRun> runs;
    if (text.supportRichText()) {
        runs = text.runs();
    } else {
        UI::TextRun plain;
        plain.text = text.text();
        runs.push_back(std::move(plain));
    }
    const float spacing = text.lineSpacing() > 0.0f ? text.lineSpacing() : 1.0f;
    std::vector<Line> lines;
    int size = text.fontSize();
    if (text.resizeTextForBestFit()) {
        const int hi = std::max(1, text.resizeTextMaxSize());
        const int lo = std::clamp(text.resizeTextMinSize(), 1, hi);
        for (size = hi; size >= lo; --size) {
            bool fits = true;
            lines = Wrap(text, runs, size, boxWidth, unitScale, baseColor, alpha, fits);
            if (fits && LinesHeight(lines, spacing) <= boxHeight + 0.5f) break;
            if (size == lo) break;
        }
    } else {
        bool fits = true;
        lines = Wrap(text, runs, size, boxWidth, unitScale, baseColor, alpha, fits);
    }
    result.fontSize = size;
    // Lines that do not fit below the box go; the first always stays.
    float used = 0.0f;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float bottom = used + static_cast<float>(lines[i].lineSkip);
        if (i > 0 && bottom > boxHeight + 0.5f) break;
        used += static_cast<float>(lines[i].lineSkip) * spacing;
        kept = i + 1;
    }
    lines.resize(kept);
    const float height = LinesHeight(lines, spacing);
    const float ax = AlignX(text.alignment());
    const float ay = AlignY(text.alignment());
    float y = (boxHeight - height) * ay;
    for (const Line& line : lines) {
        const float x = (boxWidth - line.width) * ax;
        for (const PlacedText& p : line.pieces) {
            if (p.text.empty() || !p.font) continue;
            PlacedText placed = p;
            placed.x = x + p.x;
            // Every piece sits on the line's baseline.
            placed.y = y + static_cast<float>(line.ascent - TTF_FontAscent(p.font));
            result.pieces.push_back(std::move(placed));
        }
        result.width = std::max(result.width, line.width);
        y += static_cast<float>(line.lineSkip) * spacing;
    }
    result.height = height;
    return result;
}

}  // namespace Engine::detail
