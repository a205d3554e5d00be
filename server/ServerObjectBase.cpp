/*
 * Moves values between JSON tables and the bound fields of a record, with the class's key map
 * deciding which key feeds which field. An incoming table is either applied at once or held in
 * m_responseData until Populate applies it, and m_populated keeps Populate from applying it a
 * second time. Writing back populates first, so a held table is never left out of the result. The
 * TryToCast overloads convert values of another kind and leave the output untouched when they
 * fail.
 */
#include "server/ServerObjectBase.h"

#include "core/Debugger.h"
#include "server/JSON.h"

#include <fmt/format.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace ZBServer::Requests {

namespace {

// Nearest integer, halves to the even neighbour, whatever the FPU rounding mode.
double RoundHalfEven(double value) {
    const double rounded = std::round(value);
    // std::round takes halves away from zero, so only exact ties need correcting. Rounding the
    // half and doubling it lands on an even number: 2.5 gives 1.25, then 1, then 2; 3.5 gives
    // 1.75, then 2, then 4.
    if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
    return rounded;
}

// The result is a view into the caller's text, so it is valid only as long as that text is.
std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

template <class Int>
bool ParseIntegerText(std::string_view text, Int& out) {
    text = Trim(text);
    // std::from_chars accepts a minus sign but no plus sign, so a plus is removed by hand. The
    // second check refuses "+-5", which would otherwise be read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    Int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12abc" and "1.5" fail here, as does a number too large for
    // Int, and `out` keeps its value.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool ParseDoubleText(std::string_view text, double& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ptr != text.data() + text.size()) return false;
    // from_chars reports the same error for too large and too small and leaves `value` unset.
    // strtod tells them apart: "1e400" becomes infinity and is refused below, while "1e-400"
    // becomes zero or a tiny number and is accepted.
    if (result.ec == std::errc::result_out_of_range) {
        value = std::strtod(std::string(text).c_str(), nullptr);
    } else if (result.ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

void LogOutOfRange(std::string_view key, const JsonValue& value, const char* target) {
    ZBCore::Debugger::Warning(fmt::format("Server object: value {} of key \"{}\" does not fit a {} "
                                          "field; field left unchanged",
                                          value.DebugString(), key, target),
                              SharedSystems::SERVER_OBJECT);
}

template <class Int>
bool IntegerFromDouble(double value, Int& out) {
    // NaN makes both range comparisons below false, so without this check it would reach the cast,
    // where the result is undefined.
    if (!std::isfinite(value)) return false;
    const double rounded = RoundHalfEven(value);
    // Both bounds are exact powers of two in double precision.
    const double lower = static_cast<double>(std::numeric_limits<Int>::min());
    // The upper bound is exclusive because the largest 64-bit integer has no exact double. For 32
    // bits the bound is 2147483648: 2147483647.4 rounds down and fits, 2147483647.5 rounds up to
    // the bound and is refused. Int must be signed, or the range would be empty.
    const double upperExclusive = -lower;
    if (rounded < lower || rounded >= upperExclusive) return false;
    out = static_cast<Int>(rounded);
    return true;
}

}  // namespace

bool ServerObjectBase::IsNewer(const ServerObjectBase*) const {
    return true;
}

void ServerObjectBase::Initialise(const std::string&) {}

void ServerObjectBase::ParseResponePartial(const JsonTable&, bool) {}

std::optional<std::string> ServerObjectBase::GetObjectID() const {
    return std::nullopt;
}

std::optional<std::vector<std::string>> ServerObjectBase::GetCacheDependecies() {
    Populate();
    return std::nullopt;
}

// The table stays held after it is applied, so GetResponseData still returns it. In the deferred
// case Populate later parses the same table in full, the partial keys included.
void ServerObjectBase::ParseResponse(JsonTable responseData, bool populateNow) {
    m_responseData = std::move(responseData);
    if (populateNow) {
        ParseResponseInternal(*m_responseData, false);
        m_populated = true;
    } else {
        ParseResponePartial(*m_responseData, false);
    }
}

void ServerObjectBase::Populate() {
    // With no table held the record stays unpopulated, so one attached later can still be applied.
    if (m_populated || !m_responseData) return;
    ParseResponseInternal(*m_responseData, false);
    m_populated = true;
}

void ServerObjectBase::RestoreFromTable(const JsonTable& table) {
    ParseNow(table, true);
}

// `data` must not be this record's own held table: the reset destroys that one before the parse
// reads it.
void ServerObjectBase::ParseNow(const JsonTable& data, bool initEmptyArrays) {
    // A held table not applied yet is older than this one.
    m_responseData.reset();
    ParseResponseInternal(data, initEmptyArrays);
    m_populated = true;
}

std::size_t ServerObjectBase::DeclaredIndexOf(std::string_view key, std::size_t from) const {
    const auto& entries = GetKeyMap().Entries();
    // When keys arrive in key-map order this single comparison is enough. Otherwise the scan
    // starts again from the first entry, so order affects only the speed, and a `from` past the
    // end is allowed.
    if (from < entries.size() && entries[from].key == key) return from;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key == key) return i;
    }
    return NOT_DECLARED;
}

