/*
 * Turns form-encoded query text into decoded key/value pairs and escapes text for use in a query.
 * Parse cuts the text at "&" and "=" first and decodes the pieces afterwards, so an escaped "%26"
 * or "%3D" stays part of its key or value. A broken escape makes Decode, and with it the whole
 * Parse, return nullopt.
 */
#include "backend/QueryString.h"

namespace Backend {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> QueryString::Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // An escape needs two more characters: "%2" has size 2, and 0 + 2 >= 2 refuses it
            // before text[2] is read.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<QueryString::Pairs> QueryString::Parse(std::string_view query) {
    Pairs pairs;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view part = query.substr(start, end - start);
        if (!part.empty()) {
            // The first "=" splits: "k=a=b" gives the value "a=b". A part without one, like "k",
            // is a key with an empty value, the same as "k=".
            const std::size_t eq = part.find('=');
            auto key = Decode(part.substr(0, eq));
            auto value =
                Decode(eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1));
            if (!key || !value) return std::nullopt;
            pairs.emplace_back(std::move(*key), std::move(*value));
        }
        start = end + 1;
    }
    return pairs;
}

std::string QueryString::Encode(std::string_view text) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Where char is signed, a byte above 0x7f is negative and c >> 4 would index DIGITS out of
        // range. As unsigned, 0xC3 gives "%C3".
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                                (u >= '0' && u <= '9') || u == '-' || u == '_' || u == '.' ||
                                u == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(DIGITS[u >> 4]);
            out.push_back(DIGITS[u & 0x0f]);
        }
    }
    return out;
}

}  // namespace Backend
