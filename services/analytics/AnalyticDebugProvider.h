#pragma once

#include "services/analytics/Provider.h"

#include <string>
#include <vector>

namespace ZBAnalytics::Analytics {

// A provider for looking at events while developing: it keeps the names of logged events with
// their time. The dispatcher never registers it in this program.
class AnalyticDebugProvider final : public Provider {
public:
    static constexpr const char* NAME = "Debug";
    static constexpr const char* OBJECT_NAME = "AnalyticsDebug";
    static constexpr float VISIBLE_TIME = 10.0f;

    struct AnalyticEvent {
        std::string eventName;
        float timeStamp = 0.0f;  // seconds
    };

    AnalyticDebugProvider() : Provider(NAME) {}

    void StartSession() override { Add("START SESSION"); }
    void FlushSession() override { Add("FLUSH SESSION"); }
    void LogEventInternal(const std::string& name, const JsonTable*) override { Add(name); }
    void LogAdEventInternal(const std::string& name) override { Add(name); }

    // The names younger than VISIBLE_TIME, oldest first.
    std::vector<std::string> VisibleNames() const;
    static void EnableOnScreenDebug(bool enabled) { s_activeScreenDebug = enabled; }
    static bool onScreenDebug() { return s_activeScreenDebug; }

private:
    void Add(const std::string& name);

    std::vector<AnalyticEvent> m_events;
    static inline bool s_activeScreenDebug = false;
};

}  // namespace ZBAnalytics::Analytics
