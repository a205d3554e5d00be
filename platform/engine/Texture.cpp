/*
 * Holds pixel buffers and shares decoded pictures by path. Load looks first among the pictures
 * still held, then among paths known to have failed, and only then reads and decodes. Changes of
 * pixels, size, filter or wrap end in Touch, whose version count tells a renderer that its copy is
 * out of date.
 */
#include "platform/engine/Texture.h"

#include "platform/device/ImageDecoder.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"

#include <algorithm>
#include <map>
#include <set>

namespace Engine {

namespace {

// Starts at 1, so a created texture never has the member's default id of 0.
std::atomic<std::uint64_t> s_nextId{1};

struct Loaded {
    // Weak, so the map keeps no picture alive; an expired entry stays until Load replaces it or
    // ClearLoaded runs.
    std::map<std::string, std::weak_ptr<const Texture>, std::less<>> byPath;
    std::set<std::string, std::less<>> failed;  // logged once each
};

Loaded& loaded() {
    static Loaded* l = new Loaded;  // never destroyed: textures may outlive statics
    return *l;
}

bool AllOpaque(const std::vector<std::uint8_t>& rgba) {
    // Alpha is the fourth byte of each pixel: indices 3, 7, 11 and so on.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

}  // namespace

std::shared_ptr<Texture> Texture::Create(int width, int height, std::vector<std::uint8_t> rgba) {
    std::shared_ptr<Texture> t(new Texture);
    t->m_id = s_nextId.fetch_add(1);
    t->Resize(width, height, std::move(rgba));
    return t;
}

std::shared_ptr<const Texture> Texture::Load(std::string_view path) {
    Loaded& l = loaded();
    if (auto it = l.byPath.find(path); it != l.byPath.end())
        if (auto held = it->second.lock()) return held;
    if (l.failed.contains(path)) return nullptr;
    std::string error = "not found";
    if (auto bytes = Platform::Resources::LoadBytes(path)) {
        if (auto image = Platform::ImageDecoder::Decode(*bytes, {}, &error)) {
            auto t = Create(image->width, image->height, std::move(image->pixels));
            t->m_path = std::string(path);
            // Assignment overwrites an expired entry, where emplace would leave the dead pointer
            // in place.
            l.byPath[std::string(path)] = t;
            return t;
        }
    }
    Platform::Log::Error("render", "picture '{}' cannot be read: {}", std::string(path), error);
    // From here on the path returns null without touching the file, until ClearLoaded.
    l.failed.emplace(path);
    return nullptr;
}

void Texture::ClearLoaded() {
    loaded().byPath.clear();
    loaded().failed.clear();
}

bool Texture::SetPixels(std::vector<std::uint8_t> rgba) {
    // The cast comes first so the product is not worked out in int: 32768 × 32768 × 4 is
    // 4294967296, beyond 32 bits.
    const std::size_t want = static_cast<std::size_t>(m_width) * m_height * 4;
    if (rgba.size() != want) return false;
    m_pixels = std::move(rgba);
    m_opaque = AllOpaque(m_pixels);
    Touch();
    return true;
}

bool Texture::Resize(int width, int height, std::vector<std::uint8_t> rgba) {
    m_width = std::max(1, width);
    m_height = std::max(1, height);
    const std::size_t want = static_cast<std::size_t>(m_width) * m_height * 4;
    const bool fits = rgba.size() == want;
    if (fits) {
        m_pixels = std::move(rgba);
    } else {
        // The new size holds even when the bytes do not fit: 12 bytes for 2 × 2 leave sixteen
        // zeros and return false.
        m_pixels.assign(want, 0);
    }
    m_opaque = AllOpaque(m_pixels);
    Touch();
    return fits;
}

void Texture::SetFilterMode(FilterMode mode) {
    if (mode == m_filter) return;
    m_filter = mode;
    Touch();
}

void Texture::SetWrapMode(WrapMode mode) {
    if (mode == m_wrap) return;
    m_wrap = mode;
    Touch();
}

void Texture::Touch() { ++m_version; }

}  // namespace Engine
