#pragma once

#include "core/Services/IAnalytics.h"

#include <map>
#include <utility>

namespace ZBAnalytics::Analytics {

// The typed-event manager. It keeps open records by type and by key; no
// upload provider is connected yet, so closed and closing records go nowhere.
class AnalyticsManager final : public ZBCore::Services::IAnalyticsManager {
public:
    void Initialize() override {}
    void AppSuspendHasBegun(bool) override {}
    void DoOnApplicationPause(bool) override {}
    void FlushSession() override {}

    void AddInstantEvent(ClosedSchemaPtr) override {}
    void AddOpenEvent(OpenSchemaPtr schema) override;
    int AddOpenEventWithKey(OpenSchemaPtr schema) override;
    OpenSchemaPtr GetOpenOrJoinEvent(std::type_index type, const OpenSchemaFactory& make) override;
    OpenSchemaPtr GetOpenOrJoinEventWithKey(std::type_index type, int key,
                                            const OpenSchemaFactory& make) override;
    void CloseOpenEvent(std::type_index type) override;
    void CloseOpenEventWithKey(std::type_index type, int key) override;

private:
    std::map<std::type_index, OpenSchemaPtr> m_openEvents;
    std::map<std::pair<std::type_index, int>, OpenSchemaPtr> m_openEventsByKey;
    int m_nextKey = 0;
};

}  // namespace ZBAnalytics::Analytics
