#pragma once

#include "core/json/JsonList.h"
#include "core/json/JsonTable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace ZBServer::Requests {

class CrossPromotionLocationInfo;

// A location's tuning parameter from its "custom_settings" table.
class CrossPromotionLocationExtension {
public:
    // The entry `param` when the location, its table and the entry are there and the entry is
    // not null; otherwise `fallbackValue`. The entry is taken only when it is exactly a T (a
    // 32-bit int: a JSON integer within 32 bits); one of another kind (a fraction where an int
    // is asked, say) gives the fallback too, with a log line. T is bool, std::int32_t,
    // std::string, JsonTable or JsonList.
    template <class T>
    static T GetParam(const CrossPromotionLocationInfo* config, std::string_view param,
                      T fallbackValue) {
        const JsonValue* entry = Find(config, param);
        if (!entry) return fallbackValue;
        if constexpr (std::is_same_v<T, bool>) {
            if (entry->IsBool()) return entry->AsBool();
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            if (entry->IsInt32()) return entry->AsInt32();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (entry->IsString()) return std::string(entry->AsString());
        } else if constexpr (std::is_same_v<T, JsonTable>) {
            if (const JsonTable* table = entry->AsTable()) return *table;
        } else if constexpr (std::is_same_v<T, JsonList>) {
            if (const JsonList* list = entry->AsList()) return *list;
        } else {
            static_assert(sizeof(T) == 0, "GetParam: bool, int, text, table or list");
        }
        LogWrongKind(config, param, *entry);
        return fallbackValue;
    }

private:
    // The entry, or null when it is absent or null.
    static const JsonValue* Find(const CrossPromotionLocationInfo* config, std::string_view param);
    static void LogWrongKind(const CrossPromotionLocationInfo* config, std::string_view param,
                             const JsonValue& entry);
};

}  // namespace ZBServer::Requests
