#pragma once

#include "platform/engine/Vector2.h"

namespace ZBGameplay {

// A receiver of VirtualJoystick's drag: ControlStart at a press,
// ControlChanged with the stick's offset (fractions of the screen width,
// at most the follow distance times the factor) while dragging, ControlStop
// at the release.
class IJoyControllable {
public:
    virtual ~IJoyControllable() = default;
    virtual void ControlChanged(Engine::Vector2 offset) = 0;
    virtual void ControlStop() = 0;
    virtual void ControlStart() = 0;
};

}  // namespace ZBGameplay
