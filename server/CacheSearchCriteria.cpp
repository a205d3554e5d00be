/*
 * Tests a cached document's class, then its field texts; the class goes first because it needs no
 * table.
 */
#include "server/CacheSearchCriteria.h"

namespace ZBServer {

bool CacheSearchCriteria::Matches(Requests::ServerObjectDocument& document) const {
    if (!MatchesType(document)) return false;
    if (fieldData.empty()) return true;
    const JsonTable table = document.GenerateHashTable(false);
    for (const auto& [key, text] : fieldData) {
        const JsonValue* value = table.Find(key);
        const bool isText = value && value->IsString();
        // A missing key and a non-text value both count as no text.
        if (isText != text.has_value()) return false;
        if (isText && value->AsString() != *text) return false;
    }
    return true;
}

}  // namespace ZBServer
