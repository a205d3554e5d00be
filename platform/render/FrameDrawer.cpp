#include "platform/render/FrameDrawer.h"

#include "platform/engine/Screen.h"
#include "platform/render/DrawPasses.h"

#include <algorithm>

namespace Engine {

OutputMapping OutputMapping::Screen() {
    OutputMapping m;
    m.width = Engine::Screen::width();
    m.height = Engine::Screen::height();
    m.screenHeight = static_cast<float>(m.height);
    return m;
}

OutputMapping OutputMapping::Fit(int targetWidth, int targetHeight) {
    OutputMapping m;
    m.width = targetWidth;
    m.height = targetHeight;
    const float sw = static_cast<float>(Engine::Screen::width());
    const float sh = static_cast<float>(Engine::Screen::height());
    m.screenHeight = sh;
    if (sw <= 0.0f || sh <= 0.0f || targetWidth <= 0 || targetHeight <= 0) return m;
    m.scale = std::min(static_cast<float>(targetWidth) / sw, static_cast<float>(targetHeight) / sh);
    m.offset = {(static_cast<float>(targetWidth) - sw * m.scale) * 0.5f,
                (static_cast<float>(targetHeight) - sh * m.scale) * 0.5f};
    return m;
}

Vector2 OutputMapping::ToScreen(float targetX, float targetY) const {
    const float s = scale > 0.0f ? scale : 1.0f;
    return {(targetX - offset.x) / s, screenHeight - (targetY - offset.y) / s};
}

struct FrameDrawer::Impl {
    explicit Impl(SDL_Renderer* r) : renderer(r), textures(r), text(r) {}
    SDL_Renderer* renderer;
    detail::TextureCache textures;
    detail::TextCache text;
    Stats stats;
};

FrameDrawer::FrameDrawer(SDL_Renderer* renderer) : m_impl(std::make_unique<Impl>(renderer)) {}

FrameDrawer::~FrameDrawer() = default;

void FrameDrawer::Draw(const OutputMapping& output) {
    Impl& d = *m_impl;
    d.stats = {};
    SDL_RenderSetClipRect(d.renderer, nullptr);
    SDL_SetRenderDrawBlendMode(d.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
    SDL_RenderClear(d.renderer);
    detail::DrawTarget target{d.renderer, output, d.textures, d.text, d.stats};
    detail::DrawWorld(target);
    detail::DrawUI(target);
    detail::DrawSafeAreaMask(target);
    d.textures.EndFrame();
    d.text.EndFrame();
    d.stats.textures = d.textures.size() + d.text.size();
}

const FrameDrawer::Stats& FrameDrawer::stats() const {
    return m_impl->stats;
}

}  // namespace Engine