void ServerObjectBase::RestoreField(std::size_t index, const JsonValue& value) {
    if (value.IsNull()) return;
    // The index is not checked here, so a caller must filter out NOT_DECLARED first.
    const auto& entry = GetKeyMap().Entries()[index];
    entry.mapObject.field->Parse(*this, value, true, entry.key);
}

void ServerObjectBase::EndRestore() {
    m_responseData.reset();
    m_populated = true;
}

void ServerObjectBase::ParseResponseInternal(const JsonTable& responseData, bool initEmptyArrays) {
    ParseResponseForKeys(responseData, GetKeyMap().Entries(), initEmptyArrays);
}

void ServerObjectBase::ParseResponseForKeys(
    const JsonTable& responseData, std::span<const ServerObjectMappings::KeyMap::Entry> entries,
    bool initEmptyArrays) {
    // A table written back by its class has the members in key-map order: each is then found
    // where the last one ended, without a lookup.
    const std::size_t size = responseData.Size();
    std::size_t next = 0;
    for (const auto& entry : entries) {
        const JsonValue* value = nullptr;
        // With entries a, b, c and a table holding a, c: a matches at 0 and moves `next` to 1; b
        // does not match there and is looked up in vain; c then matches at 1. A miss leaves `next`
        // in place, so a table in another order still parses correctly, through Find.
        if (next < size && responseData.KeyAt(next) == entry.key) {
            value = &responseData.ValueAt(next++);
        } else {
            value = responseData.Find(entry.key);
        }
        // A missing or null key leaves the field as it was, so parsing merges into the record and
        // does not reset it.
        if (!value || value->IsNull()) continue;
        entry.mapObject.field->Parse(*this, *value, initEmptyArrays, entry.key);
    }
}

void ServerObjectBase::ParseResponseForKeys(const JsonTable& responseData,
                                            std::span<const std::string_view> keys,
                                            bool initEmptyArrays) {
    const ServerObjectMappings::KeyMap& keyMap = GetKeyMap();
    for (std::string_view key : keys) {
        const MapObject* mapObject = keyMap.Find(key);
        // Keys the class does not declare are skipped, so one fixed key list can serve different
        // classes.
        if (!mapObject) continue;
        const JsonValue* value = responseData.Find(key);
        if (!value || value->IsNull()) continue;
        mapObject->field->Parse(*this, *value, initEmptyArrays, key);
    }
}

JsonTable ServerObjectBase::GenerateHashTable(bool onlyUploadableFields) {
    Populate();
    JsonTable table;
    PopulateHashTable(table, onlyUploadableFields);
    return table;
}

