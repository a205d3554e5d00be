#pragma once

#include "core/json/JsonReader.h"
#include "core/json/JsonValue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The backend client's JSON reader and writer. Its output goes on the wire: request bodies,
// signatures and request keys are computed over the exact text, so tables are written in their
// insertion order with ", " between members and ":" after keys, texts escaped to pure ASCII.
// Replies are read in JsonReader's wire dialect. Stateless; every operation may run on any thread.
class JSON : public JsonTokens {
public:
    static constexpr int BUILDER_CAPACITY = 2000;
    // Decoding fails deeper than MAX_DECODE_DEPTH (JsonTokens). Encoding allows more, so a decoded
    // value still encodes after being wrapped in a request's own tables.
    static constexpr int MAX_ENCODE_DEPTH = 512;

    // Parses one value; text after it is ignored. On failure the result is what was produced,
    // usually null (a failed number gives 0). An absent text (no data pointer) gives null and
    // success; an empty one fails.
    static JsonValue JsonDecode(std::string_view text);
    static JsonValue JsonDecode(std::string_view text, bool& success);
    static JsonValue JsonDecode(const char* text);
    static JsonValue JsonDecode(const char* text, bool& success);
    // The bytes read as ASCII (bytes above 127 become '?'), then parsed.
    static JsonValue JsonDecode(std::span<const std::uint8_t> bytes);

    // The wire text of `value`, or nothing when some part of it cannot be written (nesting
    // deeper than MAX_ENCODE_DEPTH).
    static std::optional<std::string> JsonEncode(const JsonValue& value);

    // A fractional number as the codec writes it: 15 significant digits, exponent form for large
    // and small magnitudes ("1E+20", "1E-05"). Non-finite values give "null".
    static std::string FormatDouble(double value);
    // Decimal text of any number value (integers exactly); empty for other kinds.
    static std::string NumberToText(const JsonValue& value);
};
