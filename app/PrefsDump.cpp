/*
 * Prints one snapshot of the saved preferences as text. The store is read once, and its status
 * decides whether the dump ends with a message or goes on to the entries. Keys and string values
 * go through the same JSON escaping, so a quote or line break inside a value cannot split its
 * line.
 */
#include "app/PrefsDump.h"

#include "platform/device/Prefs.h"
#include "platform/device/SecretPrefs.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace App {

namespace {

std::string JsonText(std::string_view text) {
    // Replace rather than throw on bytes that are not UTF-8: this is a viewer.
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Tries the two number types first; std::get then takes the rest as a string and would throw on
// another type. The int 7 prints as 7, the string "7" keeps its quotes.
std::string JsonValue(const Platform::Prefs::Value& value) {
    if (auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) {
        // Shortest text that reads back as the same float; JSON has no inf/nan.
        return std::isfinite(*f) ? fmt::format("{}", *f) : "null";
    }
    return JsonText(std::get<std::string>(value));
}

}  // namespace

int DumpPrefs(const std::filesystem::path& storeFile, std::ostream& out, std::ostream& messages,
              const PrefsDumpOptions& options) {
    using Status = Platform::Prefs::Snapshot::Status;
    const Platform::Prefs::Snapshot snapshot = Platform::Prefs::ReadFile(storeFile);
    if (snapshot.status == Status::Missing) {
        messages << "no preferences store yet at " << storeFile.string();
        if (!snapshot.problem.empty()) messages << " (" << snapshot.problem << ")";
        messages << "\n";
        return 0;
    }
    if (snapshot.status == Status::Unreadable) {
        messages << "cannot read the preferences store " << storeFile.string() << ": "
                 << snapshot.problem << "\n";
        return 1;
    }
    for (const auto& entry : snapshot.entries) {
        // A hidden entry keeps its real type name but its value becomes a JSON string, so "int"
        // may be followed by text.
        const bool hide = !options.showSecrets && Platform::IsSecretPrefKey(entry.key);
        out << "{\"key\":" << JsonText(entry.key) << ",\"type\":\""
            << Platform::ToString(entry.type) << "\",\"value\":"
            << (hide ? JsonText(Platform::REDACTED_VALUE) : JsonValue(entry.value)) << "}\n";
    }
    return 0;
}

}  // namespace App
