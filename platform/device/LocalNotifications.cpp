#include "platform/device/LocalNotifications.h"

#include <algorithm>
#include <mutex>

namespace Platform {

namespace {

struct State {
    std::mutex mutex;
    int nextId = 1;
    std::vector<LocalNotifications::Scheduled> pending;
    std::vector<std::string> calls;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

int LocalNotifications::Send(std::int64_t delaySeconds, const std::string& title,
                             const std::string& message, bool silent) {
    std::lock_guard lock(S().mutex);
    const int id = S().nextId++;
    S().pending.push_back({id, delaySeconds, title, message, silent});
    S().calls.emplace_back("Send");
    return id;
}

void LocalNotifications::Cancel(int id) {
    std::lock_guard lock(S().mutex);
    std::erase_if(S().pending, [id](const Scheduled& s) { return s.id == id; });
    S().calls.emplace_back("Cancel");
}

void LocalNotifications::CancelAll() {
    std::lock_guard lock(S().mutex);
    S().pending.clear();
    S().calls.emplace_back("CancelAll");
}

std::vector<LocalNotifications::Scheduled> LocalNotifications::Pending() {
    std::lock_guard lock(S().mutex);
    return S().pending;
}

std::vector<std::string> LocalNotifications::Calls() {
    std::lock_guard lock(S().mutex);
    return S().calls;
}

void LocalNotifications::Reset() {
    std::lock_guard lock(S().mutex);
    S().nextId = 1;
    S().pending.clear();
    S().calls.clear();
}

}  // namespace Platform
