/*
 * Records notification requests in memory in place of showing them. Send checks a request, gives
 * it the next id and puts it on the pending list; the cancel calls take entries off again, and
 * each of these calls leaves a journal entry, refused or not. List, journal and id counter sit in
 * one state behind one mutex, so they change together. No timer runs here: a delay is only stored,
 * and its passing removes nothing.
 */
#include "platform/device/LocalNotifications.h"

#include "platform/device/Log.h"

#include <algorithm>
#include <mutex>

namespace Platform {

namespace {

constexpr const char* CATEGORY = "notifications";

struct State {
    std::mutex mutex;
    int lastId = 0;
    std::vector<LocalNotifications::Notification> pending;
    std::vector<LocalNotifications::Call> calls;
};

// Built on first use, which the language makes thread-safe, so calls during static initialization
// work too.
State& GetState() {
    static State state;
    return state;
}

using Kind = LocalNotifications::Call::Kind;

}  // namespace

const std::vector<std::string>& LocalNotifications::SmallIcons() {
    static const std::vector<std::string> icons = {DEFAULT_SMALL_ICON};
    return icons;
}

int LocalNotifications::Send(std::chrono::milliseconds delay, std::string_view title,
                             std::string_view message, Color smallIconColor,
                             std::string_view smallIcon, bool silent) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    const auto& icons = SmallIcons();
    // A zero delay passes, and the icon must match a listed name exactly. A refusal leaves the
    // counter alone: from a fresh state, good, refused, good returns 1, -1, 2.
    if (delay.count() < 0 || std::find(icons.begin(), icons.end(), smallIcon) == icons.end()) {
        Log::Warning(CATEGORY, "notification '{}' refused: delay {} ms, icon '{}'", title,
                     delay.count(), smallIcon);
        state.calls.push_back({Kind::Send, -1});
        return -1;
    }
    const int id = ++state.lastId;
    state.pending.push_back({id, delay, std::string(title), std::string(message), smallIconColor,
                             std::string(smallIcon), silent});
    state.calls.push_back({Kind::Send, id});
    return id;
}

void LocalNotifications::Cancel(int id) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.pending, [id](const Notification& n) { return n.id == id; });
    // Journaled even when no pending entry had this id.
    state.calls.push_back({Kind::Cancel, id});
}

void LocalNotifications::CancelAll() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    // The id counter keeps running, so a later Send does not reuse a cancelled id.
    state.pending.clear();
    state.calls.push_back({Kind::CancelAll, -1});
}

std::vector<LocalNotifications::Notification> LocalNotifications::Pending() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.pending;
}

std::vector<LocalNotifications::Call> LocalNotifications::Calls() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.calls;
}

void LocalNotifications::Reset() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.lastId = 0;
    state.pending.clear();
    state.calls.clear();
}

}  // namespace Platform
