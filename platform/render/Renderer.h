#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render/Material.h"

#include <vector>

namespace Engine {

class WorldDrawList;
struct WorldView;

// A renderer's material: the one it is drawn with (shared, or its own
// instance) and, once made, its own instance.
struct MaterialSlot {
    Ref<Material> shared;
    Ref<Material> own;
};

// Base of what draws something of the world (meshes, sprites, lines) with a
// material. Data only: headless, nothing is drawn and nothing costs; the
// render system reads the enabled renderers when it draws a frame.
//
// Materials: sharedMaterial() is the one it is drawn with, often shared
// with other renderers (a packaged material). material() gives it a
// material of its own: on first access a copy of the shared one (white
// without one) named "<name> (Instance)", which becomes its shared material
// too; later accesses give the same one. Its own instance is destroyed with
// it; a copy of the renderer (GameObject::Instantiate) gets an instance of
// its own, a copy of the original's.
class Renderer : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    Material* sharedMaterial() const { return m_material.shared.Get(); }
    void SetSharedMaterial(Material* material) { m_material.shared = material; }
    Material* material();
    void SetMaterial(Material* material) { SetSharedMaterial(material); }
    // Its own instance, when material() has made one (and it is still alive).
    bool hasOwnMaterial() const { return m_material.own.Get() != nullptr; }

    // The colour it is drawn with before lighting: its material's (white without one).
    Color materialColor() const;

    // Where it is in the world.
    virtual Bounds bounds() const = 0;

    // Adds what it draws, seen by `view`, to a camera's list (WorldDrawList.h); only a frame
    // that is drawn asks.
    virtual void PopulateDrawList(WorldDrawList& list, const WorldView& view) const = 0;

    // Enabled renderers on active objects, in the order they were enabled.
    static const std::vector<Renderer*>& enabledRenderers();

protected:
    Renderer() = default;

    MaterialSlot m_material;
};

}  // namespace Engine
