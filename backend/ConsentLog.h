#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace Backend {

// Every consent element the stand-in received, in order, with whether it
// changed the player's stored answer ("changed") or matched what was there
// or was older ("repeat"): so a test can see that each answer arrived once
// and that nothing was sent again. Kept in memory for the process's life,
// at most MAX_ENTRIES (the oldest go first). Any thread.
class ConsentLog {
public:
    static constexpr std::size_t MAX_ENTRIES = 10000;

    struct Entry {
        std::string playerId;
        std::string consentId;
        std::string status;
        std::int64_t deviceTime = 0;
        bool changed = false;
    };

    void Add(Entry entry);
    // [{"player_id", "consent_id", "status", "device_time", "result"}], oldest first.
    nlohmann::json ToJson() const;

private:
    mutable std::mutex m_mutex;
    std::deque<Entry> m_entries;
};

}  // namespace Backend
