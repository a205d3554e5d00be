#pragma once

#include "platform/device/PluginCallError.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Platform {

// Stand-in for Android's haptic feedback as the game reaches it: a static
// constant of android.view.HapticFeedbackConstants, and the engine's player
// view (found through the current activity) whose performHapticFeedback
// gives the vibration. Each call is recorded in Device::Calls
// ("HapticFeedbackConstants.VIRTUAL_KEY", "PlayerView",
// "PlayerView.performHapticFeedback") and throws PluginCallError when the
// profile's failingCalls names it or its class; each vibration is also kept
// as a pulse, in order. Any thread.
class HapticFeedbackConstants {
public:
    static constexpr const char* CLASS_NAME = "HapticFeedbackConstants";
    // Android's value of the one constant this game uses.
    static constexpr int VIRTUAL_KEY = 1;

    // The static int field of that name; 0 for a field Android does not have.
    static int GetStaticInt(std::string_view field);
};

class AndroidPlayerView {
    struct Token {};

public:
    static constexpr const char* CLASS_NAME = "PlayerView";

    // The current activity's player view.
    static std::shared_ptr<const AndroidPlayerView> FromCurrentActivity();
    explicit AndroidPlayerView(Token) {}

    // A vibration of the feedback kind; true, as a view that handles it answers.
    bool PerformHapticFeedback(int feedbackConstant) const;
};

struct HapticPulse {
    int feedbackConstant = 0;
    std::uint64_t sequence = 0;  // 1 for the first pulse since the last reset
    friend bool operator==(const HapticPulse&, const HapticPulse&) = default;
};

class HapticPulses {
public:
    // Every vibration given, oldest first.
    static std::vector<HapticPulse> All();
    static std::size_t Count();
    // Forgets them (Device::Reset does it too).
    static void Clear();
};

}  // namespace Platform
