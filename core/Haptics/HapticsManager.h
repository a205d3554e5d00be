#pragma once

#include "core/Haptics/HapticsBase.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

#include <functional>
#include <memory>

namespace ZBHaptics {

// Short vibrations, on the persistent object OBJECT_NAME: single haptics of
// a kind, bursts with random spacing, and a selection haptic whenever the
// player presses an interactive UI element. The player's switch
// ("haptic_enabled" in the haptics bucket, on when absent) is read at every
// use, so a change takes effect at once.
//
// Life cycle, as Engine::Component: Initialise once after it is added (the
// start-up object); each frame's late update gives the selection haptic when
// the primary touch went down (read from the engine, not the input
// controller) on a selectable UI object not tagged DONT_TRIGGER_TAG; a burst
// runs as a routine of this component.
class HapticsManager final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBHaptics.HapticsManager";
    static constexpr const char* OBJECT_NAME = "Haptics";
    static constexpr const char* KEY_ENABLED = "haptic_enabled";
    static constexpr const char* ANALYTICS_NAME = "Haptics";
    // UI elements with this tag give no selection haptic.
    static constexpr const char* DONT_TRIGGER_TAG = "DontTriggerHaptic";

    enum HapticType : int {
        SELECTION = 0,
        LIGHT = 1,
        MEDIUM = 2,
        HEAVY = 3,
        NOTIFICATION = 4,
        SUCCESS = 5,
        WARNING = 6,
        FAIL = 7
    };

    // Uniform numbers in [0, 1); a burst asks for a fresh one.
    using RandomSource = std::function<double()>;
    using RandomFactory = std::function<RandomSource()>;

    // Makes the Android back end and asks it whether the device is supported.
    void Initialise();
    // Another back end (tests, other platforms).
    void Initialise(std::unique_ptr<HapticsBase> haptics);

    // The player's switch, through the core access (default on).
    bool Enabled() const;
    // Writes it and records the toggle.
    void SetEnabled(bool enabled);
    bool Supported() const { return m_supported; }

    // Only with a back end, support and the switch on.
    void Trigger(HapticType type);
    // `hapticBurstAmount` haptics, each followed by a wait of
    // timeBetweenHapticsBurst × a random number in [0, 1) (real or game
    // time); the waits run even while the switch is off.
    Engine::RoutineHandle TriggerBurst(int hapticBurstAmount = 15,
                                       float timeBetweenHapticsBurst = 0.1f,
                                       HapticType hapticType = MEDIUM, bool useRealTime = false);

    // The selection haptic: after the frame's updates, so the UI has taken
    // the frame's press and the pressed button is the selected object.
    void OnLateUpdate() override;

    // Where bursts get their random numbers (default: a fresh generator seeded
    // from the system's random device). Empty restores the default.
    static void SetRandomFactory(RandomFactory factory);

    HapticsBase* backend() const { return m_haptics.get(); }

    static void RegisterType();

private:
    Engine::Routine Burst(int amount, float timeBetween, HapticType type, bool useRealTime,
                          RandomSource random);

    std::unique_ptr<HapticsBase> m_haptics;
    bool m_supported = false;
};

}  // namespace ZBHaptics
