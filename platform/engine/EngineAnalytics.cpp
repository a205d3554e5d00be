#include "platform/engine/EngineAnalytics.h"

#include <random>

namespace Engine {

namespace {
std::int64_t s_sessionId = 0;
}

std::int64_t EngineAnalytics::SessionId() {
    if (s_sessionId == 0) {
        std::random_device device;
        std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) | device();
        // Above 2^53, so any writer that rounds through a double shows at once.
        s_sessionId = static_cast<std::int64_t>((bits >> 2) | (std::uint64_t{1} << 60));
    }
    return s_sessionId;
}

void EngineAnalytics::SetSessionIdForTests(std::int64_t id) {
    s_sessionId = id;
}

void EngineAnalytics::Reset() {
    s_sessionId = 0;
}

}  // namespace Engine
