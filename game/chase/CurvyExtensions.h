#pragma once

#include "platform/engine/Vector3.h"

namespace ZBGameplay {
class Spline;
}

// Small spline helpers of the chase.
class CurvyExtensions {
public:
    // The spline's point at tf moved sideways by laneOffset: positive to the
    // right of the spline's direction, as a car's lane position.
    static Engine::Vector3 PositionFromTF(const ZBGameplay::Spline& spline, float laneOffset,
                                          float tf);
};
