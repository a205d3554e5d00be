#pragma once

#include "core/Events/HubEvent.h"

namespace ZBGDPR {

// The consent decision as the tracking services hear it: can-track at every
// evaluation, and the same value again 2 s of game time later.
class GDPREvents {
public:
    using CanTrackEvent = ZBCore::Events::HubEvent<bool>;

    static inline CanTrackEvent GDPRCanTrackEvent;
    static inline CanTrackEvent DelayedGDPRCanTrackEvent;

    static void SendGDPRCanTrackEvent(bool canTrack) { GDPRCanTrackEvent.Raise(canTrack); }
    static void SendDelayedGDPRCanTrackEvent(bool canTrack) {
        DelayedGDPRCanTrackEvent.Raise(canTrack);
    }

    static void Reset() {
        GDPRCanTrackEvent.Clear();
        DelayedGDPRCanTrackEvent.Clear();
    }
};

}  // namespace ZBGDPR
