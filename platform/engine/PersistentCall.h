#pragma once

#include "platform/engine/Methods.h"
#include "platform/engine/Ref.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Engine {

// A call that a scene or template file sets up for later: a method, by its
// registered name, of one component, or a message to one object (to each of
// its components that has the method, as Methods::SendMessage). Buttons,
// animation events and the like keep these in fields and invoke them when
// they fire. File form (see Templates.h):
//
//   {"target": {"ref": "Canvas/Sound", "component": "ZBGameplay.SoundToggleWidget"},
//    "method": "OnMusicTogglePressed", "args": [true]}
//
// GameObject::Instantiate points a call whose target is in the copied tree
// at the target's copy.
struct PersistentCall {
    Ref<Object> target;  // a component, or a GameObject for a message
    std::string method;
    CallArgs args{};
    // The file gave "args": those are passed. Otherwise the event's own
    // (Invoke's `given`, e.g. a toggle's new value), or none to a method
    // that takes none.
    bool fixedArgs = false;

    // False (logged) when the target is gone, has no such method, refuses the
    // arguments or throws.
    bool Invoke(const CallArgs& given = {}) const;
};

// The calls of one event (a button's press), in file order. One that fails is
// logged and the rest still run, even when one destroys the list's owner.
struct PersistentCallList {
    std::vector<PersistentCall> calls;

    void Invoke(const CallArgs& given = {}) const;
    bool empty() const { return calls.empty(); }
    std::size_t size() const { return calls.size(); }
};

}  // namespace Engine
