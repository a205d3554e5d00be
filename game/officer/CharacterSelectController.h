#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <vector>

namespace Engine {
class GameObject;
class VirtualCamera;
}  // namespace Engine

// The selection stage's camera switch and its pick officers: the gender
// camera films the two officers to pick from, the player camera the player's
// side of the home screen; the one given the active priority is live.
class CharacterSelectController final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CharacterSelectController";
    static void RegisterType();

    void UseGenderCam();
    void UsePlayerCam();
    // Deactivates every officer to pick from.
    void HideGenderSelectOfficers();

    std::int32_t ACTIVE_CAM_PRIORITY = 10;
    std::int32_t INACTIVE_CAM_PRIORITY = 9;

private:
    void Prioritise(Engine::VirtualCamera* live, Engine::VirtualCamera* other);

    std::vector<Engine::Ref<Engine::GameObject>> m_genderSelectOfficers;
    Engine::Ref<Engine::VirtualCamera> m_genderCam;
    Engine::Ref<Engine::VirtualCamera> m_playerCam;
};
