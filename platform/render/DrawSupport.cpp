/*
 * Turns colours, polygons, sprites and strings into what SDL's renderer takes, keeping textures
 * from one frame to the next. GeometryBatch gathers polygons while their texture stays the same,
 * so it needs a Flush after the last one. TextureCache finds sprites by path or by the address of
 * their pixels, TextCache finds rendered strings by look and text. Both own their textures and
 * hand out copies of the bare pointers, which EndFrame may destroy, so an entry should be fetched
 * again each frame.
 */
#include "platform/render/DrawSupport.h"

#include "platform/device/ImageDecoder.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/Mathf.h"
#include "platform/text/Fonts.h"

#include <SDL_ttf.h>

#include <cmath>

namespace Engine::detail {

SDL_Color ToSdl(const Color& c, float alpha) {
    // NaN becomes 0 first, since rounding it to an integer has no defined result. A channel of 0.5
    // gives 127.5, rounded to 128.
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(Mathf::Clamp01(std::isnan(v) ? 0.0f : v) * 255.0f));
    };
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

void GeometryBatch::Polygon(SDL_Texture* texture, const SDL_Vertex* vertices, int n) {
    if (n < 3) return;
    // One SDL_RenderGeometry call takes one texture, so a change submits what is gathered so far,
    // which also keeps the drawing order.
    if (texture != m_texture) {
        Flush();
        m_texture = texture;
    }
    const int first = static_cast<int>(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices, vertices + n);
    // A fan around the first vertex, which suits convex outlines: 4 vertices appended at index 10
    // give 10, 11, 12 and 10, 12, 13.
    for (int i = 1; i + 1 < n; ++i) {
        m_indices.push_back(first);
        m_indices.push_back(first + i);
        m_indices.push_back(first + i + 1);
    }
}

void GeometryBatch::Flush() {
    if (!m_indices.empty()) {
        SDL_RenderGeometry(m_renderer, m_texture, m_vertices.data(),
                           static_cast<int>(m_vertices.size()), m_indices.data(),
                           static_cast<int>(m_indices.size()));
    }
    m_vertices.clear();
    m_indices.clear();
}

TextureCache::~TextureCache() {
    for (auto& [path, e] : m_byPath) {
        if (e.texture) SDL_DestroyTexture(e.texture);
    }
    for (auto& [key, o] : m_byPixels) {
        if (o.entry.texture) SDL_DestroyTexture(o.entry.texture);
    }
}

TextureCache::Entry TextureCache::Make(const std::uint8_t* rgba, int width, int height) {
    // The surface borrows the pixels and the texture copies them, so the buffer need only last for
    // this call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return {};
    SDL_Texture* texture = SDL_CreateTextureFromSurface(m_renderer, surface);
    SDL_FreeSurface(surface);
    if (!texture) return {};
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return {texture, width, height};
}

TextureCache::Entry TextureCache::Get(const UI::Sprite& sprite) {
    if (sprite.pixels) {
        const void* key = sprite.pixels.get();
        if (auto it = m_byPixels.find(key); it != m_byPixels.end()) {
            // The same address may now hold other pixels: only a live owner counts.
            if (!it->second.pixels.expired()) return it->second.entry;
            if (it->second.entry.texture) SDL_DestroyTexture(it->second.entry.texture);
            m_byPixels.erase(it);
        }
        Entry e = Make(sprite.pixels->data(), sprite.width, sprite.height);
        // The pixels are held weakly, so the cache does not keep them alive. While they live,
        // their texture is reused even if their contents change.
        m_byPixels.emplace(key, Owned{e, sprite.pixels});
        return e;
    }
    if (sprite.path.empty()) return {};
    if (auto it = m_byPath.find(sprite.path); it != m_byPath.end()) return it->second;
    Entry e;
    std::string error;
    if (auto bytes = Platform::Resources::LoadBytes(sprite.path)) {
        if (auto image = Platform::ImageDecoder::Decode(*bytes, {}, &error)) {
            e = Make(image->pixels.data(), image->width, image->height);
            if (!e.texture) error = SDL_GetError();
        }
    } else {
        error = "not packaged";
    }
    if (!e.texture)
        Platform::Log::Warning("render", "sprite '{}' cannot be drawn: {}", sprite.path, error);
    // Failures are stored too, so a sprite that cannot be loaded is tried and logged once, not at
    // every draw.
    m_byPath.emplace(sprite.path, e);
    return e;
}

void TextureCache::EndFrame() {
    for (auto it = m_byPixels.begin(); it != m_byPixels.end();) {
        if (it->second.pixels.expired()) {
            if (it->second.entry.texture) SDL_DestroyTexture(it->second.entry.texture);
            it = m_byPixels.erase(it);
        } else {
            ++it;
        }
    }
}

TextCache::~TextCache() {
    Clear();
}

void TextCache::Clear() {
    for (auto& [key, held] : m_entries) {
        if (held.entry.texture) SDL_DestroyTexture(held.entry.texture);
    }
    m_entries.clear();
}

TextCache::Entry TextCache::Get(const TextLook& look, const std::string& text) {
    if (text.empty()) return {};
    // Colour is not part of the key, because the text is rendered white.
    auto key = std::make_tuple(look.font, look.pixelSize, look.bold, look.italic, text);
    if (auto it = m_entries.find(key); it != m_entries.end()) {
        it->second.lastUsed = m_frame;
        return it->second.entry;
    }
    Entry e;
    TTF_Font* font = Fonts::Get(look.font, look.pixelSize, look.bold, look.italic);
    // Without a font nothing is stored and the next call asks again, whereas a failed rendering is
    // kept below as an empty entry.
    if (!font) return {};
    if (SDL_Surface* s =
            TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255})) {
        e.texture = SDL_CreateTextureFromSurface(m_renderer, s);
        e.width = s->w;
        e.height = s->h;
        SDL_FreeSurface(s);
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
    m_entries.emplace(std::move(key), Held{e, m_frame});
    return e;
}

void TextCache::EndFrame() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Checked before the frame number goes up, so a string used in this frame has age 0. Were
        // KEEP_FRAMES 3, one last used in frame 10 would go at the end of frame 13.
        if (m_frame - it->second.lastUsed >= KEEP_FRAMES) {
            if (it->second.entry.texture) SDL_DestroyTexture(it->second.entry.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    ++m_frame;
}

}  // namespace Engine::detail
