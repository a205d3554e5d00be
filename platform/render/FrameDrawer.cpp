/*
 * Maps the game's screen onto a drawing target and draws one frame there. An OutputMapping
 * converts between screen pixels, counted from the lower left, and target pixels, counted from the
 * upper left. FrameDrawer::Draw passes it to the world and UI passes, with the current context's
 * Gpu and the statistics they share. The world goes before the UI, either straight into the target
 * or through a smaller framebuffer stretched over it.
 */
#include "platform/render/FrameDrawer.h"

#include "platform/engine/Screen.h"
#include "platform/render/DrawPasses.h"

#include <algorithm>
#include <cmath>

namespace Engine {

OutputMapping OutputMapping::Screen() {
    OutputMapping m;
    m.width = Engine::Screen::width();
    m.height = Engine::Screen::height();
    m.screenHeight = static_cast<float>(m.height);
    return m;
}

// The smaller of the two ratios keeps the whole screen visible, and half of what is left over goes
// on either side. A 1920x1080 screen in a 1280x1024 target gets scale 2/3, covers 1280x720 and
// starts at offset (0, 152). When a size is empty, scale and offset keep their defaults.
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

// Undoes X() and Y(); a scale that is not positive counts as 1, so nothing is divided by zero.
Vector2 OutputMapping::ToScreen(float targetX, float targetY) const {
    const float s = scale > 0.0f ? scale : 1.0f;
    return {(targetX - offset.x) / s, screenHeight - (targetY - offset.y) / s};
}

namespace detail {

// Rounds the edges, not the size, so rectangles sharing an edge meet without a gap or an overlap.
PixelBox ToTarget(const OutputMapping& out, const Rect& r) {
    const float x0 = std::floor(out.X(r.xMin()) + 0.5f);
    const float x1 = std::floor(out.X(r.xMax()) + 0.5f);
    // Target rows count down from the top; GL's count up from the bottom.
    const float top = std::floor(out.Y(r.yMax()) + 0.5f);
    const float bottom = std::floor(out.Y(r.yMin()) + 0.5f);
    PixelBox b;
    b.x = static_cast<int>(x0);
    b.width = std::max(0, static_cast<int>(x1 - x0));
    b.y = out.height - static_cast<int>(bottom);
    b.height = std::max(0, static_cast<int>(bottom - top));
    return b;
}

}  // namespace detail

namespace {

// The mapping of a target that many times the size of `out`: the same picture, smaller.
OutputMapping Scaled(const OutputMapping& out, float s) {
    // The scale and offset follow the size after rounding, not `s` itself, so the picture still
    // fits its whole pixels.
    OutputMapping m = out;
    m.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(out.width) * s)));
    m.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(out.height) * s)));
    const float sx = static_cast<float>(m.width) / static_cast<float>(std::max(1, out.width));
    const float sy = static_cast<float>(m.height) / static_cast<float>(std::max(1, out.height));
    m.scale = out.scale * sy;
    m.offset = {out.offset.x * sx, out.offset.y * sy};
    return m;
}

// The scissor test and the write masks limit glClear too, so what an earlier pass left set must be
// undone first.
void ClearBlack() {
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

bool FrameDrawer::Draw(const OutputMapping& output, const Options& options) {
    m_stats = {};
    detail::Gpu* gpu = detail::Gpu::ForCurrentContext();
    if (!gpu) return false;
    GLint target = 0;
    // Kept because the smaller framebuffer takes over the binding below.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const float s = options.worldScale;
    const OutputMapping world = s > 0.0f && s < 1.0f ? Scaled(output, s) : output;
    // Zero, also when that framebuffer cannot be made, means that the world is drawn at full size.
    const GLuint smaller =
        world.width < output.width ? gpu->WorldFramebuffer(world.width, world.height) : 0;
    if (smaller) {
        // The world on its own smaller picture, stretched over the whole target (its bars
        // too), so the target needs no clearing of its own.
        glBindFramebuffer(GL_FRAMEBUFFER, smaller);
        glViewport(0, 0, world.width, world.height);
        ClearBlack();
        detail::DrawTarget worldTarget{*gpu, world, m_stats, options.overlay};
        detail::DrawWorld(worldTarget);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, smaller);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
        glBlitFramebuffer(0, 0, world.width, world.height, 0, 0, output.width, output.height,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    } else {
        glViewport(0, 0, output.width, output.height);
        ClearBlack();
    }
    detail::DrawTarget full{*gpu, output, m_stats, options.overlay};
    if (!smaller) detail::DrawWorld(full);
    detail::DrawUI(full);
    gpu->EndFrame();
    // Read after EndFrame, so textures it has just dropped are not counted.
    m_stats.textures = gpu->textureCount();
    m_stats.textureAllocations = gpu->textureAllocations();
    m_stats.textureUpdates = gpu->textureUpdates();
    glBindVertexArray(0);
    return true;
}

}  // namespace Engine
