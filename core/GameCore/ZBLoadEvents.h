#pragma once

#include "core/Events/HubEvent.h"

namespace ZBGameCore::Events {

// Raised by the load manager each time it finds nothing left to wait for.
class ZBLoadEvents {
public:
    static inline ZBCore::Events::HubEvent<> LoadScreenClosedEvent;

    static void SendLoadScreenClosedEvent() { LoadScreenClosedEvent.Raise(); }

    static void Reset() { LoadScreenClosedEvent.Clear(); }
};

}  // namespace ZBGameCore::Events
