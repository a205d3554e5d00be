#pragma once

#include "platform/engine/Rect.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Texture.h"
#include "platform/ui/Graphic.h"

namespace Engine::UI {

// A texture shown as it is, filling its rectangle and tinted by its colour:
// for pictures made or changed while the game runs (a video frame, a
// camera's view, a downloaded picture) where a sprite, made once, would not
// do. The texture is shared: whoever owns it may change its pixels and the
// renderer uploads them again when its version moves on. uvRect is the part
// of the texture shown, in fractions of it, from its top-left corner (x
// right, y down, as DrawVertex::uv reads): (0, 0, 1, 1) is all of it; a
// negative width or height mirrors it. Without a texture it is a plain quad
// of its colour.
class RawImage final : public Graphic {
public:
    static void RegisterType();

    const TexturePtr& texture() const { return m_texture; }
    void SetTexture(TexturePtr texture) {
        m_renderTexture.reset();
        m_texture = std::move(texture);
    }
    // Shows what is drawn into the render texture, and keeps it alive.
    void SetTexture(RenderTexturePtr target) {
        m_texture = target ? target->texture() : nullptr;
        m_renderTexture = std::move(target);
    }
    const RenderTexturePtr& renderTexture() const { return m_renderTexture; }
    const Rect& uvRect() const { return m_uvRect; }
    void SetUVRect(const Rect& uv) { m_uvRect = uv; }

    void PopulateDrawList(DrawList& list, const DrawContext& context) const override;

private:
    TexturePtr m_texture;
    RenderTexturePtr m_renderTexture;
    Rect m_uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace Engine::UI
