// Arbitrary bytes through the services layer's JSON reader and the save-record decoder: reading
// must never crash; whatever reads must write (compact and indented) and read back; and the
// bytes as a stored record, as its Base64 data and as its compressed inner text must each load
// or be refused without harm.
//
// The first write may change a value: integers of 16 digits and more go through a double and may
// come back as a float, or as a text the reader refuses ("1E+15"); malformed UTF-8 becomes
// U+FFFD, which can make two keys equal. From the second trip on the text is stable.

#include "core/SaveData/BucketBase.h"
#include "core/Utils/Base64.h"
#include "core/Utils/Compression.h"
#include "core/json/JsonSerializer.h"
#include "platform/device/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

using ZBCore::SaveData::BucketBase;
using ZBCore::Utils::JsonSerializer;

bool HoldsWideInteger(const JsonValue& value) {
    switch (value.Kind()) {
        case JsonKind::Int64: {
            const std::int64_t v = value.AsInt64();
            return v > 999999999999999 || v < -999999999999999;
        }
        case JsonKind::Table:
            for (const auto& member : *value.AsTable()) {
                if (HoldsWideInteger(member.value)) return true;
            }
            return false;
        case JsonKind::List:
            for (const JsonValue& item : *value.AsList()) {
                if (HoldsWideInteger(item)) return true;
            }
            return false;
        default:
            return false;
    }
}

std::string Encode(const JsonValue& value, bool pretty) {
    std::optional<std::string> text = JsonSerializer::JsonEncode(value, pretty);
    if (!text) std::abort();  // a tree the reader built is never too deep to write
    return *text;
}

JsonValue MustDecode(const std::string& text) {
    bool success = false;
    JsonValue value = JsonSerializer::JsonDecode(text, success);
    if (!success) std::abort();
    return value;
}

void CheckJson(std::string_view text) {
    bool success = false;
    const JsonValue value = JsonSerializer::JsonDecode(text, success);
    (void)JsonSerializer::JsonDecode(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    const std::string compact = Encode(value, false);
    (void)Encode(value, true);
    if (!success) return;

    bool again = false;
    const JsonValue second = JsonSerializer::JsonDecode(compact, again);
    if (!again) {
        if (!HoldsWideInteger(value)) std::abort();
        return;
    }
    const std::string stable = Encode(second, false);
    const JsonValue third = MustDecode(stable);
    if (Encode(third, false) != stable) std::abort();
    // The indented form reads as the same tree (key order aside).
    if (MustDecode(Encode(second, true)) != third) std::abort();
}

void CheckRecord(std::string_view text) {
    JsonTable table;
    std::string why;
    (void)BucketBase::DecodeRecord(text, table, why);

    // The bytes as a record's data: as Base64 of a (likely broken) gzip stream, and packed
    // properly so the inner reader sees them.
    const std::string asData = ZBCore::Utils::Base64::Encode(text);
    JsonTable wrapped{{"compressed", true}, {"data", asData}};
    (void)BucketBase::BuildDecompressedData(JsonValue(wrapped), table, why);
    if (std::optional<std::string> packed = ZBCore::Utils::Compression::CompressStringGZip(text)) {
        wrapped.Set("data", *packed);
        (void)BucketBase::BuildDecompressedData(JsonValue(wrapped), table, why);
    }
    (void)ZBCore::Utils::Compression::DecompressStringGZip(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silent = [] {
        Platform::Log::SetEcho(false);
        return true;
    }();
    (void)silent;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckJson(text);
    CheckRecord(text);
    return 0;
}
