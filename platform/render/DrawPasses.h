#pragma once

// The frame drawer's passes (internal; see FrameDrawer.h for what they draw).

#include "platform/render/DrawSupport.h"
#include "platform/render/FrameDrawer.h"

namespace Engine::detail {

struct DrawTarget {
    SDL_Renderer* renderer;
    const OutputMapping& output;
    TextureCache& textures;
    TextCache& text;
    FrameDrawer::Stats& stats;
};

void DrawWorld(DrawTarget& target);
void DrawUI(DrawTarget& target);
void DrawSafeAreaMask(DrawTarget& target);

}  // namespace Engine::detail
