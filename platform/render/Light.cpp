/*
 * Keeps a static list that lights join when enabled and leave when disabled; the main light comes
 * from it unless an active sun is set.
 */
#include "platform/render/Light.h"

#include "platform/engine/GameObject.h"
#include "platform/render/RenderSettings.h"

#include <algorithm>

namespace Engine {

namespace {

std::vector<Light*>& Enabled() {
    static std::vector<Light*> lights;
    return lights;
}

}  // namespace

void Light::OnEnable() {
    Enabled().push_back(this);
}

void Light::OnDisable() {
    std::erase(Enabled(), this);
}

Vector3 Light::direction() const {
    return transform().forward();
}

const std::vector<Light*>& Light::enabledLights() {
    return Enabled();
}

Light* Light::MainLight() {
    if (Light* sun = RenderSettings::sun(); sun && sun->isActiveAndEnabled()) return sun;
    Light* best = nullptr;
    for (Light* l : Enabled()) {
        if (l->m_type != Type::Directional) continue;
        // Strictly greater, so of equally bright lights the one enabled first stays: intensities
        // 1, 2, 2 give the second.
        if (!best || l->m_intensity > best->m_intensity) best = l;
    }
    return best;
}

}  // namespace Engine
