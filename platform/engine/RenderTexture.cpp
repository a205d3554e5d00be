/*
 * Keeps one texture object for the picture's whole life and only resizes it: Create to full size,
 * Release back to 1 × 1. Write goes through Create, so a released picture comes back with its next
 * frame.
 */
#include "platform/engine/RenderTexture.h"

#include <algorithm>

namespace Engine {

RenderTexture::RenderTexture(int width, int height, int depth, Format format)
    : m_width(std::max(1, width)),
      m_height(std::max(1, height)),
      m_depth(depth),
      m_format(format),
      m_texture(Texture::Create(1, 1)) {}

bool RenderTexture::Create() {
    if (m_created) return true;
    m_texture->Resize(m_width, m_height, {});
    m_created = true;
    return true;
}

void RenderTexture::Release() {
    if (!m_created) return;
    m_texture->Resize(1, 1, {});
    m_created = false;
}

bool RenderTexture::Write(std::vector<std::uint8_t> rgba) {
    // The cast comes first so the product is computed in size_t, not int.
    if (rgba.size() != static_cast<std::size_t>(m_width) * m_height * 4) return false;
    Create();
    m_texture->SetPixels(std::move(rgba));
    ++m_writes;
    return true;
}

}  // namespace Engine
