/*
 * Imitates the Android haptic calls by reporting each to Device::CallPlugin and keeping the
 * vibrations in a list. That list and its counter are shared by the player view and HapticPulses,
 * under one mutex.
 */
#include "platform/device/AndroidHapticFeedback.h"

#include "platform/device/Device.h"

#include <mutex>
#include <string>

namespace Platform {

namespace {

struct Pulses {
    std::mutex mutex;
    std::vector<HapticPulse> pulses;
    std::uint64_t next = 1;
};

Pulses& State() {
    static Pulses state;
    return state;
}

}  // namespace

int HapticFeedbackConstants::GetStaticInt(std::string_view field) {
    Device::CallPlugin(CLASS_NAME, field);
    return field == "VIRTUAL_KEY" ? VIRTUAL_KEY : 0;
}

std::shared_ptr<const AndroidPlayerView> AndroidPlayerView::FromCurrentActivity() {
    Device::CallPlugin(CLASS_NAME);
    return std::make_shared<const AndroidPlayerView>(Token{});
}

bool AndroidPlayerView::PerformHapticFeedback(int feedbackConstant) const {
    // Comes before the pulse is stored, so a call that throws leaves no pulse and uses up no
    // sequence number.
    Device::CallPlugin(CLASS_NAME, "performHapticFeedback", {std::to_string(feedbackConstant)});
    Pulses& state = State();
    std::lock_guard lock(state.mutex);
    state.pulses.push_back({feedbackConstant, state.next++});
    return true;
}

std::vector<HapticPulse> HapticPulses::All() {
    Pulses& state = State();
    std::lock_guard lock(state.mutex);
    // The copy is made while the lock is still held, so callers own a consistent snapshot.
    return state.pulses;
}

std::size_t HapticPulses::Count() {
    Pulses& state = State();
    std::lock_guard lock(state.mutex);
    return state.pulses.size();
}

void HapticPulses::Clear() {
    Pulses& state = State();
    std::lock_guard lock(state.mutex);
    state.pulses.clear();
    // Numbering restarts with the empty list, keeping each pulse's sequence one above its index.
    state.next = 1;
}

}  // namespace Platform
