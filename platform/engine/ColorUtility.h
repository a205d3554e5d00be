#pragma once

#include "platform/engine/Color.h"

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Colours as HTML text and from hue, saturation and value: what data files,
// debug tools and the game's helpers write colours as.
class ColorUtility {
public:
    ColorUtility() = delete;

    // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (either letter case; alpha 1
    // when left out) or a colour name ("red", "navy", ...); nothing for
    // other text.
    static std::optional<Color> ParseHtmlString(std::string_view text);
    // Eight upper-case hex digits, no "#": each channel limited to 0..1 and
    // rounded to the nearest 255th.
    static std::string ToHtmlStringRGBA(const Color& colour);
    // The same, without alpha (six digits).
    static std::string ToHtmlStringRGB(const Color& colour);

    // Opaque colour of hue, saturation and value, each 0..1 (hue wraps).
    static Color HSVToRGB(float hue, float saturation, float value);
    // An opaque colour whose hue, saturation and value are drawn uniformly in
    // the ranges, from the engine's random source (Random).
    static Color RandomHSV(float hueMin, float hueMax, float saturationMin, float saturationMax,
                           float valueMin, float valueMax);
};

}  // namespace Engine
