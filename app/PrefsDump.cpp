#include "app/PrefsDump.h"

#include "platform/device/Prefs.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace App {

namespace {

std::string JsonText(const std::string& text) {
    // Replace rather than throw on bytes that are not UTF-8: this is a viewer.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JsonValue(const Platform::Prefs::Value& value) {
    if (auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) {
        // Shortest text that reads back as the same float; JSON has no inf/nan.
        return std::isfinite(*f) ? fmt::format("{}", *f) : "null";
    }
    return JsonText(std::get<std::string>(value));
}

}  // namespace

void DumpPrefs(std::ostream& out) {
    for (const auto& entry : Platform::Prefs::Entries()) {
        out << "{\"key\":" << JsonText(entry.key) << ",\"type\":\""
            << Platform::ToString(entry.type) << "\",\"value\":" << JsonValue(entry.value) << "}\n";
    }
}

}  // namespace App
