#include "platform/text/RichText.h"

#include <charconv>
#include <cstdint>
#include <utility>

namespace Engine {

namespace {

struct NamedColor {
    const char* name;
    std::uint8_t r, g, b;
};

constexpr NamedColor NAMED[] = {
    {"aqua", 0, 255, 255},        {"black", 0, 0, 0},      {"blue", 0, 0, 255},
    {"brown", 165, 42, 42},       {"cyan", 0, 255, 255},   {"darkblue", 0, 0, 160},
    {"fuchsia", 255, 0, 255},     {"green", 0, 128, 0},    {"grey", 128, 128, 128},
    {"lightblue", 173, 216, 230}, {"lime", 0, 255, 0},     {"magenta", 255, 0, 255},
    {"maroon", 128, 0, 0},        {"navy", 0, 0, 128},     {"olive", 128, 128, 0},
    {"orange", 255, 165, 0},      {"purple", 128, 0, 128}, {"red", 255, 0, 0},
    {"silver", 192, 192, 192},    {"teal", 0, 128, 128},   {"white", 255, 255, 255},
    {"yellow", 255, 255, 0},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::optional<Color> ParseColor(std::string_view v) {
    v = Unquote(v);
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8) return std::nullopt;
        float channels[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < v.size(); i += 2) {
            const int hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color(channels[0], channels[1], channels[2], channels[3]);
    }
    for (const auto& n : NAMED) {
        if (v == n.name) return Color(n.r / 255.0f, n.g / 255.0f, n.b / 255.0f, 1.0f);
    }
    return std::nullopt;
}

std::optional<int> ParseSize(std::string_view v) {
    v = Unquote(v);
    int size = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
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
            if (tag && !open.empty() && open.back().tag == *tag) {
                style = open.back().style;
                open.pop_back();
                taken = true;
            }
        } else if (body == "b" || body == "i") {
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
