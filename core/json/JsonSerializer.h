#pragma once

#include "core/json/JsonReader.h"
#include "core/json/JsonValue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ZBCore::Utils {

// The services layer's own JSON reader and writer: save records, language files, analytics'
// local storage and upload bodies. Not the backend codec (server/JSON.h): its output is not
// signed or sent, so it writes fractional numbers through a double with 15 significant digits
// (integers as their exact digits), and its indented form sorts keys for people to read.
//
// Compact form: {"a":1, "b":[1, 2]} - ", " between members and items, ":" after keys, members
// in the table's order. Indented form: keys sorted, one member a line, three blanks a level;
// lists (and whatever they hold) stay compact. Texts are written as pure ASCII (\uXXXX for every
// other UTF-16 unit).
//
// The reader (JsonReader's lenient dialect) is lenient the way older save files need: commas
// between members may be missing or repeated, text after the first value is ignored, unknown
// escapes are dropped. Numbers with a "." read as 32-bit floats; others as 32-bit integers when
// they fit, else 64-bit.
// Stateless; any thread.
class JsonSerializer : public JsonTokens {
public:
    static constexpr int BUILDER_CAPACITY = 2000;
    // Decoding fails deeper than MAX_DECODE_DEPTH (JsonTokens), encoding deeper than this.
    static constexpr int MAX_ENCODE_DEPTH = 512;

    // The text of `json`, or nothing when it cannot be written (nested deeper than
    // MAX_ENCODE_DEPTH). Non-finite numbers come out as NaN, Infinity and -Infinity, which the
    // reader refuses: keep them out of anything that is read back.
    static std::optional<std::string> JsonEncode(const JsonValue& json, bool isPretty = false);
    static std::optional<std::string> JsonEncode(const JsonTable& json, bool isPretty = false);
    // The compact text of `json` appended to `out` (a body of records back to back); false, and
    // `out` as it was, when it cannot be written.
    static bool AppendCompact(std::string& out, const JsonTable& json);

    // One value; on failure null (a failed number at the top level gives 0) and success false.
    // An absent text (no data pointer) gives null and success; an empty one fails.
    static JsonValue JsonDecode(std::string_view json, bool& success);
    static JsonValue JsonDecode(std::string_view json);
    // The bytes read as ASCII (bytes above 127 become '?'), then as above.
    static JsonValue JsonDecode(std::span<const std::uint8_t> json);

    // A number as the writer writes it: "42", "2.5", "0.100000001490116" (the float 0.1),
    // "1E-05", "1E+15".
    static std::string SerializeNumber(double number);
    // A text in the writer's string form, quotes included, appended to `out`.
    static void SerializeString(std::string& out, std::string_view text);
};

}  // namespace ZBCore::Utils
