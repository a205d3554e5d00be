#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

#include <vector>

namespace Engine {

// A light. The world is shaded by one light, the main light: the render
// settings' sun when set (and enabled), else the brightest enabled
// directional light. A directional light shines along its object's forward
// axis; spot and point lights are kept for the scenes that name them and do
// not shade.
class Light final : public Component {
public:
    enum class Type : int { Spot = 0, Directional = 1, Point = 2 };

    static void RegisterType();

    void OnEnable() override;
    void OnDisable() override;

    Type type() const { return m_type; }
    void SetType(Type type) { m_type = type; }
    const Color& color() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    float intensity() const { return m_intensity; }
    void SetIntensity(float intensity) { m_intensity = intensity; }
    float range() const { return m_range; }
    void SetRange(float range) { m_range = range; }

    // Where it shines, in world space (its forward axis).
    Vector3 direction() const;

    // Enabled lights on active objects, in the order they were enabled.
    static const std::vector<Light*>& enabledLights();
    // The light that shades the world, or null.
    static Light* MainLight();

private:
    Type m_type = Type::Directional;
    Color m_color{1.0f, 0.957f, 0.839f, 1.0f};
    float m_intensity = 1.0f;
    float m_range = 10.0f;
};

}  // namespace Engine
