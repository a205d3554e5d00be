#pragma once

#include "game/flow/OfficerKind.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <string_view>

class PoliceOfficer;
namespace Engine {
class Camera;
}

// One of the officers to pick from on the character-select stage. A tap on
// its collider (a ray from the main camera through the pointer) selects it:
// it steps forward and tells the hub, and the officer selected before steps
// back. Picking ends once the choice is confirmed.
//
// Life cycle: OnCreate subscribes to OfficerSelected and
// CharacterSelectConfirmed; OnFirstFrame takes the main camera; OnUpdate
// casts the ray in the frame the primary pointer went down; OnDestroy
// unsubscribes. Main thread only.
class CharacterSelectionOfficer final : public Engine::Component, public OfficerKind {
public:
    static constexpr const char* TYPE_NAME = "CharacterSelectionOfficer";
    static constexpr float MAX_DISTANCE = 1000.0f;
    static void RegisterType();

    // "NONE", "MALE" or "FEMALE": the saved form of a choice.
    static std::string_view TypeName(OfficerType type);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // A tap on this officer (see the class comment for what it ignores).
    void Selected();
    void PlayAnim(bool selected);
    // The UI takes the press: it lands on a button, which becomes the selected object.
    static bool IsOverUIButton();

    OfficerType officerType() const { return m_officerType; }
    bool isSelected() const { return m_selected; }
    bool isOver() const { return m_isOver; }

private:
    void GameplayEvents_OfficerSelected(OfficerType type, bool active);
    void GameplayEvents_CharacterSelectConfirmed(OfficerType type, bool active);

    OfficerType m_officerType = NONE;
    Engine::Ref<PoliceOfficer> m_policeOfficer;
    bool m_selected = false;
    bool m_selectedPrev = false;
    bool m_isOver = false;
    Engine::Ref<Engine::Camera> m_mainCam;
};
