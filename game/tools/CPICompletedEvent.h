#pragma once

#include "core/Events/HubEvent.h"
#include "platform/engine/Component.h"

// The end of a capture take: the capture scene's animation, timeline or
// button sends it, and the capture pieces stop taking touches and show the
// capture's end screen.
class CPICompletedEvent final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CPICompletedEvent";
    static void RegisterType();

    using BasicDelegate = ZBCore::Events::HubEvent<>::Callback;
    static inline ZBCore::Events::HubEvent<> CPILevelComplete;

    static void Subscribe(ZBCore::Events::SubscriberId id, BasicDelegate callback) {
        CPILevelComplete.Subscribe(id, std::move(callback));
    }
    static void Unsubscribe(ZBCore::Events::SubscriberId id) { CPILevelComplete.Unsubscribe(id); }
    static void SendLevelCompleteEvent() { CPILevelComplete.Raise(); }

    // For animation and timeline events and buttons of the capture scene.
    void TriggerCompleteEvent() { SendLevelCompleteEvent(); }
};
