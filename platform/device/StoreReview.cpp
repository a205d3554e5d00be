/*
 * Checks a store link, records and opens it, then plays the player's absence as one pause and one
 * resume. OpenStorePage only marks the visit as Leaving; Poll turns that into Away with the pause
 * notice, and later into None with the resume. The two share one State behind a mutex, and Reset
 * drops a visit without any notice.
 */
#include "platform/device/StoreReview.h"

#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/device/UrlOpener.h"

#include <mutex>
#include <string>

namespace Platform {

namespace {

constexpr const char* CATEGORY = "store-review";

enum class Visit { None, Leaving, Away };

struct State {
    std::mutex mutex;
    Visit visit = Visit::None;
    double awaySince = 0.0;
    double awayFor = 0.0;
};

State& GetState() {
    static State state;
    return state;
}

bool IsHttps(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) return false;
    }
    return true;
}

}  // namespace

bool StoreReview::OpenStorePage(std::string_view url) {
    if (!IsHttps(url) || !UrlOpener::IsAllowed(url)) {
        Log::Warning(CATEGORY, "refused to open the store page {:?}: only https pages open", url);
        return false;
    }
    if (Device::RecordCall(CALL_NAME, {std::string(url)})) {
        Log::Warning(CATEGORY, "{} {} failed", CALL_NAME, url);
        return false;
    }
    if (!UrlOpener::Open(url)) return false;
    Log::Info(CATEGORY, "{} {}", CALL_NAME, url);
    const DeviceProfile profile = Device::Profile();
    if (profile.launchUrls) return true;
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.visit = Visit::Leaving;
    // Taken now, so a later change of the profile does not alter a visit under way.
    state.awayFor = profile.storeVisitSeconds;
    return true;
}

void StoreReview::Poll(double realSeconds, const std::function<void(bool)>& pause) {
    auto& state = GetState();
    bool paused = false;
    {
        std::lock_guard lock(state.mutex);
        if (state.visit == Visit::Leaving) {
            state.visit = Visit::Away;
            // The absence is timed from this poll, not from the opening: paused at 10.0 with
            // awayFor 3.0, the game resumes at the first poll at or after 13.0.
            state.awaySince = realSeconds;
            paused = true;
        } else if (state.visit == Visit::Away && state.awayFor > 0.0 &&
                   realSeconds - state.awaySince >= state.awayFor) {
            state.visit = Visit::None;
            paused = false;
        } else {
            return;
        }
    }
    // Outside the lock: the notice runs the game's pause handlers.
    if (pause) pause(paused);
}

void StoreReview::Reset() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.visit = Visit::None;
    state.awaySince = 0.0;
    state.awayFor = 0.0;
}

}  // namespace Platform
