#include "platform/render/RenderSurface.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <cstring>

namespace Engine {

std::unique_ptr<RenderSurface> RenderSurface::Create(int width, int height) {
    std::unique_ptr<RenderSurface> s(new RenderSurface);
    s->m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s->m_surface) {
        Platform::Log::Error("render", "no {}x{} drawing surface: {}", width, height,
                             SDL_GetError());
        return nullptr;
    }
    s->m_renderer = SDL_CreateSoftwareRenderer(s->m_surface);
    if (!s->m_renderer) {
        Platform::Log::Error("render", "no software renderer: {}", SDL_GetError());
        return nullptr;
    }
    s->m_drawer = std::make_unique<FrameDrawer>(s->m_renderer);
    return s;
}

RenderSurface::~RenderSurface() {
    // The drawer's textures belong to the renderer: they go first.
    m_drawer.reset();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

int RenderSurface::width() const {
    return m_surface->w;
}

int RenderSurface::height() const {
    return m_surface->h;
}

void RenderSurface::DrawFrame() {
    OutputMapping out = OutputMapping::Fit(m_surface->w, m_surface->h);
    m_drawer->Draw(out);
    SDL_RenderFlush(m_renderer);
}

Color RenderSurface::PixelAt(int screenX, int screenY) const {
    const int x = screenX;
    const int y = m_surface->h - 1 - screenY;
    if (x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h) return Color::clear();
    const auto* row = static_cast<const std::uint8_t*>(m_surface->pixels) + y * m_surface->pitch;
    const std::uint8_t* p = row + x * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::vector<std::uint8_t> RenderSurface::CopyPixels() const {
    const int w = m_surface->w, h = m_surface->h;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    const auto* src = static_cast<const std::uint8_t*>(m_surface->pixels);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * w * 4, src + y * m_surface->pitch,
                    static_cast<std::size_t>(w) * 4);
    return out;
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba,
              std::string* error) {
    std::vector<std::uint8_t> bytes;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* p = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(append, &bytes, width, height, 4, rgba, width * 4)) {
        if (error) *error = "the picture could not be encoded";
        return false;
    }
    if (!Platform::AtomicFile::Write(file, std::span<const std::uint8_t>(bytes))) {
        if (error) *error = "the file could not be written";
        return false;
    }
    return true;
}

}  // namespace Engine
