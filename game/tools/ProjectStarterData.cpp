/*
 * Fills a record from JSON text by walking down nested objects with Member and copying the leaf
 * values out with the Read overloads. A failed parse is not reported to the caller: text that does
 * not parse, or whose root is not an object, gives a record of defaults, and a partial document
 * sets just the members it has.
 */
#include "game/tools/ProjectStarterData.h"

#include "platform/engine/JsonUtility.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Missing members and members of another kind keep their defaults.
void Read(const json& in, const char* key, std::string& out) {
    if (auto it = in.find(key); it != in.end() && it->is_string()) out = it->get<std::string>();
}
void Read(const json& in, const char* key, std::vector<std::string>& out) {
    auto it = in.find(key);
    if (it == in.end() || !it->is_array()) return;
    // An array replaces the old list whole, and items that are not strings are dropped: ["a", 3,
    // "b"] gives a and b.
    out.clear();
    for (const json& item : *it) {
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
}
const json& Member(const json& in, const char* key) {
    // Static because a reference to it is returned. Being an empty object, it lets nested lookups
    // carry on through a missing level and find nothing.
    static const json s_none = json::object();
    auto it = in.find(key);
    return it != in.end() && it->is_object() ? *it : s_none;
}

void Read(const json& in, ToolTips& out) {
    Read(in, "toolTips", out.toolTips);
}

void Read(const json& in, PrototypeGenericSettings& out) {
    const json& project = Member(in, "projectSettings");
    Read(project, "companyName", out.projectSettings.companyName);
    Read(project, "bundleID", out.projectSettings.bundleID);
    Read(project, "projectDefinitions", out.projectSettings.projectDefinitions);
    Read(Member(in, "buildSettings"), "unwantedDefinitions", out.buildSettings.unwantedDefinitions);
}

}  // namespace

std::unique_ptr<ServerData> ServerData::CreateFromJSON(std::string_view) const {
    return std::make_unique<ServerData>();
}

std::unique_ptr<ServerData> ProjectStarterData::CreateFromJSON(std::string_view text) const {
    auto record = std::make_unique<ProjectStarterData>();
    const std::optional<json> parsed = Engine::JsonUtility::FromJson(text);
    if (!parsed || !parsed->is_object()) return record;
    // The references taken from here on point into parsed, which must stay alive until the last
    // Read has copied its strings out.
    const json& in = *parsed;
    Read(Member(in, "cpiSettings"), record->cpiSettings);
    Read(Member(in, "prototypeSettings"), record->prototypeSettings);
    Read(Member(Member(in, "desktopToolSettings"), "desktopToolTips"),
         record->desktopToolSettings.desktopToolTips);
    const json& editor = Member(in, "editorToolSettings");
    const json& facebook = Member(editor, "facebookWindowSettings");
    Read(facebook, "className", record->editorToolSettings.facebookWindowSettings.className);
    Read(facebook, "link", record->editorToolSettings.facebookWindowSettings.link);
    Read(Member(editor, "keystoreSettings"), "passSuffix",
         record->editorToolSettings.keystoreSettings.passSuffix);
    Read(Member(editor, "editorToolTips"), record->editorToolSettings.editorToolTips);
    return record;
}
