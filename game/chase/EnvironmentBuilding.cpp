/*
 * Switches a building's assigned base object off and on; while no base is set, both calls do
 * nothing.
 */
#include "game/chase/EnvironmentBuilding.h"

#include "platform/engine/ComponentRegistry.h"

void EnvironmentBuilding::RegisterType() {
    Engine::ComponentRegistry::Register<EnvironmentBuilding>(TYPE_NAME).Field(
        "m_buildingBase", &EnvironmentBuilding::m_buildingBase);
}

void EnvironmentBuilding::Hide() {
    if (Engine::GameObject* base = m_buildingBase.Get()) base->SetActive(false);
}

void EnvironmentBuilding::Show() {
    if (Engine::GameObject* base = m_buildingBase.Get()) base->SetActive(true);
}
