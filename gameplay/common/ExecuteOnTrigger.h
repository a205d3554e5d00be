#pragma once

#include "gameplay/common/ColliderEvent.h"
#include "platform/engine/Component.h"

namespace ZBGameplay {

// Relays the start of each trigger contact of its object to the listeners
// set up in its file, with the other collider.
//
// Life cycle, as Engine::Component, and:
//   OnTriggerEnter   m_events with the other collider.
// Main thread only.
class ExecuteOnTrigger final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.ExecuteOnTrigger";
    static void RegisterType();

    void OnTriggerEnter(Engine::Collider& other) override { m_events.Invoke(other); }

    ColliderEvent& events() { return m_events; }

private:
    ColliderEvent m_events;
};

// The same for 2D trigger contacts.
class ExecuteOnTrigger2D final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.ExecuteOnTrigger2D";
    static void RegisterType();

    void OnTriggerEnter2D(Engine::Collider2D& other) override { m_events.Invoke(other); }

    Collider2DEvent& events() { return m_events; }

private:
    Collider2DEvent m_events;
};

}  // namespace ZBGameplay
