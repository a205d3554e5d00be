/*
 * Keeps one process-wide state (profile, call record, queued answers) behind a single mutex, and
 * answers device questions from it. Reads copy a value out under the lock. Plug-in calls pass
 * through RecordCall, which notes the call and asks the profile whether it fails; CallPlugin turns
 * that answer into an exception. Advertising-identifier requests are queued with their answer and
 * delivered by Poll after the lock is released. The mutex is not recursive, so code running under
 * it must not call back into Device.
 */
#include "platform/device/Device.h"

#include "platform/device/AndroidHapticFeedback.h"
#include "platform/device/HttpClient.h"
#include "platform/device/Log.h"
#include "platform/device/PluginCallError.h"
#include "platform/device/StoreReview.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace Platform {

namespace {

constexpr const char* ADVERTISING_IDENTIFIER_CALL = "AdvertisingIdentifier";
constexpr const char* NO_ADVERTISING_IDENTIFIER = "advertising identifier not available";

// The identifier, flag and error are fixed when the request is made; a profile change before the
// next Poll does not alter them.
struct PendingAnswer {
    Device::AdvertisingIdentifierCallback callback;
    std::string advertisingId;
    bool trackingEnabled;
    std::string error;
};

struct State {
    std::mutex mutex;
    DeviceProfile profile;
    std::vector<DeviceCall> calls;
    std::deque<PendingAnswer> answers;
};

// Built on first use, so code that runs during static initialisation can already call Device.
State& GetState() {
    static State state;
    return state;
}

// The plain auto return type makes the result a value, copied before the lock is released, so no
// caller is left with a reference into the shared profile.
template <class F>
auto Read(F&& read) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    return read(state.profile);
}

}  // namespace

DeviceProfile Device::Profile() {
    return Read([](const DeviceProfile& p) { return p; });
}

void Device::SetProfile(DeviceProfile profile) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.profile = std::move(profile);
}

void Device::EditProfile(const std::function<void(DeviceProfile&)>& change) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    change(state.profile);
}

NetworkReachability Device::InternetReachability() {
    return Read([](const DeviceProfile& p) { return p.reachability; });
}

std::string Device::DeviceModel() {
    return Read([](const DeviceProfile& p) { return p.deviceModel; });
}

std::string Device::OperatingSystem() {
    return Read([](const DeviceProfile& p) { return p.operatingSystem; });
}

std::string Device::ProcessorType() {
    return Read([](const DeviceProfile& p) { return p.processorType; });
}

int Device::SystemMemorySize() {
    return Read([](const DeviceProfile& p) { return p.systemMemorySize; });
}

SystemLanguage Device::GetSystemLanguage() {
    return Read([](const DeviceProfile& p) { return p.EffectiveSystemLanguage(); });
}

CultureInfo Device::CurrentCulture() {
    // Read has released the lock by the time Nearest runs; only the language string is copied
    // under it.
    return CultureInfo::Nearest(Read([](const DeviceProfile& p) { return p.language; }));
}

std::string Device::Region() {
    return Read([](const DeviceProfile& p) { return p.country; });
}

std::string Device::DeviceUniqueIdentifier() {
    return Read([](const DeviceProfile& p) { return p.deviceUniqueIdentifier; });
}

bool Device::RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback) {
    if (!callback) return false;
    // RecordCall takes the mutex itself, so it has to finish before the lock below is taken, or
    // this thread would deadlock.
    const bool fails = RecordCall(ADVERTISING_IDENTIFIER_CALL);
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    if (fails) {
        state.answers.push_back({std::move(callback), "", false, NO_ADVERTISING_IDENTIFIER});
    } else {
        state.answers.push_back({std::move(callback), state.profile.advertisingIdentifier,
                                 state.profile.trackingEnabled, ""});
    }
    return true;
}

void Device::Poll() {
    // Runs before the swap, so an identifier request made during this HTTP step is still answered
    // in the same Poll.
    HttpClient::Poll();
    // Only what was asked before this step; answers asked for inside a
    // callback wait for the next one.
    std::deque<PendingAnswer> due;
    {
        auto& state = GetState();
        std::lock_guard lock(state.mutex);
        // Swapping empties the shared queue in one step and lets the callbacks run without the
        // lock, so they may call Device themselves.
        due.swap(state.answers);
    }
    for (auto& answer : due) {
        // Caught per answer, so one callback throwing a std::exception does not cost the remaining
        // ones their answers.
        try {
            answer.callback(answer.advertisingId, answer.trackingEnabled, answer.error);
        } catch (const std::exception& e) {
            Log::Error("device", "advertising identifier callback failed: {}", e.what());
        }
    }
}

std::vector<DeviceCall> Device::Calls() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.calls;
}

void Device::ClearCalls() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.calls.clear();
}

bool Device::RecordCall(std::string name, std::vector<std::string> args) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    // Must be asked before name is moved into the record. The call is recorded whether it fails or
    // not.
    const bool fails = state.profile.Fails(name);
    state.calls.push_back({std::move(name), std::move(args), fails});
    return fails;
}

void Device::CallPlugin(std::string_view className, std::string_view method,
                        std::vector<std::string> args) {
    std::string name(className);
    // "DeviceLocation" with "GetCountry" gives "DeviceLocation.GetCountry"; an empty method leaves
    // the bare class name.
    if (!method.empty()) name = fmt::format("{}.{}", className, method);
    if (RecordCall(name, std::move(args))) {
        throw PluginCallError(fmt::format("plug-in call {} failed", name));
    }
}

namespace {

bool Holds(const DeviceProfile& p, std::string_view permission) {
    return std::find(p.grantedPermissions.begin(), p.grantedPermissions.end(), permission) !=
           p.grantedPermissions.end();
}

}  // namespace

bool Device::HoldsPermission(std::string_view permission) {
    return Read([&](const DeviceProfile& p) { return Holds(p, permission); });
}

void Device::AnswerPermissionRequest(std::string_view permission) {
    // Check and insertion share one lock, so two simultaneous requests cannot add the same
    // permission twice. Holds is used because HoldsPermission would lock again.
    EditProfile([&](DeviceProfile& p) {
        if (p.grantOnRequest && !Holds(p, permission))
            p.grantedPermissions.emplace_back(permission);
    });
}

void Device::Reset() {
    {
        auto& state = GetState();
        std::lock_guard lock(state.mutex);
        state.profile = DeviceProfile{};
        state.calls.clear();
        // Callbacks still waiting are dropped without being called.
        state.answers.clear();
    }
    HapticPulses::Clear();
    StoreReview::Reset();
}

}  // namespace Platform
