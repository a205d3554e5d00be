#pragma once

#include <cstdint>
#include <functional>

namespace ZBAnalytics::Analytics {
class GenericEvent;
}

namespace GameRecords {

// One game analytics builder's keyed GenericEvent record: opened for the level
// being played, joined as play goes on and closed once. Only an open record is
// joined or closed, since the analytics manager would make a stray new record
// under a key that was closed (or never opened).
class KeyedRecord {
public:
    using Fill = std::function<void(ZBAnalytics::Analytics::GenericEvent&)>;

    // Records are named eventName, with the current level in the int parameter levelParam.
    KeyedRecord(const char* eventName, int levelParam);

    // Opens a new record under a new key, first filled by `fill`; false, with
    // nothing opened, without analytics.
    bool Open(const Fill& fill = {});
    // Sets parameters on the open record; nothing when none is open.
    void Update(const Fill& fill);
    // Sets the last parameters on the open record and closes it; false when
    // none was open. A later call does nothing until the next Open.
    bool Close(const Fill& fill = {});

    bool open() const { return m_open; }
    std::int32_t key() const { return m_key; }

private:
    void FillJoined(const Fill& fill) const;

    const char* m_eventName;
    int m_levelParam;
    std::int32_t m_key = 0;
    bool m_open = false;
};

}  // namespace GameRecords
