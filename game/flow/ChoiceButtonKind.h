#pragma once

#include "platform/engine/EnumNames.h"

#include <cstdint>

// The kinds of choice button, as a base ChoicePanel takes them from (so they
// read ChoicePanel::BLUE) while the level data and the assets config can name
// them without the panel.
struct ChoiceButtonKind {
    enum ButtonTypes : std::int32_t { BLUE = 0 };
};

// The names files give the button kinds (level data, the assets config).
template <>
struct Engine::EnumNames<ChoiceButtonKind::ButtonTypes> {
    static constexpr EnumName<ChoiceButtonKind::ButtonTypes> NAMES[] = {
        {"BLUE", ChoiceButtonKind::BLUE}};
};
