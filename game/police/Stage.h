#pragma once

#include <cstdint>

// One stage of a police scene: the timelines its decision plays. The pass
// states say what a choice does to the stage; the hub's decision and
// stage-number events carry them, and the chase never reads them.
class Stage {
public:
    enum StagePassStates : std::int32_t {
        NONE = 0,        // no input; never raised
        NEXT_STAGE = 1,  // the stage's pass choice
        FAIL = 2,        // the stage's fail choice
        TASER = 3,       // the taser choice
        RESTART = 4,     // continue the stage after a fail
        COUNT = 5        // the number of states; never raised
    };
};
