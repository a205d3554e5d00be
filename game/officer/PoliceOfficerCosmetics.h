#pragma once

#include "game/officer/CharacterSelectionOfficer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Engine {
class GameObject;
}

// Which body an officer model shows (male or female, from the saved choice
// or the officer just tapped) and which of that body's cosmetic parts the
// equipped cosmetic switches on; the other body's parts are all off.
//
// Life cycle: OnCreate subscribes to OfficerSelected (the tapped officer's
// body is shown); OnFirstFrame shows the saved choice's; OnDestroy
// unsubscribes. Main thread only.
class PoliceOfficerCosmetics final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "PoliceOfficerCosmetics";
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

    // NONE: the saved choice (male when there is none).
    void UpdateCosmetics(CharacterSelectionOfficer::OfficerType forceGender);

private:
    void GameplayEvents_OfficerSelected(CharacterSelectionOfficer::OfficerType type, bool active);

    Engine::Ref<Engine::GameObject> m_maleSkins;
    Engine::Ref<Engine::GameObject> m_femaleSkins;
};
