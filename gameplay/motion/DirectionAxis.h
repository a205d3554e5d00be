#pragma once

#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

namespace ZBGameplay {

// The world axis of `axes` that a direction choice names (UP, DOWN, FORWARD,
// BACKWARD, LEFT, RIGHT); the movers each have their own enum of these names.
template <class Direction>
Engine::Vector3 DirectionAxis(const Engine::Transform& axes, Direction direction) {
    switch (direction) {
        case Direction::UP:
            return axes.up();
        case Direction::DOWN:
            return -axes.up();
        case Direction::FORWARD:
            return axes.forward();
        case Direction::BACKWARD:
            return -axes.forward();
        case Direction::LEFT:
            return -axes.right();
        case Direction::RIGHT:
            return axes.right();
    }
    return Engine::Vector3::zero();
}

}  // namespace ZBGameplay
