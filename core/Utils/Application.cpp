/*
 * Splits dotted version texts into views and compares them or rebuilds a prefix of the build's own
 * version. PrecedesVersion turns each component into a number only when the comparison reaches it,
 * so a bad component after the first difference is neither parsed nor logged. The views point into
 * the caller's text, which must outlive them.
 */
#include "core/Utils/Application.h"

#include "core/Debugger.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace ZBCore::Utils {

namespace {

std::vector<std::string_view> Components(std::string_view version) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = version.find('.', start);
        // The list is never empty: a text without dots gives one part, an empty text gives one
        // empty part, and "1..2" gives an empty middle part. GetApplicationVersion(int) relies on
        // this when it reads parts[0].
        parts.push_back(version.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

std::int64_t ComponentValue(std::string_view text, std::string_view version) {
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole component must be consumed, so "12b", an empty part and a value too large for 64
    // bits all end up as 0.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        Debugger::Warning(
            fmt::format("Version \"{}\" has a component that is not a number", version),
            SharedSystems::CORE);
        return 0;
    }
    return value;
}

}  // namespace

std::string Application::GetApplicationVersion() {
    return APPLICATION_VERSION;
}

std::string Application::GetApplicationVersion(int depth) {
    const std::vector<std::string_view> parts = Components(APPLICATION_VERSION);
    std::string out(parts[0]);
    for (int i = 1; i < depth; ++i) {
        out += '.';
        out += static_cast<std::size_t>(i) < parts.size() ? parts[static_cast<std::size_t>(i)]
                                                          : std::string_view("0");
    }
    return out;
}

bool Application::PrecedesVersion(std::string_view version, std::string_view versionToCompare) {
    const std::vector<std::string_view> mine = Components(version);
    const std::vector<std::string_view> theirs = Components(versionToCompare);
    const std::size_t count = std::max(mine.size(), theirs.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t a = i < mine.size() ? ComponentValue(mine[i], version) : 0;
        const std::int64_t b = i < theirs.size() ? ComponentValue(theirs[i], versionToCompare) : 0;
        // The first difference decides: "1.1.4" against "1.1.4.1240" compares 0 with 1240 and
        // gives true. Equal versions fall through to false.
        if (a != b) return b > a;
    }
    return false;
}

}  // namespace ZBCore::Utils
