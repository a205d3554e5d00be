/*
 * Draws the user interface as the layer on top of a target. One list gathers the UI system's
 * quads, then black quads over what lies outside the safe area, then an optional line of text, so
 * list order is paint order. The list's vertices and indices are uploaded once, and its commands
 * are then replayed in order: clips change the scissor box, triangles are drawn from their range
 * of the indices. Positions are in screen units with y upwards, and the output mapping turns them
 * into target pixels.
 */
#include "platform/engine/Screen.h"
#include "platform/render/DrawPasses.h"
#include "platform/text/TextTextures.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Engine::detail {

namespace {

// What lies outside the screen's safe area, as black quads.
void SafeAreaMask(UI::DrawList& list) {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const Rect safe = Screen::safeArea();
    if (!(safe.width > 0.0f && safe.height > 0.0f)) return;
    // Clamping keeps the strips on the screen: a safe area reaching past an edge leaves no strip
    // there.
    const float x0 = std::clamp(safe.xMin(), 0.0f, w), x1 = std::clamp(safe.xMax(), 0.0f, w);
    const float y0 = std::clamp(safe.yMin(), 0.0f, h), y1 = std::clamp(safe.yMax(), 0.0f, h);
    if (x0 <= 0.0f && y0 <= 0.0f && x1 >= w && y1 >= h) return;
    // The bottom and top strips span the full width and the side ones only the height between, so
    // none overlap. On a 1000 x 2000 screen with a safe y of 100 to 1900 and full width, the first
    // two are 1000 x 100 and the sides have no width and are skipped.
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

// A line of text on a dark band in the upper-left corner, over everything,
// sharp at the target's own pixel size.
void Overlay(UI::DrawList& list, const std::string& text, const OutputMapping& out) {
    if (text.empty() || out.scale <= 0.0f) return;
    TextLook look;
    // A target 1600 pixels high gives 20-pixel text; small targets stop at 12.
    look.pixelSize = std::max(12, static_cast<int>(std::lround(out.height / 80.0f)));
    const TexturePtr glyphs = TextTextures::Get(look, text);
    if (!glyphs) return;
    // Dividing by the scale cancels the mapping to the target: at scale 0.5 a 200-pixel picture
    // takes 400 screen units, which land on 200 pixels again.
    const float w = static_cast<float>(glyphs->width()) / out.scale;
    const float h = static_cast<float>(glyphs->height()) / out.scale;
    const float margin = static_cast<float>(look.pixelSize) * 0.4f / out.scale;
    const float top = static_cast<float>(Screen::height()) - margin;
    const float x0 = margin, x1 = margin + w, y0 = top - h, y1 = top;
    // v runs down the picture while y runs up the screen, so the lower corners take v = 1.
    const Vector2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Vector2 band[4] = {
        {0, y0 - margin}, {x1 + margin, y0 - margin}, {x1 + margin, y1 + margin}, {0, y1 + margin}};
    list.AddQuad(nullptr, band, uvs, {0.0f, 0.0f, 0.0f, 0.6f});
    const Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    list.AddQuad(glyphs, corners, uvs, Color::white());
}

// Whether any triangle of the command shrinks its picture on the target (more
// than one texel to a pixel along x or along y, as the UI program's level
// choice measures it); `pixels` is target pixels per screen pixel.
bool Shrinks(const UI::DrawList& list, const UI::DrawCommand& c, const Vector2& pixels) {
    if (!c.texture) return false;
    const Texture& texture = *c.texture;
    // Without levels to choose from, every size samples the same picture.
    if (texture.filterMode() != Texture::FilterMode::Bilinear) return false;
    const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
    const auto& v = list.vertices();
    const auto& index = list.indices();
    for (std::uint32_t i = 0; i + 2 < c.indexCount; i += 3) {
        const UI::DrawVertex& a = v[index[c.firstIndex + i]];
        const UI::DrawVertex& b = v[index[c.firstIndex + i + 1]];
        const UI::DrawVertex& d = v[index[c.firstIndex + i + 2]];
        // Edges on the target and in texels; the texels a pixel step moves is their ratio.
        const float ex1 = (b.position.x - a.position.x) * pixels.x;
        const float ey1 = (b.position.y - a.position.y) * pixels.y;
        const float ex2 = (d.position.x - a.position.x) * pixels.x;
        const float ey2 = (d.position.y - a.position.y) * pixels.y;
        // Twice the triangle's signed area in target pixels. The sign cancels in the divisions
        // below, so either winding gives the same result.
        const float det = ex1 * ey2 - ex2 * ey1;
        if (std::fabs(det) < 1e-6f) continue;  // covers no pixel
        const float su1 = (b.uv.x - a.uv.x) * tw, sv1 = (b.uv.y - a.uv.y) * th;
        const float su2 = (d.uv.x - a.uv.x) * tw, sv2 = (d.uv.y - a.uv.y) * th;
        // Texels per pixel step along x and along y.
        const float dux = (su1 * ey2 - su2 * ey1) / det, dvx = (sv1 * ey2 - sv2 * ey1) / det;
        const float duy = (su2 * ex1 - su1 * ex2) / det, dvy = (sv2 * ex1 - sv1 * ex2) / det;
        // The smaller of the two steps decides. A 200 x 200 picture on 100 x 100 pixels steps 2
        // texels both ways and gives 2; squeezed in width alone it gives min(4, 1) = 1. The slack
        // over 1 absorbs rounding at exactly full size.
        const float shrink = std::sqrt(std::min(dux * dux + dvx * dvx, duy * duy + dvy * dvy));
        if (shrink > 1.001f) return true;
    }
    return false;
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that don't meet give an empty one, not a negative size: x spans 0 to 10 and 20 to
    // 30 become 20 to 20.
    return Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

}  // namespace

void DrawUI(DrawTarget& t) {
    static UI::DrawList list;  // main thread; its memory is kept from frame to frame
    list.Clear();
    UI::UISystem::Instance().BuildDrawList(list, t.output.scale);
    SafeAreaMask(list);
    Overlay(list, t.overlay, t.output);
    // Leaves before any GL state is touched.
    if (list.indices().empty()) return;

    const OutputMapping& out = t.output;
    const float sw = static_cast<float>(Screen::width());
    const float sh = static_cast<float>(Screen::height());
    const PixelBox screen = ToTarget(out, Rect(0, 0, sw, sh));
    glViewport(screen.x, screen.y, screen.width, screen.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // Alpha has its own source factor of one, so half-transparent paint over an opaque target
    // keeps alpha at 0.5 + 0.5 = 1, where the colour's factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Pictures shown at full size or larger need no level chosen per pixel.
    for (const UIProgram* p : {&t.gpu.uiFullSize(), &t.gpu.ui()}) {
        glUseProgram(p->id);
        glUniform2f(p->screen, sw, sh);
        glUniform1i(p->texture, 0);
    }
    const UIProgram* program = &t.gpu.ui();
    const Vector2 pixels(static_cast<float>(screen.width) / sw,
                         static_cast<float>(screen.height) / sh);
    glActiveTexture(GL_TEXTURE0);
    t.gpu.StreamUI(list.vertices().data(), list.vertices().size() * sizeof(UI::DrawVertex),
                   list.indices().data(), list.indices().size());

    // Each entry is already cut to those beneath it, so the top alone is the clip in force.
    std::vector<Rect> clips;
    auto scissor = [&] {
        if (clips.empty()) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        // The scissor box is in target pixels, unaffected by the viewport, so it needs the mapping
        // too.
        const PixelBox b = ToTarget(out, clips.back());
        glEnable(GL_SCISSOR_TEST);
        glScissor(b.x, b.y, b.width, b.height);
    };
    // Matches neither state, so the first triangles drawn always set blending.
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
                const UIProgram* wanted =
                    Shrinks(list, c, pixels) ? &t.gpu.ui() : &t.gpu.uiFullSize();
                if (wanted != program) {
                    glUseProgram(wanted->id);
                    program = wanted;
                }
                // Commands without a picture, such as the safe area's quads, bind a white one and
                // so share the same programs.
                glBindTexture(GL_TEXTURE_2D,
                              c.texture ? t.gpu.TextureFor(*c.texture) : t.gpu.white());
                // The offset is in bytes: a first index of 6 starts at byte 24.
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(c.firstIndex * sizeof(std::uint32_t)));
                ++t.stats.uiItems;
                break;
            }
        }
    }
    // Depth testing and culling stay off on return; a later pass that needs them must enable them.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, out.width, out.height);
}

}  // namespace Engine::detail
