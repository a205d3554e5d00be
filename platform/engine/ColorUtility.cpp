/*
 * Turns colours into hex text and back, and builds them from hue, saturation and value. Parsing
 * takes either the "#" branch or a scan of the name table, and returns nothing as soon as the text
 * fails to fit. Writing goes channel by channel through ToByte, which limits and rounds, so
 * out-of-range colours still give valid digits. RandomHSV only draws three numbers and leaves the
 * conversion to HSVToRGB.
 */
#include "platform/engine/ColorUtility.h"

#include "platform/engine/Mathf.h"
#include "platform/engine/Random.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace Engine {

namespace {

struct NamedColour {
    std::string_view name;
    std::uint8_t r, g, b, a;
};

// Names must be in lower case, since the lookup lowers only the caller's text.
constexpr std::array<NamedColour, 22> NAMED{{
    {"red", 255, 0, 0, 255},       {"cyan", 0, 255, 255, 255},        {"blue", 0, 0, 255, 255},
    {"darkblue", 0, 0, 160, 255},  {"lightblue", 173, 216, 230, 255}, {"purple", 128, 0, 128, 255},
    {"yellow", 255, 255, 0, 255},  {"lime", 0, 255, 0, 255},          {"fuchsia", 255, 0, 255, 255},
    {"white", 255, 255, 255, 255}, {"silver", 192, 192, 192, 255},    {"grey", 128, 128, 128, 255},
    {"black", 0, 0, 0, 255},       {"orange", 255, 165, 0, 255},      {"brown", 165, 42, 42, 255},
    {"maroon", 128, 0, 0, 255},    {"green", 0, 128, 0, 255},         {"olive", 128, 128, 0, 255},
    {"navy", 0, 0, 128, 255},      {"teal", 0, 128, 128, 255},        {"aqua", 0, 255, 255, 255},
    {"magenta", 255, 0, 255, 255},
}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char HexChar(int digit) {
    return static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
}

int ToByte(float channel) {
    // NaN reads as 0; the cast is safe once the value lies within 0..255.
    const float limited = std::isnan(channel) ? 0.0f : Mathf::Clamp01(channel);
    // Rounds to the nearest byte, halves upwards: 0.5 gives 127.5 and so 128, written "80".
    return static_cast<int>(std::lround(limited * 255.0f));
}

std::string Hex(const Color& colour, bool withAlpha) {
    std::string text;
    for (float channel : {colour.r, colour.g, colour.b, colour.a}) {
        // Six digits mean that red, green and blue are done and alpha is next.
        if (text.size() == 6 && !withAlpha) break;
        const int byte = ToByte(channel);
        text += HexChar(byte / 16);
        text += HexChar(byte % 16);
    }
    return text;
}

// Changes ASCII letters only, whatever the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<Color> ColorUtility::ParseHtmlString(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() == '#') {
        const std::string_view digits = text.substr(1);
        // Short forms carry one digit a channel (F is FF), long forms two.
        const std::size_t per = digits.size() <= 4 ? 1 : 2;
        // Has to come before the loop: five digits taken in pairs would read past the end of the
        // text, and more than eight would overrun channels.
        if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8)
            return std::nullopt;
        // Alpha stays 1 when the text has only three or six digits.
        float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (std::size_t i = 0; i * per < digits.size(); ++i) {
            int value = 0;
            for (std::size_t d = 0; d < per; ++d) {
                const int digit = HexDigit(digits[i * per + d]);
                if (digit < 0) return std::nullopt;
                value = value * 16 + digit;
            }
            // Times 17 doubles the digit: 8 becomes 136, which is 0x88, and F becomes 255.
            if (per == 1) value *= 17;
            channels[i] = static_cast<float>(value) / 255.0f;
        }
        return Color(channels[0], channels[1], channels[2], channels[3]);
    }
    for (const NamedColour& named : NAMED) {
        // Equal lengths let the loop below index both texts with the same i.
        if (named.name.size() != text.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < text.size(); ++i)
            same = Lower(text[i]) == named.name[i];
        if (same)
            return Color(named.r / 255.0f, named.g / 255.0f, named.b / 255.0f, named.a / 255.0f);
    }
    return std::nullopt;
}

std::string ColorUtility::ToHtmlStringRGBA(const Color& colour) {
    return Hex(colour, true);
}

std::string ColorUtility::ToHtmlStringRGB(const Color& colour) {
    return Hex(colour, false);
}

Color ColorUtility::HSVToRGB(float hue, float saturation, float value) {
    saturation = Mathf::Clamp01(saturation);
    value = Mathf::Clamp01(value);
    // Stretches one turn of hue over six sectors; the whole part picks the sector, the fraction f
    // the place within it.
    const float h = Mathf::Repeat(hue, 1.0f) * 6.0f;
    // The remainder sends an h that rounding brought to exactly 6 back to sector 0, which is red
    // as well.
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const float f = h - std::floor(h);
    // p is the lowest channel, q falls across a sector and t rises. Hue 1/12 with full saturation
    // and value gives h = 0.5, sector 0, t = 0.5 and so (1, 0.5, 0).
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    switch (sector) {
        case 0:
            return {value, t, p, 1.0f};
        case 1:
            return {q, value, p, 1.0f};
        case 2:
            return {p, value, t, 1.0f};
        case 3:
            return {p, q, value, 1.0f};
        case 4:
            return {t, p, value, 1.0f};
        default:
            return {value, p, q, 1.0f};
    }
}

Color ColorUtility::RandomHSV(float hueMin, float hueMax, float saturationMin, float saturationMax,
                              float valueMin, float valueMax) {
    // Separate statements fix the order of the draws; as arguments of one call they could be
    // evaluated in any order, and the same random sequence could give different colours.
    const float hue = Random::Range(hueMin, hueMax);
    const float saturation = Random::Range(saturationMin, saturationMax);
    const float value = Random::Range(valueMin, valueMax);
    return HSVToRGB(hue, saturation, value);
}

}  // namespace Engine
