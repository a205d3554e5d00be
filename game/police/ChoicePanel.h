#pragma once

#include "platform/engine/EnumNames.h"

#include <cstdint>

// The police scene's choice panel: the buttons of the current stage's
// decision. Its button kinds pick the button template (AssetsConfig).
class ChoicePanel {
public:
    enum ButtonTypes : std::int32_t { BLUE = 0 };
};

// The names files give the button kinds (level data, the assets config).
template <>
struct Engine::EnumNames<ChoicePanel::ButtonTypes> {
    static constexpr EnumName<ChoicePanel::ButtonTypes> NAMES[] = {{"BLUE", ChoicePanel::BLUE}};
};
