#include "services/analytics/AnalyticsManager.h"

#include "core/Analytics/Schemas.h"

#include <typeinfo>

namespace ZBAnalytics::Analytics {

void AnalyticsManager::AddOpenEvent(OpenSchemaPtr schema) {
    if (!schema) return;
    const std::type_index type(typeid(*schema));
    m_openEvents[type] = std::move(schema);
}

int AnalyticsManager::AddOpenEventWithKey(OpenSchemaPtr schema) {
    if (!schema) return -1;
    const int key = m_nextKey++;
    const std::type_index type(typeid(*schema));
    m_openEventsByKey[{type, key}] = std::move(schema);
    return key;
}

AnalyticsManager::OpenSchemaPtr AnalyticsManager::GetOpenOrJoinEvent(
    std::type_index type, const OpenSchemaFactory& make) {
    auto& slot = m_openEvents[type];
    if (!slot && make) slot = make();
    return slot;
}

AnalyticsManager::OpenSchemaPtr AnalyticsManager::GetOpenOrJoinEventWithKey(
    std::type_index type, int key, const OpenSchemaFactory& make) {
    auto& slot = m_openEventsByKey[{type, key}];
    if (!slot && make) slot = make();
    return slot;
}

void AnalyticsManager::CloseOpenEvent(std::type_index type) {
    m_openEvents.erase(type);
}

void AnalyticsManager::CloseOpenEventWithKey(std::type_index type, int key) {
    m_openEventsByKey.erase({type, key});
}

}  // namespace ZBAnalytics::Analytics
