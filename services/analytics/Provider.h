#pragma once

#include "core/Services/IAnalytics.h"
#include "core/json/JsonTable.h"

#include <optional>
#include <string>
#include <vector>

namespace ZBAnalytics::Analytics {

// One destination of the named-event dispatcher. The white and black lists (from the settings'
// sampling lists) decide which names reach it; without a list every name does.
class Provider {
public:
    using ProgressPhase = ZBCore::Services::IAnalyticsHandler::ProgressPhase;
    using ProgressState = ZBCore::Services::IAnalyticsHandler::ProgressState;

    explicit Provider(std::string providerName) : m_providerName(std::move(providerName)) {}
    virtual ~Provider() = default;
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    const std::string& GetName() const { return m_providerName; }

    virtual void StartSession() {}
    virtual void FlushSession() {}
    virtual void SendProgressionEvent(int, int, ProgressPhase, ProgressState, int) {}
    virtual void LogAdEventInternal(const std::string&) {}
    // `parameters`: null when the event has none.
    virtual void LogEventInternal(const std::string&, const JsonTable*) {}
    virtual void LogErrorEventInternal(const std::string&, const std::string&) {}
    virtual void StartTimedEventInternal(const std::string&, const JsonTable*) {}
    virtual void StopTimedEventInternal(const std::string&) {}
    virtual void SetUserId(const std::string& userId) { m_userId = userId; }

    // Each calls its hook only when the lists let the name through.
    void LogAdEvent(const std::string& name);
    void LogEvent(const std::string& name, const JsonTable* parameters);
    void LogErrorEvent(const std::string& name, const std::string& description);
    void StartTimedEvent(const std::string& name, const JsonTable* parameters);
    void StopTimedEvent(const std::string& name);

    // Exact, case-sensitive names.
    bool CanSendEvent(const std::string& name) const;
    void SetWhiteList(std::vector<std::string> list) { m_whiteList = std::move(list); }
    void SetBlackList(std::vector<std::string> list) { m_blackList = std::move(list); }
    void ClearLists() {
        m_whiteList.reset();
        m_blackList.reset();
    }
    const std::string& userId() const { return m_userId; }

protected:
    std::string m_providerName;
    std::string m_userId;
    std::optional<std::vector<std::string>> m_whiteList;
    std::optional<std::vector<std::string>> m_blackList;
};

}  // namespace ZBAnalytics::Analytics
