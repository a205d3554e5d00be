#pragma once

#include "game/flow/ChoiceButtonKind.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/TemplateRef.h"

#include <optional>
#include <vector>

// The game's packaged template table (data asset under "Config"): the
// choice-button template of each button kind. Loaded on first use; the
// first asset found is kept; none is logged and reads as an empty table.
struct AssetsConfig {
    static constexpr const char* TYPE_NAME = "AssetsConfig";
    static void RegisterType();

    struct ChoicePanelType {
        static constexpr const char* TYPE_NAME = "AssetsConfig.ChoicePanelType";
        ChoiceButtonKind::ButtonTypes buttonTypes = ChoiceButtonKind::BLUE;
        Engine::TemplateRef button;
    };

    std::vector<ChoicePanelType> choicePanels;

    // The asset, loaded on first use; null when "Config" holds none.
    static const AssetsConfig* Instance();
    static void SetInstance(std::optional<AssetsConfig> config);
    static void Reset();

    // The template of the first entry of that kind; null when none has it.
    const Engine::TemplateRef* GetChoiceButtonModel(ChoiceButtonKind::ButtonTypes btnType) const;
};

template <>
struct Engine::FieldCodec<AssetsConfig::ChoicePanelType>
    : Engine::DataFieldCodec<AssetsConfig::ChoicePanelType> {};
