#pragma once

// How the frame drawer lays a UI text out in its rectangle (internal).

#include "platform/engine/Color.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace Engine::detail {

// One stretch of one look on one line, in target pixels from the
// rectangle's upper-left corner (its box's upper-left corner).
struct PlacedText {
    std::string text;
    TTF_Font* font = nullptr;
    Color color;
    float x = 0.0f;
    float y = 0.0f;
    int width = 0;
    int height = 0;
};

struct TextLayoutResult {
    std::vector<PlacedText> pieces;
    int fontSize = 0;     // the size used (best fit may shrink it)
    float width = 0.0f;   // widest line
    float height = 0.0f;  // all lines kept
};

// Lays `text` out in a box of boxWidth x boxHeight target pixels, where one
// of the text's units is `unitScale` target pixels: its runs (rich text or
// not) in their fonts and sizes, wrapped at spaces to the box's width
// (a word longer than a line keeps its own line), broken at newlines,
// aligned as the text says; lines below the box are left out (the first is
// always kept). With best fit, the largest size from the text's maximum down
// to its minimum whose lines all fit. Runs without a colour of their own get
// `baseColor`; every alpha is multiplied by `alpha`.
TextLayoutResult LayoutText(const UI::Text& text, float boxWidth, float boxHeight, float unitScale,
                            const Color& baseColor, float alpha);

}  // namespace Engine::detail
