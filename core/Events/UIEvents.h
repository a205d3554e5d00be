#pragma once

#include "core/Events/HubEvent.h"

namespace ZBCore::Events {

// Pop-ups opening and closing, with the number open after the change.
class UIEvents {
public:
    using BasicEvent1ArgInt = HubEvent<int>;

    static inline BasicEvent1ArgInt PopUpShown;
    static inline BasicEvent1ArgInt PopUpClosed;

    static void SendPopUpShownEvent(int totalActivePopUps) { PopUpShown.Raise(totalActivePopUps); }
    static void SendPopUpClosedEvent(int totalActivePopUps) {
        PopUpClosed.Raise(totalActivePopUps);
    }

    static void Reset() {
        PopUpShown.Clear();
        PopUpClosed.Clear();
    }
};

}  // namespace ZBCore::Events
