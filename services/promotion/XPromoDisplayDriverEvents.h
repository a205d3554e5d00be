#pragma once

#include "core/Events/HubEvent.h"

namespace ZBXPromo::Events {

// How the promotion's on-screen widgets (skip, close and audio buttons, the duration
// counter) reach the stage that made them, and how a closed click-through view is told.
class XPromoDisplayDriverEvents {
public:
    using BasicEvent = ZBCore::Events::HubEvent<>;
    using StatusEvent = ZBCore::Events::HubEvent<bool>;

    static inline BasicEvent OnSkipButtonPressedEvent;
    static inline BasicEvent OnDurationTimerEndedEvent;
    static inline BasicEvent OnExitButtonPressedEvent;
    static inline StatusEvent OnAudioButtonClickedEvent;
    static inline BasicEvent OnDebugShowIDsClickedEvent;
    static inline BasicEvent OnDestroyedUniWebViewURLEvent;

    static void SendSkipButtonPressedEvent() { OnSkipButtonPressedEvent.Raise(); }
    static void SendDurationTimerEndedEvent() { OnDurationTimerEndedEvent.Raise(); }
    static void SendExitButtonPressedEvent() { OnExitButtonPressedEvent.Raise(); }
    static void SendOnAudioButtonClickedEvent(bool status) {
        OnAudioButtonClickedEvent.Raise(status);
    }
    static void SendOnDebugShowIDsClickedEvent() { OnDebugShowIDsClickedEvent.Raise(); }
    static void SendOnDestroyedUniWebViewURLEvent() { OnDestroyedUniWebViewURLEvent.Raise(); }

    // Drops every subscriber (tests).
    static void Reset() {
        OnSkipButtonPressedEvent.Clear();
        OnDurationTimerEndedEvent.Clear();
        OnExitButtonPressedEvent.Clear();
        OnAudioButtonClickedEvent.Clear();
        OnDebugShowIDsClickedEvent.Clear();
        OnDestroyedUniWebViewURLEvent.Clear();
    }
};

}  // namespace ZBXPromo::Events
