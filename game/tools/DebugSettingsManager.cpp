/*
 * Flips the two debug switches and answers the game's ads question; only the spline switch
 * announces its change, while ads are asked for on demand.
 */
#include "game/tools/DebugSettingsManager.h"

#include "game/flow/GameDebugEvents.h"
#include "platform/engine/ComponentRegistry.h"

void DebugSettingsManager::RegisterType() {
    Engine::ComponentRegistry::Register<DebugSettingsManager>(TYPE_NAME)
        .Field("m_adsEnabled", &DebugSettingsManager::m_adsEnabled)
        .Field("m_splineVisualEnabled", &DebugSettingsManager::m_splineVisualEnabled);
}

bool DebugSettingsManager::ToggleAds() {
    m_adsEnabled = !m_adsEnabled;
    return m_adsEnabled;
}

bool DebugSettingsManager::ToggleSplineVisuals() {
    m_splineVisualEnabled = !m_splineVisualEnabled;
    // Sent after the flip, so listeners that read the getter see the new value.
    GameDebugEvents::SendSplineVisualChangedEvent(m_splineVisualEnabled);
    return m_splineVisualEnabled;
}

bool DebugSettingsManager::AdsEnabled() {
    const DebugSettingsManager* debug = Instance();
    return !debug || debug->adsEnabled();
}
