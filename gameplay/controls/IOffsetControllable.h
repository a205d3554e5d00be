#pragma once

#include "platform/engine/Vector2.h"

namespace ZBGameplay {

// A receiver of OffsetControl's drag: ControlStart at a press,
// ControlChanged with the offset (fractions of the screen width) while
// dragging, ControlStop at the release.
class IOffsetControllable {
public:
    virtual ~IOffsetControllable() = default;
    virtual void ControlChanged(Engine::Vector2 offset) = 0;
    virtual void ControlStop() = 0;
    virtual void ControlStart() = 0;
};

}  // namespace ZBGameplay
