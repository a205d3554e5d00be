#pragma once

#include "platform/engine/Color.h"
#include "platform/render/FrameDrawer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;

namespace Engine {

// An off-screen picture the size of the screen, drawn by SDL's software
// renderer: needs no display and no SDL start-up (screenshots, tests,
// benchmarks). Pixels are 8-bit red, green, blue, alpha, rows from the top.
class RenderSurface {
public:
    // Null (logged) when SDL cannot make the surface.
    static std::unique_ptr<RenderSurface> Create(int width, int height);
    ~RenderSurface();
    RenderSurface(const RenderSurface&) = delete;
    RenderSurface& operator=(const RenderSurface&) = delete;

    int width() const;
    int height() const;
    SDL_Renderer* renderer() const { return m_renderer; }

    // Draws the game's frame as it is now, 1:1 (the surface should be the
    // screen's size; a surface of another size gets the screen fitted in).
    void DrawFrame();
    const FrameDrawer::Stats& stats() const { return m_drawer->stats(); }

    // The colour at a screen point (pixels from the lower-left corner), as
    // drawn; transparent black outside.
    Color PixelAt(int screenX, int screenY) const;
    // A copy of every pixel, rows from the top.
    std::vector<std::uint8_t> CopyPixels() const;
    // The same into `out`, reusing its memory.
    void CopyPixelsInto(std::vector<std::uint8_t>& out) const;

private:
    RenderSurface() = default;

    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<FrameDrawer> m_drawer;
};

// RGBA rows (top first, width * 4 bytes each) as the bytes of a PNG file
// (8-bit RGBA, fastest compression), in bands of rows compressed on up to
// `threads` threads at once; false for an empty picture.
bool EncodePng(int width, int height, const std::uint8_t* rgba, std::vector<std::uint8_t>& out,
               int threads = 1);
// Writes them as a PNG file, through a new file renamed into place; false
// (with the reason) when it cannot.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba,
              std::string* error = nullptr, int threads = 1);

}  // namespace Engine
