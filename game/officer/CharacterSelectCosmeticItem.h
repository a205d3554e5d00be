#pragma once

#include "game/officer/CosmeticItem.h"

// A part of a pick officer on the selection stage: it follows the skin tone
// like any cosmetic part but is always shown as the stage built it (being
// enabled does not hide it).
class CharacterSelectCosmeticItem final : public CosmeticItem {
public:
    static constexpr const char* TYPE_NAME = "CharacterSelectCosmeticItem";
    static void RegisterType();

    void OnEnable() override;
};
