#pragma once

#include "game/flow/ChoiceButtonKind.h"
#include "platform/engine/FieldCodec.h"

#include <string>

// One decision of a level's police scene, one stage each, in stage order
// (LevelData::decisionsList). The plain texts are authoring notes; the
// screens show the localised keys.
struct Decision {
    static constexpr const char* TYPE_NAME = "Decision";
    static void RegisterType();

    std::string name = "Stage";
    ChoiceButtonKind::ButtonTypes buttonType = ChoiceButtonKind::BLUE;
    std::string passBtnText;
    std::string passBtnTextLocalisedKey;
    std::string failBtnText;
    std::string failBtnTxtLocalisedKey;
    bool taserEnabled = false;
    bool reverseBtnOrder = false;  // the fail button comes first
};

template <>
struct Engine::FieldCodec<Decision> : Engine::DataFieldCodec<Decision> {};
