#pragma once

#include <cstdint>

namespace Engine {

// The engine's own analytics session: one 64-bit identifier a launch, carried by every typed
// analytics record so records of one run can be told from the next. Made on first use from the
// system's random source; tests pin it. Main thread.
class EngineAnalytics {
public:
    // Positive, and the same for the whole process.
    static std::int64_t SessionId();
    static void SetSessionIdForTests(std::int64_t id);
    // The next call makes a new identifier (a relaunch, for tests).
    static void Reset();
};

}  // namespace Engine
