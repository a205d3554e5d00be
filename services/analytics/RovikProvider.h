#pragma once

#include "services/analytics/AnalyticLocalStorage.h"
#include "services/analytics/Provider.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZBAnalytics::Analytics {

// The backend provider: caches each event as a backend event table and, at 30 events or a
// session flush, uploads the batch to "analytics_events" (with a user id) or writes it as a page
// (without one; the pages go up on a settings update once a player exists). With the recording
// switch off only the mandatory events are cached.
class RovikProvider final : public Provider {
public:
    static constexpr const char* NAME = "Rovik";
    static constexpr int MAX_CACHE_ENTRY_COUNT = 30;

    // The backend's analytics upload; true when the request queue took it.
    using Upload = std::function<bool(const JsonList& events)>;

    // Without `upload`, the backend client's analytics upload.
    explicit RovikProvider(Upload upload = {});

    void StartSession() override { Flush(); }
    void FlushSession() override { Flush(); }
    void LogEventInternal(const std::string& name, const JsonTable* parameters) override;
    virtual void SetMandatoryList(std::vector<std::string> list) { m_rovikList = std::move(list); }

    void SetLogEvents(bool logEvents) { m_logEvents = logEvents; }
    bool logEvents() const { return m_logEvents; }
    const std::vector<std::string>& mandatoryList() const { return m_rovikList; }
    std::size_t cachedCount() const { return m_eventCache.Size(); }
    AnalyticLocalStorage& localStorage() { return m_localStorage; }

    // The backend client's analytics upload, through the queue.
    static bool SendToBackend(const JsonList& events);
    static bool BackendHasPlayer();

private:
    void Flush();

    Upload m_upload;
    AnalyticLocalStorage m_localStorage;
    JsonList m_eventCache;
    std::int32_t m_order = 0;
    bool m_logEvents = true;
    std::vector<std::string> m_rovikList;
};

}  // namespace ZBAnalytics::Analytics
