#pragma once

#include "platform/engine/Collider.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Event.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/PersistentCall.h"
#include "platform/engine/Ref.h"

namespace ZBGameplay {

// An event list set up in scene files, as a button's presses are, whose
// listeners receive the other collider of a contact: first the file's calls
// (each given the collider as its one argument, unless the file fixed its
// own arguments), then the code listening to `listeners`. File form, the
// same as a button's m_onClick:
//
//   "m_events": [{"target": {"ref": "Gate", "component": "Barrier"},
//                 "method": "OnCarPassed"}]
template <class C>
class ContactEvent {
public:
    Engine::PersistentCallList& persistentCalls() { return m_calls; }
    const Engine::PersistentCallList& persistentCalls() const { return m_calls; }
    Engine::Event<C&> listeners;

    void Invoke(C& other) {
        m_calls.Invoke({Engine::CallArg(Engine::Ref<Engine::Object>(&other))});
        listeners.Invoke(other);
    }

private:
    Engine::PersistentCallList m_calls;
};

// Taking a 3D collider.
class ColliderEvent final : public ContactEvent<Engine::Collider> {};
// Taking a 2D collider.
class Collider2DEvent final : public ContactEvent<Engine::Collider2D> {};

}  // namespace ZBGameplay

namespace Engine {

template <class E>
requires std::is_base_of_v<ZBGameplay::ContactEvent<Collider>, E> ||
    std::is_base_of_v<ZBGameplay::ContactEvent<Collider2D>, E>
struct FieldCodec<E> {
    static bool Read(const nlohmann::json& in, E& out, FieldContext& ctx) {
        return FieldCodec<PersistentCallList>::Read(in, out.persistentCalls(), ctx);
    }
};

// A copied object's event calls its copied targets; code listeners stay
// with the original.
template <class E>
requires std::is_base_of_v<ZBGameplay::ContactEvent<Collider>, E> ||
    std::is_base_of_v<ZBGameplay::ContactEvent<Collider2D>, E>
struct FieldCopy<E> {
    static constexpr bool REMAPS = true;
    static void Copy(const E& from, E& to, const CloneMap& map) {
        FieldCopy<PersistentCallList>::Copy(from.persistentCalls(), to.persistentCalls(), map);
    }
};

}  // namespace Engine
