#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Pixels a renderer draws from: 8-bit red, green, blue, alpha rows from the
// top. The renderer keeps its own copy on the GPU keyed by id() and uploads
// again only when version() has moved on, so a texture whose pixels change
// (a video frame, a downloaded picture) costs an upload per change, not per
// frame. Main thread.
class Texture {
public:
    enum class FilterMode : int { Point = 0, Bilinear = 1 };
    enum class WrapMode : int { Clamp = 0, Repeat = 1 };

    // A texture of that size; its pixels are `rgba` when it holds
    // width × height × 4 bytes, otherwise transparent black. Sides below 1
    // count as 1.
    static std::shared_ptr<Texture> Create(int width, int height,
                                           std::vector<std::uint8_t> rgba = {});
    // A packaged picture ("Sprites/ui", the extension may be left out; PNG or
    // JPEG), decoded once and shared while anyone holds it; null (logged once
    // per path) when it is missing or cannot be decoded.
    static std::shared_ptr<const Texture> Load(std::string_view path);
    // Forgets the pictures Load keeps (the engine's reset).
    static void ClearLoaded();

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    // Every alpha is 255: drawn without blending.
    bool opaque() const { return m_opaque; }

    // New pixels of the same size (false, nothing changed, when the byte
    // count is not width × height × 4), or of a new size.
    bool SetPixels(std::vector<std::uint8_t> rgba);
    bool Resize(int width, int height, std::vector<std::uint8_t> rgba);

    FilterMode filterMode() const { return m_filter; }
    void SetFilterMode(FilterMode mode);
    WrapMode wrapMode() const { return m_wrap; }
    void SetWrapMode(WrapMode mode);

    // Unique for the life of the process; never reused.
    std::uint64_t id() const { return m_id; }
    // Moves on with every change of pixels, size, filter or wrap.
    std::uint64_t version() const { return m_version; }
    // Where Load found it ("" when made at run time).
    const std::string& path() const { return m_path; }

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

private:
    Texture() = default;
    void Touch();

    int m_width = 1;
    int m_height = 1;
    std::vector<std::uint8_t> m_pixels;
    bool m_opaque = false;
    FilterMode m_filter = FilterMode::Bilinear;
    WrapMode m_wrap = WrapMode::Clamp;
    std::uint64_t m_id = 0;
    std::uint64_t m_version = 1;
    std::string m_path;
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace Engine
