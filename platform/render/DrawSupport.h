#pragma once

// The frame drawer's own tools (not for other layers): SDL colours,
// batched geometry, and the textures of sprites and text kept per renderer.

#include "platform/engine/Color.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Sprite.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Engine::detail {

// 0..1 channels to bytes (rounded, limited), the alpha times `alpha`.
SDL_Color ToSdl(const Color& c, float alpha = 1.0f);

// Convex polygons for SDL_RenderGeometry, gathered while the texture stays
// the same and drawn in one call, so that thousands of faces cost a few calls.
class GeometryBatch {
public:
    explicit GeometryBatch(SDL_Renderer* renderer) : m_renderer(renderer) {}
    ~GeometryBatch() { Flush(); }
    GeometryBatch(const GeometryBatch&) = delete;
    GeometryBatch& operator=(const GeometryBatch&) = delete;

    // A convex polygon of n >= 3 vertices (a triangle fan), in target pixels.
    void Polygon(SDL_Texture* texture, const SDL_Vertex* vertices, int n);
    void Flush();

private:
    SDL_Renderer* m_renderer;
    SDL_Texture* m_texture = nullptr;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
};

// Textures of sprites for one renderer: packaged pictures by path (read and
// decoded once), run-time pictures by their pixels while they live.
class TextureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };

    explicit TextureCache(SDL_Renderer* renderer) : m_renderer(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // No texture when the picture cannot be read (logged once per path).
    Entry Get(const UI::Sprite& sprite);
    // Drops the textures of run-time pictures that are gone.
    void EndFrame();
    std::size_t size() const { return m_byPath.size() + m_byPixels.size(); }

private:
    struct Owned {
        Entry entry;
        std::weak_ptr<const std::vector<std::uint8_t>> pixels;
    };
    Entry Make(const std::uint8_t* rgba, int width, int height);

    SDL_Renderer* m_renderer;
    std::map<std::string, Entry> m_byPath;
    std::map<const void*, Owned> m_byPixels;
};

// Textures of text drawn white (tinted when drawn), by look and text. Those
// not used for a few frames go.
class TextCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    static constexpr std::uint64_t KEEP_FRAMES = 2;

    explicit TextCache(SDL_Renderer* renderer) : m_renderer(renderer) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    Entry Get(const TextLook& look, const std::string& text);
    void EndFrame();
    std::size_t size() const { return m_entries.size(); }

private:
    struct Held {
        Entry entry;
        std::uint64_t lastUsed = 0;
    };
    void Clear();

    SDL_Renderer* m_renderer;
    std::map<std::tuple<std::string, int, bool, bool, std::string>, Held> m_entries;
    std::uint64_t m_frame = 0;
};

}  // namespace Engine::detail
