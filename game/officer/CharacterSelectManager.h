#pragma once

#include "core/Utils/MonoSingleton.h"

// Officer selection's scene singleton. It decides whether the first-run
// character selection is due; the rest of the officer flow hangs on it.
class CharacterSelectManager final : public ZBCore::Utils::MonoSingleton<CharacterSelectManager> {
public:
    static constexpr const char* TYPE_NAME = "CharacterSelectManager";
    static void RegisterType();

    // True only on the first level with no officer ever chosen (saved
    // "GENDER" empty); any later level counts as chosen.
    static bool NoGenderSelected();

protected:
    void Init() override {}
};
