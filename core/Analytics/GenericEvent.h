#pragma once

#include "core/Analytics/GenericParameter.h"
#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>

namespace ZBAnalytics::Analytics {

// An open record its caller names and fills: up to five numbered parameters
// (indexes 0 to 4) in each of the families int, string, float and bool,
// stored under their wire names ("generic_" + type word + "_" + index), so an
// int and a string at the same index are two parameters. Records that share
// a join-key name are tied together downstream; the first name given becomes
// the join-key name unless one was set before.
//
// A new record has no name and no join-key name. An index outside 0..4 is
// ignored, as a parameter the pipeline does not know.
class GenericEvent final : public OpenSchema {
public:
    using Value = std::variant<std::int32_t, std::string, float, bool>;

    static constexpr int PARAMETER_COUNT = 5;

    GenericEvent() = default;

    // Also names the join key while that has no name yet.
    void SetEventName(std::string eventName);
    void SetUniqueKeyForJoin(std::string key) { m_uniqueKeyForJoin = std::move(key); }
    std::string GetUniqueKeyForJoin() const override { return m_uniqueKeyForJoin; }

    // T is one of int, std::string, float, bool.
    template <class T>
    requires(std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::string> ||
             std::is_same_v<T, float> ||
             std::is_same_v<T, bool>) void SetParam(int index, T value) {
        if (index < 0 || index >= PARAMETER_COUNT) return;
        SetBoxed(GenericParameter<T>(index), AnalyticValue(value));
        m_params[WireName<T>(index)] = Value(std::move(value));
    }
    void SetIntParam(int index, std::int32_t value) { SetParam<std::int32_t>(index, value); }
    void SetStringParam(int index, std::string value) {
        SetParam<std::string>(index, std::move(value));
    }
    void SetFloatParam(int index, float value) { SetParam<float>(index, value); }
    void SetBoolParam(int index, bool value) { SetParam<bool>(index, value); }

    // "int", "string", "float", "bool"; "unkown" (spelled so on the wire) for any other type.
    template <class T>
    static constexpr const char* TypeWord() {
        return GenericParameter<T>::TypeWord();
    }
    // "generic_int_0" for an int at index 0.
    template <class T>
    static std::string WireName(int index) {
        return GenericParameter<T>(index).Name();
    }

    // The value stored under a wire name; null when none is (readers of the generic
    // parameters; the record's table holds them too).
    const Value* Find(const std::string& wireName) const;
    // The value under that wire name when it holds a T.
    template <class T>
    const T* Get(const std::string& wireName) const {
        const Value* value = Find(wireName);
        return value ? std::get_if<T>(value) : nullptr;
    }
    const std::map<std::string, Value>& Params() const { return m_params; }

private:
    std::string m_uniqueKeyForJoin;
    std::map<std::string, Value> m_params;
};

}  // namespace ZBAnalytics::Analytics
