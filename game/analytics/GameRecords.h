#pragma once

#include <cstdint>
#include <memory>

namespace ZBAnalytics::Analytics {
class GenericEvent;
}

// The steps every game analytics builder takes on its keyed GenericEvent
// record: start one for the level being played, and join it again later.
namespace GameRecords {

// A new record named eventName with the current level in its int parameter
// levelParam; the caller adds what else it knows and opens it under a key.
std::shared_ptr<ZBAnalytics::Analytics::GenericEvent> NewLevelRecord(const char* eventName,
                                                                     int levelParam);

// The open record of the key, named eventName again (a joined record may be a
// new one, and a new one has no name); null without analytics.
std::shared_ptr<ZBAnalytics::Analytics::GenericEvent> Join(std::int32_t key, const char* eventName);

}  // namespace GameRecords
