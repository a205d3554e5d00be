#pragma once

#include "gameplay/common/GameBinding.h"

// Which reward button was pressed: COLLECT 1, DOUBLE 2, TRIPLE 3. The value
// is also the earnings multiplier of the press. It is the toolkit's own type,
// so the offline-earnings pop-up and the level-complete screen read the
// same presses.
using ButtonTypePressed = ZBGameplay::IVideoEarningsButtons::ButtonTypePressed;

// "COLLECT", "DOUBLE" or "TRIPLE" (the level-complete record's button); ""
// for any other value.
const char* ToString(ButtonTypePressed type);
