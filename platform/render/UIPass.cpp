#include "platform/engine/Screen.h"
#include "platform/render/DrawPasses.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <vector>

namespace Engine::detail {

namespace {

// What lies outside the screen's safe area, as black quads.
void SafeAreaMask(UI::DrawList& list) {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const Rect safe = Screen::safeArea();
    if (!(safe.width > 0.0f && safe.height > 0.0f)) return;
    const float x0 = std::clamp(safe.xMin(), 0.0f, w), x1 = std::clamp(safe.xMax(), 0.0f, w);
    const float y0 = std::clamp(safe.yMin(), 0.0f, h), y1 = std::clamp(safe.yMax(), 0.0f, h);
    if (x0 <= 0.0f && y0 <= 0.0f && x1 >= w && y1 >= h) return;
    const Rect strips[4] = {Rect::MinMax(0, 0, w, y0), Rect::MinMax(0, y1, w, h),
                            Rect::MinMax(0, y0, x0, y1), Rect::MinMax(x1, y0, w, y1)};
    const Vector2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const Rect& s : strips) {
        if (s.width <= 0.0f || s.height <= 0.0f) continue;
        const Vector2 corners[4] = {
            {s.xMin(), s.yMin()}, {s.xMax(), s.yMin()}, {s.xMax(), s.yMax()}, {s.xMin(), s.yMax()}};
        list.AddQuad(nullptr, corners, uvs, Color::black());
    }
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

}  // namespace

void DrawUI(DrawTarget& t) {
    static UI::DrawList list;  // main thread; its memory is kept from frame to frame
    list.Clear();
    UI::UISystem::Instance().BuildDrawList(list, t.output.scale);
    SafeAreaMask(list);
    if (list.indices().empty()) return;

    const OutputMapping& out = t.output;
    const float sw = static_cast<float>(Screen::width());
    const float sh = static_cast<float>(Screen::height());
    const PixelBox screen = ToTarget(out, Rect(0, 0, sw, sh));
    glViewport(screen.x, screen.y, screen.width, screen.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const UIProgram& p = t.gpu.ui();
    glUseProgram(p.id);
    glUniform2f(p.screen, sw, sh);
    glUniform1i(p.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    t.gpu.StreamUI(list.vertices().data(), list.vertices().size() * sizeof(UI::DrawVertex),
                   list.indices().data(), list.indices().size());

    std::vector<Rect> clips;
    auto scissor = [&] {
        if (clips.empty()) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        const PixelBox b = ToTarget(out, clips.back());
        glEnable(GL_SCISSOR_TEST);
        glScissor(b.x, b.y, b.width, b.height);
    };
    int blending = -1;
    for (const UI::DrawCommand& c : list.commands()) {
        switch (c.kind) {
            case UI::DrawCommand::Kind::PushClip:
                clips.push_back(clips.empty() ? c.clip : Intersect(clips.back(), c.clip));
                scissor();
                break;
            case UI::DrawCommand::Kind::PopClip:
                if (!clips.empty()) clips.pop_back();
                scissor();
                break;
            case UI::DrawCommand::Kind::Triangles: {
                if (c.indexCount == 0) break;
                const int blend = c.opaque ? 0 : 1;
                if (blend != blending) {
                    if (blend) {
                        glEnable(GL_BLEND);
                    } else {
                        glDisable(GL_BLEND);
                    }
                    blending = blend;
                }
                glBindTexture(GL_TEXTURE_2D, c.texture ? t.gpu.TextureFor(*c.texture) : t.gpu.white());
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(c.firstIndex * sizeof(std::uint32_t)));
                ++t.stats.uiItems;
                break;
            }
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, out.width, out.height);
}

}  // namespace Engine::detail
