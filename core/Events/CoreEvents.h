#pragma once

#include "core/Events/HubEvent.h"

namespace ZBCore::UI {
class PopUpBase;
}

namespace ZBCore::Events {

// The core's events: pop-ups, the back key, the application's pause and quit
// notices framed around the save (high priority before it, low priority
// after it), new plays and the advertising-identifier prompt. Raised on the
// main thread by the Send methods; subscribe from anywhere.
class CoreEvents {
public:
    // Nothing in this system raises it (no platform key is mapped to it).
    static inline HubEvent<> SystemBackPressed;
    static inline HubEvent<UI::PopUpBase*> PopupShown;
    static inline HubEvent<UI::PopUpBase*> PopupClosed;
    static inline HubEvent<bool> highPriorityOnApplicationPause;
    static inline HubEvent<bool> lowPriorityOnApplicationPause;
    static inline HubEvent<> highPriorityOnApplicationQuit;
    static inline HubEvent<> lowPriorityOnApplicationQuit;
    static inline HubEvent<> newPlayRecorded;
    static inline HubEvent<> OnIDFACompleted;

    static void SendSystemBackPressedEvent() { SystemBackPressed.Raise(); }
    static void SendPopupShownEvent(UI::PopUpBase* popUpBase) { PopupShown.Raise(popUpBase); }
    static void SendPopupClosedEvent(UI::PopUpBase* popUpBase) { PopupClosed.Raise(popUpBase); }
    static void SendHighPriorityOnApplicationPauseEvent(bool pause) {
        highPriorityOnApplicationPause.Raise(pause);
    }
    static void SendLowPriorityOnApplicationPauseEvent(bool pause) {
        lowPriorityOnApplicationPause.Raise(pause);
    }
    static void SendHighPriorityOnApplicationQuitEvent() { highPriorityOnApplicationQuit.Raise(); }
    static void SendLowPriorityOnApplicationQuitEvent() { lowPriorityOnApplicationQuit.Raise(); }
    static void SendNewPlayRecordedEvent() { newPlayRecorded.Raise(); }
    static void SendOnIDFACompleted() { OnIDFACompleted.Raise(); }

    // Drops every subscriber (tests).
    static void Reset();
};

}  // namespace ZBCore::Events
