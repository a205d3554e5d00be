#pragma once

#include "platform/engine/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

// A picture something draws into while the game runs (a video player's
// frames), shown by a RawImage. It keeps one texture for its whole life and
// changes that texture's pixels in place, so the renderer keeps one GPU
// texture and only uploads new pixels. Colour is 8-bit RGBA (the 32-bit
// ARGB format of the phone, in the byte order the renderer uploads); the
// depth is kept as asked and has no effect on a picture drawn from pixels.
// Main thread.
class RenderTexture {
public:
    enum class Format : int { ARGB32 = 0 };

    // Sides below 1 count as 1; nothing is allocated before Create().
    RenderTexture(int width, int height, int depth = 16, Format format = Format::ARGB32);

    // Allocates the pixels (transparent black); true when they are there.
    bool Create();
    bool IsCreated() const { return m_created; }
    // Frees the pixels; the texture stays, 1 × 1, for whoever still shows it.
    void Release();

    int width() const { return m_width; }
    int height() const { return m_height; }
    int depth() const { return m_depth; }
    Format format() const { return m_format; }

    // The texture a RawImage shows; the same object from construction on.
    TexturePtr texture() const { return m_texture; }
    // Writes a whole frame of width × height × 4 bytes, creating the pixels
    // first if needed; false, nothing changed, for any other byte count.
    bool Write(std::vector<std::uint8_t> rgba);
    // How many frames Write took: what a test or a player compares to see
    // that the picture moved on.
    std::uint64_t writeCount() const { return m_writes; }

private:
    int m_width;
    int m_height;
    int m_depth;
    Format m_format;
    bool m_created = false;
    std::uint64_t m_writes = 0;
    std::shared_ptr<Texture> m_texture;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace Engine