void ServerObjectBase::PopulateHashTable(JsonTable& table, bool onlyUploadableFields) {
    const ServerObjectMappings::KeyMap& keyMap = GetKeyMap();
    // Counts what the table already holds, since entries are added to it and not to a fresh one.
    table.Reserve(table.Size() + keyMap.Size());
    for (const auto& entry : keyMap.Entries()) {
        if (onlyUploadableFields && !entry.mapObject.uploadable) continue;
        table.Set(entry.key, entry.mapObject.field->Write(*this, onlyUploadableFields));
    }
}

void ServerObjectBase::Clone(ServerObjectBase& serverObject) {
    // Populates the source first, which is why the parameter is not const, and asks for every
    // declared key, not just the uploadable ones.
    const JsonTable table = serverObject.GenerateHashTable(false);
    ParseResponseInternal(table, true);
}

void ServerObjectBase::Print(std::string_view, int) const {}

bool ServerObjectBase::TryToCast(const JsonValue& value, std::int32_t& out, std::string_view key) {
    switch (value.Kind()) {
        case JsonKind::Int32:
            out = value.AsInt32();
            return true;
        case JsonKind::Int64: {
            const std::int64_t wide = value.AsInt64();
            if (wide < std::numeric_limits<std::int32_t>::min() ||
                wide > std::numeric_limits<std::int32_t>::max()) {
                LogOutOfRange(key, value, "32-bit int");
                return false;
            }
            out = static_cast<std::int32_t>(wide);
            return true;
        }
        case JsonKind::Double:
            // A fraction is rounded, so 2.5 gives 2 and 3.5 gives 4.
            if (IntegerFromDouble(value.AsDouble(), out)) return true;
            LogOutOfRange(key, value, "32-bit int");
            return false;
        case JsonKind::String:
            // Text must spell an integer: "2.5" fails although the number 2.5 converts. Failed
            // text is not logged.
            return ParseIntegerText(value.AsString(), out);
        default:
            return false;
    }
}

bool ServerObjectBase::TryToCast(const JsonValue& value, std::int64_t& out, std::string_view key) {
    switch (value.Kind()) {
        case JsonKind::Int32:
            out = value.AsInt32();
            return true;
        case JsonKind::Int64:
            out = value.AsInt64();
            return true;
        case JsonKind::Double:
            if (IntegerFromDouble(value.AsDouble(), out)) return true;
            LogOutOfRange(key, value, "64-bit int");
            return false;
        case JsonKind::String:
            return ParseIntegerText(value.AsString(), out);
        default:
            return false;
    }
}

bool ServerObjectBase::TryToCast(const JsonValue& value, float& out, std::string_view key) {
    double number = 0.0;
    switch (value.Kind()) {
        case JsonKind::Int32:
            out = static_cast<float>(value.AsInt32());
            return true;
        case JsonKind::Int64:
            // Large integers lose precision without failing: 16777217 becomes 16777216.
            out = static_cast<float>(value.AsInt64());
            return true;
        case JsonKind::Double:
            number = value.AsDouble();
            break;
        case JsonKind::String:
            if (!ParseDoubleText(value.AsString(), number)) return false;
            break;
        default:
            return false;
    }
    // Numbers and parsed text meet here. The check has to come before the narrowing, because
    // casting a double beyond float's range is undefined.
    if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(FLT_MAX)) {
        LogOutOfRange(key, value, "float");
        return false;
    }
    out = static_cast<float>(number);
    return true;
}

bool ServerObjectBase::TryToCast(const JsonValue& value, std::string& out, std::string_view) {
    if (value.IsString()) {
        out = std::string(value.AsString());
        return true;
    }
    // Bools, nulls, lists and tables have no text form here and fail.
    if (!value.IsNumber()) return false;
    out = JSON::NumberToText(value);
    return true;
}

bool ServerObjectBase::TryToCast(const JsonValue& value, bool& out, std::string_view) {
    // Numbers and text are refused, so neither 1 nor "true" sets a bool field.
    if (!value.IsBool()) return false;
    out = value.AsBool();
    return true;
}

}  // namespace ZBServer::Requests
