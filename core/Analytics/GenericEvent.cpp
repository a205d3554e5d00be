/*
 * Names a generic event, which may also name its join key, and looks up its stored parameters.
 */
#include "core/Analytics/GenericEvent.h"

namespace ZBAnalytics::Analytics {

void GenericEvent::SetEventName(std::string eventName) {
    // Must copy before the move below, which may empty eventName. Naming a record "a" and then "b"
    // keeps "a" as the key.
    if (m_uniqueKeyForJoin.empty()) m_uniqueKeyForJoin = eventName;
    OpenSchema::SetEventName(std::move(eventName));
}

const GenericEvent::Value* GenericEvent::Find(const std::string& wireName) const {
    const auto found = m_params.find(wireName);
    return found == m_params.end() ? nullptr : &found->second;
}

}  // namespace ZBAnalytics::Analytics
