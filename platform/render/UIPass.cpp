#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/render/DrawPasses.h"
#include "platform/render/FillShape.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace Engine::detail {

namespace {

// The target rectangle of a screen rectangle (lower-left origin).
SDL_FRect ToTarget(const OutputMapping& out, const Rect& r) {
    return SDL_FRect{out.X(r.x), out.Y(r.yMax()), r.width * out.scale, r.height * out.scale};
}

// A sprite's picture fitted inside the rectangle, centred, keeping its shape.
Rect PreserveAspect(const Rect& r, int width, int height) {
    if (width <= 0 || height <= 0 || r.width <= 0.0f || r.height <= 0.0f) return r;
    const float picture = static_cast<float>(width) / static_cast<float>(height);
    const float box = r.width / r.height;
    if (picture > box) {
        const float h = r.width / picture;
        return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
    }
    const float w = r.height * picture;
    return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
}

void DrawImage(DrawTarget& t, const UI::Image& image, const Rect& rect, float alpha) {
    const SDL_Color color = ToSdl(image.color(), alpha);
    if (color.a == 0) return;
    TextureCache::Entry tex;
    if (const UI::SpritePtr& sprite = image.sprite()) tex = t.textures.Get(*sprite);
    Rect r = rect;
    if (tex.texture && image.preserveAspect()) r = PreserveAspect(rect, tex.width, tex.height);
    const OutputMapping& out = t.output;
    if (image.type() == UI::Image::Type::Filled) {
        const std::vector<Vector2> shape = detail::FillPolygon(
            image.fillMethod(), image.fillOrigin(), image.fillClockwise(), image.fillAmount());
        if (shape.size() < 3) return;
        std::vector<SDL_Vertex> v(shape.size());
        for (std::size_t i = 0; i < shape.size(); ++i) {
            const Vector2& u = shape[i];
            v[i].position = {out.X(r.x + u.x * r.width), out.Y(r.y + u.y * r.height)};
            v[i].color = color;
            v[i].tex_coord = {u.x, 1.0f - u.y};
        }
        if (tex.texture) {
            // The vertices carry the tint.
            SDL_SetTextureColorMod(tex.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex.texture, 255);
        }
        GeometryBatch batch(t.renderer);
        batch.Polygon(tex.texture, v.data(), static_cast<int>(v.size()));
        return;
    }
    const SDL_FRect dst = ToTarget(out, r);
    if (tex.texture) {
        SDL_SetTextureColorMod(tex.texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex.texture, color.a);
        SDL_RenderCopyF(t.renderer, tex.texture, nullptr, &dst);
    } else {
        SDL_SetRenderDrawColor(t.renderer, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(t.renderer, &dst);
    }
}

void DrawText(DrawTarget& t, const UI::Text& text, const Rect& rect, float alpha) {
    if (text.text().empty()) return;
    const auto* rt = UI::RectTransform::Of(&text.gameObject().transform());
    const float unitScale = (rt ? rt->layoutScale().y : 1.0f) * t.output.scale;
    const OutputMapping& out = t.output;
    const SDL_FRect box = ToTarget(out, rect);
    const TextLayoutResult& layout = text.Layout(box.w, box.h, unitScale);
    for (const PlacedText& p : layout.pieces) {
        const TextCache::Entry e = t.text.Get(p.look, p.text);
        if (!e.texture) continue;
        const SDL_Color c = ToSdl(PieceColor(p, text.color(), alpha));
        if (c.a == 0) continue;
        SDL_SetTextureColorMod(e.texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(e.texture, c.a);
        const SDL_FRect dst{std::round(box.x + p.x), std::round(box.y + p.y),
                            static_cast<float>(e.width), static_cast<float>(e.height)};
        SDL_RenderCopyF(t.renderer, e.texture, nullptr, &dst);
    }
}

}  // namespace

void DrawUI(DrawTarget& t) {
    const UI::UISystem& ui = UI::UISystem::Instance();
    SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_BLEND);
    for (const UI::UISystem::DrawItem& item : ui.drawList()) {
        const UI::Graphic* g = item.graphic.Get();
        if (!g || !g->isActiveAndEnabled() || !g->Draws()) continue;
        const float alpha = item.group.alpha;
        if (alpha <= 0.0f) continue;
        if (const auto* image = dynamic_cast<const UI::Image*>(g)) {
            DrawImage(t, *image, item.rect, alpha);
        } else if (const auto* text = dynamic_cast<const UI::Text*>(g)) {
            DrawText(t, *text, item.rect, alpha);
        } else {
            continue;
        }
        ++t.stats.uiItems;
    }
}

void DrawSafeAreaMask(DrawTarget& t) {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const Rect safe = Screen::safeArea();
    if (!(safe.width > 0.0f && safe.height > 0.0f)) return;
    const float x0 = std::clamp(safe.xMin(), 0.0f, w), x1 = std::clamp(safe.xMax(), 0.0f, w);
    const float y0 = std::clamp(safe.yMin(), 0.0f, h), y1 = std::clamp(safe.yMax(), 0.0f, h);
    if (x0 <= 0.0f && y0 <= 0.0f && x1 >= w && y1 >= h) return;
    SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(t.renderer, 0, 0, 0, 255);
    const Rect strips[4] = {Rect::MinMax(0, 0, w, y0), Rect::MinMax(0, y1, w, h),
                            Rect::MinMax(0, y0, x0, y1), Rect::MinMax(x1, y0, w, y1)};
    for (const Rect& s : strips) {
        if (s.width <= 0.0f || s.height <= 0.0f) continue;
        const SDL_FRect r = ToTarget(t.output, s);
        SDL_RenderFillRectF(t.renderer, &r);
    }
    SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_BLEND);
}

}  // namespace Engine::detail
