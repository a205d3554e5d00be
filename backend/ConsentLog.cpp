/*
 * Holds the received consent elements in a bounded queue and renders them as JSON. One mutex
 * guards both paths, so a rendering never meets a half-finished Add.
 */
#include "backend/ConsentLog.h"

namespace Backend {

void ConsentLog::Add(Entry entry) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
    // The limit is applied after the push: entry 10001 goes in, then the front one leaves.
    while (m_entries.size() > MAX_ENTRIES)
        m_entries.pop_front();
}

nlohmann::json ConsentLog::ToJson() const {
    std::lock_guard lock(m_mutex);
    nlohmann::json list = nlohmann::json::array();
    for (const Entry& e : m_entries) {
        list.push_back({{"player_id", e.playerId},
                        {"consent_id", e.consentId},
                        {"status", e.status},
                        {"device_time", e.deviceTime},
                        {"result", e.changed ? "changed" : "repeat"}});
    }
    return list;
}

}  // namespace Backend
