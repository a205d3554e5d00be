#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

// A building of the chase scene that the building hider can take out of
// sight when it stands between the camera and the player car: only its base
// object goes (the template splits the building). Its colliders must lie
// outside the base, or hiding the base would end their overlaps.
class EnvironmentBuilding final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "EnvironmentBuilding";
    static void RegisterType();

    void Hide();
    void Show();

    Engine::GameObject* buildingBase() const { return m_buildingBase.Get(); }
    void SetBuildingBase(Engine::GameObject* base) { m_buildingBase = base; }

private:
    Engine::Ref<Engine::GameObject> m_buildingBase;
};
