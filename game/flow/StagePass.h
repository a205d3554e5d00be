#pragma once

#include <cstdint>

// What a choice does to a police-scene stage, as a base Stage takes them
// from (so they read Stage::NEXT_STAGE) while the game's event hub, whose
// decision and stage-number events carry them, can name them without the
// police scene.
struct StagePass {
    enum StagePassStates : std::int32_t {
        NONE = 0,        // no input; never raised
        NEXT_STAGE = 1,  // the stage's pass choice
        FAIL = 2,        // the stage's fail choice
        TASER = 3,       // the taser choice
        RESTART = 4,     // continue the stage after a fail
        COUNT = 5        // the number of states; never raised
    };
};
