/*
 * Turns a decoded JSON language file into two structures: a tree of nested dictionaries for texts
 * and one flat map for arrays. Parse checks "version", "locale" and "text" in that order and fills
 * `out` as it goes. Walk then recurses through "text", handing the same array map and error string
 * down to each level, so the first fault ends the whole read with its message.
 */
#include "core/Localisation/LocalisedLanguage.h"

#include "core/json/JsonValue.h"

#include <fmt/format.h>

namespace ZBLocalisation {

namespace {

const char* KindName(const JsonValue& v) {
    switch (v.Kind()) {
        case JsonKind::Null:
            return "null";
        case JsonKind::Bool:
            return "true/false";
        case JsonKind::Int32:
        case JsonKind::Int64:
        case JsonKind::Double:
            return "a number";
        case JsonKind::String:
            return "a text";
        case JsonKind::Table:
            return "an object";
        case JsonKind::List:
            return "an array";
    }
    // Reached only for a kind outside the cases above; with no default label, a compiler that
    // checks enum switches can flag a missing one.
    return "an unknown value";
}

// Depth first, in the file's order; stops at the first value that is not a
// text, an array of texts or an object.
bool Walk(const JsonTable& object, const std::string& prefix, LocalisedLanguage::Dictionary& into,
          LocalisedLanguage::ArrayTable& arrays, std::string& error) {
    for (std::size_t i = 0; i < object.Size(); ++i) {
        const std::string name(object.KeyAt(i));
        const JsonValue& value = object.ValueAt(i);
        if (value.IsString()) {
            into[name].text = std::string(value.AsString());
        } else if (const auto* list = value.AsList()) {
            std::vector<std::string> texts;
            texts.reserve(list->Size());
            for (std::size_t j = 0; j < list->Size(); ++j) {
                const JsonValue& item = (*list)[j];
                if (!item.IsString()) {
                    error = fmt::format("entry {} of the array '{}' is {}, not a text", j,
                                        prefix + "." + name, KindName(item));
                    return false;
                }
                texts.emplace_back(item.AsString());
            }
            // The dot is joined even to an empty prefix, unlike the object path below: "tips"
            // directly under "text" becomes ".tips", while "daily" inside "Tips" becomes
            // "Tips.daily".
            arrays[prefix + "." + name] = std::move(texts);
        } else if (const auto* nested = value.AsTable()) {
            // The entry is in the map before the recursion starts, so texts read before a deeper
            // fault stay reachable in `out`.
            LocalisedLanguage::Entry& entry = into[name];
            entry.text.clear();
            entry.table = std::make_unique<LocalisedLanguage::Dictionary>();
            const std::string path = (prefix.empty() ? std::string() : prefix + ".") + name;
            if (!Walk(*nested, path, *entry.table, arrays, error)) return false;
        } else {
            error = fmt::format("the entry '{}' is {}, not a text, an array or an object",
                                (prefix.empty() ? std::string() : prefix + ".") + name,
                                KindName(value));
            return false;
        }
    }
    return true;
}

}  // namespace

bool LocalisedLanguage::Parse(const JsonValue& file, LocalisedLanguage& out, std::string& error) {
    const JsonTable* root = file.AsTable();
    if (!root) {
        error = fmt::format("the file holds {}, not an object", KindName(file));
        return false;
    }
    const JsonValue* version = root->Find("version");
    if (!version || !version->IsInt32()) {
        error = "\"version\" is missing or not a 32-bit whole number";
        return false;
    }
    // Stored before the locale is checked, so a failed parse can leave a version beside an empty
    // id.
    out.m_version = version->AsInt32();
    const JsonValue* locale = root->Find("locale");
    if (!locale || !locale->IsString() || locale->AsString().empty()) {
        error = "\"locale\" is missing or not a text";
        return false;
    }
    out.m_id = std::string(locale->AsString());
    const JsonValue* text = root->Find("text");
    if (!text || !text->IsTable()) {
        error = "\"text\" is missing or not an object";
        return false;
    }
    // The empty prefix marks the top level, which keeps error paths there free of a leading dot
    // for objects and texts.
    return Walk(*text->AsTable(), "", out.m_strings, out.m_arrays, error);
}

}  // namespace ZBLocalisation
