/*
 * Keeps one process-wide list of call names behind a mutex: Start appends to it, StartCount counts
 * its matches, Reset empties it, and Calls returns a copy that later calls cannot change.
 */
#include "platform/device/Broadcast.h"

#include <algorithm>
#include <mutex>

namespace Platform {

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> calls;
};

// Built on first use.
State& S() {
    static State s;
    return s;
}

}  // namespace

void Broadcast::Start() {
    std::lock_guard lock(S().mutex);
    S().calls.emplace_back("Start");
}

std::vector<std::string> Broadcast::Calls() {
    std::lock_guard lock(S().mutex);
    return S().calls;
}

int Broadcast::StartCount() {
    std::lock_guard lock(S().mutex);
    return static_cast<int>(std::count(S().calls.begin(), S().calls.end(), "Start"));
}

void Broadcast::Reset() {
    std::lock_guard lock(S().mutex);
    S().calls.clear();
}

}  // namespace Platform
