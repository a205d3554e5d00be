#pragma once

#include "platform/engine/Color.h"
#include "platform/render/FrameDrawer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// An off-screen picture the size of the screen: a framebuffer object with a
// depth buffer in the drawing context (GLContext.h), so it needs no display
// (screenshots, tests, benchmarks, and the picture a window shows scaled).
// Pixels are 8-bit red, green, blue, alpha, rows from the top.
class RenderSurface {
public:
    // Null (logged) when there is no drawing context or no framebuffer.
    static std::unique_ptr<RenderSurface> Create(int width, int height);
    ~RenderSurface();
    RenderSurface(const RenderSurface&) = delete;
    RenderSurface& operator=(const RenderSurface&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Draws the game's frame as it is now, 1:1 (the surface should be the
    // screen's size; a surface of another size gets the screen fitted in).
    // False when nothing could be drawn.
    bool DrawFrame() { return DrawFrame(FrameDrawer::Options{}); }
    bool DrawFrame(const FrameDrawer::Options& options);
    const FrameDrawer::Stats& stats() const { return m_drawer.stats(); }

    // The colour at a screen point (pixels from the lower-left corner), as
    // drawn; transparent black outside. The first read after a draw copies
    // the picture back from the GPU once.
    Color PixelAt(int screenX, int screenY) const;
    // A copy of every pixel, rows from the top.
    std::vector<std::uint8_t> CopyPixels() const;
    // The same into `out`, reusing its memory.
    void CopyPixelsInto(std::vector<std::uint8_t>& out) const;

    // Copies the picture into the framebuffer bound for drawing now (the
    // window's), scaled into that rectangle of it (GL's lower-left origin).
    void BlitTo(int x, int y, int width, int height) const;

private:
    RenderSurface() = default;
    bool Make();
    void Free();
    void ReadBack() const;

    int m_width = 0;
    int m_height = 0;
    std::uint64_t m_context = 0;  // the context its framebuffer was made in
    unsigned m_framebuffer = 0;
    unsigned m_color = 0;
    unsigned m_depth = 0;
    FrameDrawer m_drawer;
    mutable std::vector<std::uint8_t> m_pixels;  // rows from the bottom, as GL reads them
    mutable bool m_pixelsFresh = false;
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
