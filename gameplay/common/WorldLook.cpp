/*
 * Copies a scene component's stored look into the global render settings, from OnCreate and on
 * each later call of Apply.
 */
#include "gameplay/common/WorldLook.h"

namespace ZBGameplay {

void WorldLook::OnCreate() {
    Apply();
}

void WorldLook::Apply() const {
    using Engine::RenderSettings;
    RenderSettings::SetSkybox(m_skybox.shared.Get());
    RenderSettings::SetSun(m_sun.Get());
    RenderSettings::SetAmbientMode(m_ambientMode);
    RenderSettings::SetAmbientSkyColor(m_ambientSkyColor);
    RenderSettings::SetAmbientEquatorColor(m_ambientEquatorColor);
    RenderSettings::SetAmbientGroundColor(m_ambientGroundColor);
    RenderSettings::SetAmbientIntensity(m_ambientIntensity);
    // The other fog values are written even when fog is off, so none set earlier by another scene
    // stay behind.
    RenderSettings::SetFog(m_fog);
    RenderSettings::SetFogColor(m_fogColor);
    RenderSettings::SetFogMode(m_fogMode);
    RenderSettings::SetFogDensity(m_fogDensity);
    RenderSettings::SetFogStartDistance(m_fogStart);
    RenderSettings::SetFogEndDistance(m_fogEnd);
}

}  // namespace ZBGameplay
