#pragma once

#include <cstdint>

// The police scene's choice panel: the buttons of the current stage's
// decision. Its button kinds pick the button template (AssetsConfig).
class ChoicePanel {
public:
    enum ButtonTypes : std::int32_t { BLUE = 0 };
};
