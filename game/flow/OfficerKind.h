#pragma once

#include "platform/engine/EnumNames.h"

#include <cstdint>

// The officers to pick from, as a base CharacterSelectionOfficer takes them
// from (so they read CharacterSelectionOfficer::MALE) while the game's event
// hub, whose selection events carry them, can name them without officer
// selection.
struct OfficerKind {
    enum OfficerType : std::int32_t { NONE = 0, MALE = 1, FEMALE = 2 };
};

template <>
struct Engine::EnumNames<OfficerKind::OfficerType> {
    using E = OfficerKind::OfficerType;
    static constexpr EnumName<E> NAMES[] = {
        {"NONE", E::NONE}, {"MALE", E::MALE}, {"FEMALE", E::FEMALE}};
};
