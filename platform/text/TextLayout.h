#pragma once

#include "platform/engine/Color.h"
#include "platform/text/RichText.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine {

// A font at one size, as text is measured and rasterised with it.
struct TextLook {
    std::string font;  // a name Fonts resolves; "" for the default font
    int pixelSize = 0;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const TextLook&, const TextLook&) = default;
};

// What a layout depends on apart from its box: the label's runs and how
// they are sized, aligned and spaced.
struct TextLayoutSettings {
    std::vector<TextRun> runs;
    std::string font;
    int fontSize = 14;  // units
    bool bestFit = false;
    int minSize = 10;  // best fit's range, units
    int maxSize = 40;
    float alignX = 0.0f;  // 0 left, 0.5 centre, 1 right
    float alignY = 0.0f;  // 0 top, 0.5 middle, 1 bottom
    float lineSpacing = 1.0f;
};

// One stretch of one look on one line, in target pixels from the box's
// upper-left corner, y down; its texture (TextTextures) is width x height.
struct PlacedText {
    std::string text;
    TextLook look;
    std::optional<Color> color;  // the run's own; none: the label's
    float x = 0.0f;
    float y = 0.0f;
    int width = 0;
    int height = 0;
};

struct TextLayoutResult {
    std::vector<PlacedText> pieces;
    int fontSize = 0;     // units: the size used (best fit may change it)
    float width = 0.0f;   // widest line kept, target pixels
    float height = 0.0f;  // all lines kept
    bool fits = true;     // at that size no word is wider than the box and all lines fit in it
};

// The largest size a rich-text run may ask for, in units: four times the
// label's largest size (its font size, or best fit's maximum), at most 512.
// A <size=20000> tag would otherwise rasterise glyphs of a gigabyte.
int MaxRunSize(const TextLayoutSettings& settings);

// Lays the runs out in a box of boxWidth x boxHeight target pixels, where
// one unit is `pixelsPerUnit` target pixels: wrapped at spaces to the box's
// width (a word longer than a line keeps its own line), broken at newlines,
// aligned as the settings say; lines below the box are left out (the first
// is always kept). An infinite width never wraps, an infinite height keeps
// every line (a natural size). With best fit, the largest size of
// [minSize, maxSize] whose lines all fit, found by bisection: fitting only
// gets easier as the size shrinks.
TextLayoutResult LayoutText(const TextLayoutSettings& settings, float boxWidth, float boxHeight,
                            float pixelsPerUnit);

// A piece's colour when drawn: its run's colour, or the label's; the
// label's alpha and `alpha` (the canvas groups') fade both.
Color PieceColor(const PlacedText& piece, const Color& labelColor, float alpha);

}  // namespace Engine
