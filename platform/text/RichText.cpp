/*
 * Turns rich-text markup into runs of plain text, each with one look. A single pass walks the
 * string with a current style and a stack of the tags still open: an accepted opening tag saves
 * the style and changes it, and the matching closing tag restores it. The value parsers return
 * nothing for input they refuse, and the scanner then keeps the tag as text. Stripping goes
 * through the same parser, so both agree on what counts as a tag.
 */
#include "platform/text/RichText.h"

#include "platform/engine/ColorUtility.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace Engine {

namespace {

std::string_view Unquote(std::string_view v) {
    // The size check keeps a lone quote, which is both front and back, from passing as a pair.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The engine's HTML colours, narrowed to what rich text has always taken:
// the six- and eight-digit hex forms, and the names in lower case.
std::optional<Color> ParseColor(std::string_view v) {
    v = Unquote(v);
    const bool hex = !v.empty() && v.front() == '#';
    // The length counts the '#': 7 is six digits, 9 is eight.
    if (hex && v.size() != 7 && v.size() != 9) return std::nullopt;
    if (!hex && std::any_of(v.begin(), v.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return std::nullopt;
    return ColorUtility::ParseHtmlString(v);
}

std::optional<int> ParseSize(std::string_view v) {
    v = Unquote(v);
    int size = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
    // The whole value must be one positive number: "24" gives 24, while "12px" leaves characters
    // over, "-3" is not positive and an overflow sets ec.
    if (ec != std::errc() || end != v.data() + v.size() || size <= 0) return std::nullopt;
    return size;
}

enum class Tag { Bold, Italic, Colour, Size };

struct Open {
    Tag tag;
    TextRun style;  // the look before it opened
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
    std::vector<TextRun> runs;
    TextRun style;
    std::vector<Open> open;
    auto append = [&runs, &style](std::string_view piece) {
        if (piece.empty()) return;
        if (!runs.empty()) {
            TextRun& last = runs.back();
            // An equal look extends the last run, so the '<' of a refused tag and the text after
            // it stay in one run.
            if (last.bold == style.bold && last.italic == style.italic &&
                last.color == style.color && last.size == style.size) {
                last.text.append(piece);
                return;
            }
        }
        TextRun run = style;
        run.text = std::string(piece);
        runs.push_back(std::move(run));
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            const std::size_t next = text.find('<', i);
            const std::size_t end = next == std::string_view::npos ? text.size() : next;
            append(text.substr(i, end - i));
            i = end;
            continue;
        }
        const std::size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) {
            append(text.substr(i));
            break;
        }
        const std::string_view body = text.substr(i + 1, close - i - 1);
        bool taken = false;
        if (!body.empty() && body.front() == '/') {
            const std::string_view name = body.substr(1);
            std::optional<Tag> tag;
            if (name == "b") tag = Tag::Bold;
            if (name == "i") tag = Tag::Italic;
            if (name == "color") tag = Tag::Colour;
            if (name == "size") tag = Tag::Size;
            // Only the innermost open tag can close: with b and then i open, a closing b is text
            // and both stay on.
            if (tag && !open.empty() && open.back().tag == *tag) {
                style = open.back().style;
                open.pop_back();
                taken = true;
            }
        } else if (body == "b" || body == "i") {
            // Saved before the style changes, since closing puts back this very copy.
            open.push_back({body == "b" ? Tag::Bold : Tag::Italic, style});
            (body == "b" ? style.bold : style.italic) = true;
            taken = true;
        } else if (body.starts_with("color=")) {
            if (auto c = ParseColor(body.substr(6))) {
                open.push_back({Tag::Colour, style});
                style.color = c;
                taken = true;
            }
        } else if (body.starts_with("size=")) {
            if (auto s = ParseSize(body.substr(5))) {
                open.push_back({Tag::Size, style});
                style.size = s;
                taken = true;
            }
        }
        if (taken) {
            i = close + 1;
        } else {
            // Just the '<' becomes text and the scan resumes right behind it, so a real tag that
            // ends at the same '>' is still found.
            append(text.substr(i, 1));
            ++i;
        }
    }
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    for (const TextRun& run : ParseRichText(text))
        out += run.text;
    return out;
}

}  // namespace Engine
