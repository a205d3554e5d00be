/*
 * Cuts a run of JSON objects into views by tracking bracket depth and string state, without
 * parsing them. The views point into the caller's text, which must outlive them. Text that is
 * empty or all white space gives an empty list, not nullopt.
 */
#include "backend/JsonStream.h"

namespace Backend {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<std::vector<std::string_view>> JsonStream::SplitObjects(std::string_view text,
                                                                      std::size_t maxObjects) {
    std::vector<std::string_view> objects;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSpace(text[i])) {
            ++i;
            continue;
        }
        if (text[i] != '{') return std::nullopt;
        if (objects.size() == maxObjects) return std::nullopt;
        const std::size_t start = i;
        std::size_t depth = 0;
        // Brackets inside a string do not count: in {"a":"}"} only the last brace closes the
        // object.
        bool inString = false;
        bool closed = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (inString) {
                if (c == '\\') {
                    ++i;  // the escaped character cannot end the string
                } else if (c == '"') {
                    inString = false;
                }
                continue;
            }
            if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0) return std::nullopt;
                --depth;
                if (depth == 0) {
                    ++i;
                    closed = true;
                    break;
                }
            }
        }
        if (!closed) return std::nullopt;
        // `i` already stands past the closing brace: in {"a":1}{} the first piece starts at 0 and
        // is 7 long.
        objects.push_back(text.substr(start, i - start));
    }
    return objects;
}

}  // namespace Backend
