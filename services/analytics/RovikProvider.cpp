/*
 * Collects chosen named events in m_eventCache and uploads them in batches, through the backend by
 * default. A batch that cannot be handed over is given to the local storage, which gets the same
 * upload function and a test for a known player.
 */
#include "services/analytics/RovikProvider.h"

#include "core/UseStats/UseStatsManager.h"
#include "core/Utils/TimeUtils.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "server/Requests/ServerAnalytics.h"

#include <algorithm>
#include <memory>

namespace ZBAnalytics::Analytics {

RovikProvider::RovikProvider(Upload upload)
    : Provider(NAME),
      m_upload(upload ? std::move(upload) : Upload(&RovikProvider::SendToBackend)),
      m_localStorage([this](const JsonList& events) { return m_upload(events); },
                     &RovikProvider::BackendHasPlayer) {
    m_localStorage.Init();
}

bool RovikProvider::SendToBackend(const JsonList& events) {
    using ZBServer::Requests::ServerAnalytics;
    // The queue refuses at once, inside the call (no player, frozen); later errors are its own
    // retries of a request it took.
    auto refused = std::make_shared<bool>(false);
    // The flag is shared because the error callback may run after this method has returned.
    const std::string key =
        ServerAnalytics::Send(ServerAnalytics::AnalyticsOptions(JsonList(events), false),
                              [refused](const JsonTable&) { *refused = true; }, {});
    return !key.empty() && !*refused;
}

bool RovikProvider::BackendHasPlayer() {
    const ZBCore::Ziroduzi::ServerAccess* server = ZBCore::Ziroduzi::Server();
    return server && !server->GetPlayerID().empty();
}

void RovikProvider::LogEventInternal(const std::string& name, const JsonTable* parameters) {
    // With m_logEvents off, only names on m_rovikList pass; the others use up no order number.
    if (!m_logEvents &&
        std::find(m_rovikList.begin(), m_rovikList.end(), name) == m_rovikList.end())
        return;
    std::int64_t sessionSeconds = 0;
    if (const ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
        core && core->GetUseStats())
        sessionSeconds = core->GetUseStats()->GetAccumulativeSessionTimeSeconds();
    JsonTable event;
    event.Set("cumulative_session_time", JsonValue(sessionSeconds));
    event.Set("event_type", JsonValue(name));
    // An event without parameters still has the member, with an empty JsonValue.
    event.Set("parameters", parameters ? JsonValue(JsonTable(*parameters)) : JsonValue());
    event.Set("device_time_ms", JsonValue(ZBCore::Utils::TimeUtils::GetEpochTimeMills()));
    event.Set("order", JsonValue(m_order++));
    m_eventCache.Add(JsonValue(std::move(event)));
    // The event that brings the cache to MAX_CACHE_ENTRY_COUNT goes out with its batch.
    if (static_cast<int>(m_eventCache.Size()) >= MAX_CACHE_ENTRY_COUNT) Flush();
}

void RovikProvider::Flush() {
    if (m_eventCache.Empty()) return;
    JsonList events = std::move(m_eventCache);
    // A moved-from list has no promised content, so the cache is set to an empty one.
    m_eventCache = JsonList();
    // A batch the queue refuses is kept as a page rather than lost.
    if (m_userId.empty() || !m_upload(events)) m_localStorage.SaveEvents(events);
}

}  // namespace ZBAnalytics::Analytics
