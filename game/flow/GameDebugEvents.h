#pragma once

#include "core/Events/HubEvent.h"

// The game's debug hub: the debug settings' switch for the chase track's
// spline display. Main thread, as GameplayEvents.
class GameDebugEvents {
public:
    using BoolDelegate = ZBCore::Events::HubEvent<bool>;

    static inline BoolDelegate SplineVisualChangedEvent;
    static void SendSplineVisualChangedEvent(bool b) { SplineVisualChangedEvent.Raise(b); }

    // Drops every subscriber (tests).
    static void Reset() { SplineVisualChangedEvent.Clear(); }
};
