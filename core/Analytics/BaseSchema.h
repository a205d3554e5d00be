#pragma once

#include "core/Analytics/AnalyticParameterTypes.h"
#include "core/json/JsonValue.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace ZBAnalytics::Analytics {

// What a parameter class P accepts: exactly its value type (an int for a 64-bit parameter, a
// double for a float one, does not compile); a text parameter also takes character strings.
template <class P, class V>
concept AcceptsValue = std::same_as < std::remove_cvref_t<V>,
typename P::ValueType > ||
    (std::same_as<typename P::ValueType, std::string> &&
     (std::same_as<std::decay_t<V>, const char*> || std::same_as<std::decay_t<V>, char*> ||
      std::same_as<std::remove_cvref_t<V>, std::string_view>));

// A typed analytics record: an event name and a table of named, typed parameters, in the order
// they were first set. Records are built by every layer and handed to the typed-event manager,
// which exports them (GetDataHastable) as flat tables for its providers.
//
// A named record writes the common parameters when it is built (creation time, time zone,
// sessions, game, player, install, edition and vendor), so it must be built after the backend
// client has started; export adds the type, the submit time and the player id of that moment.
class BaseSchema {
public:
    static constexpr const char* GAME_INFO_ID = "dunmar";

    // Writes the common parameters.
    explicit BaseSchema(std::string eventName);
    virtual ~BaseSchema() = default;
    BaseSchema(const BaseSchema&) = default;
    BaseSchema& operator=(const BaseSchema&) = default;

    const std::string& EventName() const { return m_eventName; }
    const std::string& GetEventName() const { return m_eventName; }

    // Stores `value` under P's wire name, replacing an earlier value.
    template <class P, class V>
    requires AcceptsValue<P, V>
    void SetDictValue(V&& value) {
        if constexpr (std::same_as<typename P::ValueType, std::string>) {
            if constexpr (std::is_pointer_v<std::decay_t<V>>) {
                const char* text = value;
                if (!text) return;  // a null text is no value
            }
            m_dataDict.Set(AnalyticParameterTypes::GetParameterType<P>().Name(),
                           JsonValue(std::string_view(value)));
        } else {
            m_dataDict.Set(AnalyticParameterTypes::GetParameterType<P>().Name(),
                           JsonValue(static_cast<typename P::ValueType>(value)));
        }
    }
    // Nothing for none.
    template <class P>
    void SetDictValue(const std::optional<typename P::ValueType>& value) {
        if (value) SetDictValue<P>(*value);
    }
    // The boxed form: dropped, without a word, when the box holds another type than P's.
    template <class P>
    void SetDictValueBoxed(const AnalyticValue& value) {
        SetBoxed(AnalyticParameterTypes::GetParameterType<P>(), value);
    }

    // The value under P's wire name as V, when V is P's value type and a value is stored;
    // otherwise V's default.
    template <class P, class V>
    V GetDictValue() const {
        if constexpr (!std::same_as<V, typename P::ValueType>) {
            return V{};
        } else {
            const JsonValue* value =
                m_dataDict.Find(AnalyticParameterTypes::GetParameterType<P>().Name());
            return value ? FromJson<V>(*value) : V{};
        }
    }
    template <class P>
    bool HasDictValue() const {
        return m_dataDict.Contains(AnalyticParameterTypes::GetParameterType<P>().Name());
    }

    // Adds the export-time parameters to the record itself.
    virtual void ApplySpecialParams();
    // The record's own table, after the export-time parameters.
    const JsonTable& GetDataDictionary();
    // A copy of it (spelled so): what providers export.
    JsonTable GetDataHastable();
    // The table as it stands, without export-time parameters.
    const JsonTable& DataDict() const { return m_dataDict; }

protected:
    // For records whose caller names them (common parameters are written all the same).
    BaseSchema();
    void SetEventName(std::string eventName);
    void SetBoxed(const BaseParameterType& parameter, const AnalyticValue& value);
    // A text stored only when it is not empty.
    template <class P>
    void SetWhenNonEmpty(const std::string& text) {
        if (!text.empty()) SetDictValue<P>(text);
    }

    template <class V>
    static V FromJson(const JsonValue& value) {
        if constexpr (std::same_as<V, std::string>) {
            return value.IsString() ? std::string(value.AsString()) : std::string();
        } else if constexpr (std::same_as<V, bool>) {
            return value.GetBool();
        } else if constexpr (std::same_as<V, float> || std::same_as<V, double>) {
            return static_cast<V>(value.GetDouble());
        } else if constexpr (std::same_as<V, std::int32_t>) {
            return value.GetInt();
        } else {
            return value.GetLong();
        }
    }

    JsonTable m_dataDict;

private:
    void WriteCommonParameters();

    std::string m_eventName;
};

}  // namespace ZBAnalytics::Analytics
