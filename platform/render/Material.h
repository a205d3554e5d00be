#pragma once

#include "platform/engine/Asset.h"
#include "platform/engine/Color.h"
#include "platform/engine/Texture.h"

#include <string>
#include <string_view>

namespace Engine {

// How a renderer's surface looks: its main colour (alpha included). A
// material is an engine asset (Asset.h), shared by every renderer that
// names it: a packaged material file is made once and shared, and a change
// to a shared material shows on all of them. A renderer that must look
// different on its own asks for its own instance (Renderer::material()).
//
// Beside the colour: a picture multiplied by it (mainTexture, sampled by the
// mesh's texture coordinates), light it gives off whatever the lighting
// (emission, added after shading, before fog), and the queue it is drawn in
// (RenderQueue). Materials in the transparent queue, or whose colour's alpha
// is below 1, are blended and drawn back to front after the solid ones.
//
// Packaged material files are data assets (Templates.h):
//   {"type": "Material", "fields": {"color": [0.2, 0.2, 0.25, 1],
//    "texture": "Sprites/road", "emission": [0, 0, 0, 1], "renderQueue": "Geometry"}}
class Material final : public Asset {
public:
    static constexpr const char* TYPE_NAME = "Material";
    static constexpr const char* INSTANCE_SUFFIX = " (Instance)";

    // Drawing order of the world's queues, lowest first.
    enum class RenderQueue : int {
        Background = 1000,
        Geometry = 2000,
        AlphaTest = 2450,
        Transparent = 3000,
        Overlay = 4000,
    };

    static Material* Create(const Color& color = Color::white(), std::string name = {});
    // A copy named "<name> (Instance)".
    static Material* Instantiate(const Material& source);
    // The packaged material at that path ("Materials/Road"), made on the first
    // load and shared from then on; null (logged) when it is missing or damaged.
    static Material* Load(std::string_view path);

    const Color& color() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    const TexturePtr& mainTexture() const { return m_texture; }
    void SetMainTexture(TexturePtr texture) { m_texture = std::move(texture); }
    const Color& emission() const { return m_emission; }
    void SetEmission(const Color& emission) { m_emission = emission; }
    RenderQueue renderQueue() const { return m_queue; }
    void SetRenderQueue(RenderQueue queue) { m_queue = queue; }
    // Blended: in the transparent queue or above, or see-through colour.
    bool transparent() const {
        return static_cast<int>(m_queue) >= static_cast<int>(RenderQueue::Transparent) ||
               m_color.a < 1.0f;
    }

private:
    friend class Asset;
    Material() = default;

    Color m_color = Color::white();
    TexturePtr m_texture;
    Color m_emission = Color::clear();
    RenderQueue m_queue = RenderQueue::Geometry;
};

// What a packaged material file holds.
struct MaterialData {
    Color color = Color::white();
    std::string texture;  // a packaged picture's path, "" for none
    Color emission = Color::clear();
    Material::RenderQueue renderQueue = Material::RenderQueue::Geometry;

    // A material made from these fields (its texture loaded).
    Material* Make(std::string name = {}) const;
};

}  // namespace Engine
