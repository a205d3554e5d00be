#pragma once

#include "platform/engine/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A stretch of text with one look, from rich-text markup.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<Color> color{};
    std::optional<int> size{};  // in the label's units; the layout limits it
};

// Splits rich text into runs: <b>, <i>, <color=#RRGGBB[AA]> or
// <color=name>, <size=N> and their closing tags, nested. Anything else,
// including a tag that does not match its opening one, is text.
std::vector<TextRun> ParseRichText(std::string_view text);

// The text without the tags ParseRichText takes.
std::string StripRichText(std::string_view text);

}  // namespace Engine
