#pragma once

#include <cstdint>

// One of the officers to pick from on the character-select stage.
class CharacterSelectionOfficer {
public:
    enum OfficerType : std::int32_t { NONE = 0, MALE = 1, FEMALE = 2 };
};
