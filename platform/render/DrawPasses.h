#pragma once

// The frame drawer's passes (internal; see FrameDrawer.h for what they draw).

#include "platform/engine/Rect.h"
#include "platform/render/FrameDrawer.h"
#include "platform/render/Gpu.h"

#include <string>

namespace Engine::detail {

struct DrawTarget {
    Gpu& gpu;
    const OutputMapping& output;
    FrameDrawer::Stats& stats;
    const std::string& overlay;  // drawn over the UI; "" for none
};

// A screen rectangle as GL's window coordinates of the target (lower-left
// origin), rounded out to whole pixels: for viewports and scissors.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
};
PixelBox ToTarget(const OutputMapping& output, const Rect& screenRect);

void DrawWorld(DrawTarget& target);
void DrawUI(DrawTarget& target);

}  // namespace Engine::detail
