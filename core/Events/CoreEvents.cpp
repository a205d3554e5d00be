/*
 * Empties the core's shared events in one call; each stays usable afterwards, and a later
 * subscription starts a fresh list.
 */
#include "core/Events/CoreEvents.h"

namespace ZBCore::Events {

void CoreEvents::Reset() {
    SystemBackPressed.Clear();
    PopupShown.Clear();
    PopupClosed.Clear();
    highPriorityOnApplicationPause.Clear();
    lowPriorityOnApplicationPause.Clear();
    highPriorityOnApplicationQuit.Clear();
    lowPriorityOnApplicationQuit.Clear();
    newPlayRecorded.Clear();
    OnIDFACompleted.Clear();
}

}  // namespace ZBCore::Events
