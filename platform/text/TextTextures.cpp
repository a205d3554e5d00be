/*
 * Keeps rasterised text as white textures whose alpha is the glyph coverage, so one texture serves
 * every tint. A request resolves the font to a file, looks the text up by file, style, size and
 * content, and rasterises it on a miss. Each request stamps its entry with the current frame, and
 * the end of a frame drops entries whose stamp is too old. The byte total is kept in step as
 * entries come and go.
 */
#include "platform/text/TextTextures.h"

#include "platform/device/Log.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextSystem.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace Engine {

namespace {

// A key that borrows its strings, so that looking up text already in the map copies nothing. It
// must not outlive them.
struct KeyView {
    std::string_view file;
    int style;
    int size;
    std::string_view text;
};

struct Key {
    std::string file;
    int style = 0;
    int size = 0;
    std::string text;
    KeyView view() const { return {file, style, size, text}; }
};

struct KeyLess {
    using is_transparent = void;
    // The text first: it tells most keys apart, where every label shares the file.
    static auto Tie(const KeyView& k) { return std::tie(k.text, k.size, k.style, k.file); }
    // The temporary views live until the whole comparison is done, which the tuples of references
    // to their fields need.
    bool operator()(const Key& a, const Key& b) const { return Tie(a.view()) < Tie(b.view()); }
    bool operator()(const Key& a, const KeyView& b) const { return Tie(a.view()) < Tie(b); }
    bool operator()(const KeyView& a, const Key& b) const { return Tie(a) < Tie(b.view()); }
};

struct State {
    std::map<Key, std::shared_ptr<TextTextures::Entry>, KeyLess> entries;
    // The sum of BytesOf over the entries: whatever adds or removes an entry must adjust it.
    std::size_t bytes = 0;
    std::uint64_t made = 0;
};

State& S() {
    static auto* s = new State;  // never destroyed: textures may be asked for until the end
    return *s;
}

std::size_t BytesOf(const TexturePtr& t) {
    return t ? t->pixels().size() : 0;
}

// The part of `text` that fits in `width` pixels, cut at a character.
std::string Cut(TTF_Font* font, const std::string& text, int width) {
    int extent = 0, count = 0;
    // A failed measurement gives an empty string, which the caller treats as nothing to draw.
    if (TTF_MeasureUTF8(font, text.c_str(), width, &extent, &count) != 0) return {};
    // count is in characters: walk that many UTF-8 sequences.
    std::size_t at = 0;
    for (int i = 0; i < count && at < text.size(); ++i) {
        ++at;
        // Bytes of the form 10xxxxxx continue a character. With count 2, "éa!" is cut after 3
        // bytes, since é takes two.
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(0, at);
}

TexturePtr Rasterise(const TextLook& look, std::string text) {
    TTF_Font* font = Fonts::Get(look.font, look.pixelSize, look.bold, look.italic);
    if (!font || text.empty()) return nullptr;
    // Too much height is refused, while too much width is cut below: a shortened line can still be
    // read.
    if (TTF_FontHeight(font) > TextTextures::MAX_SIDE) {
        Platform::Log::Warning(
            "text", "text at {} pixels is taller than a texture may be; not drawn", look.pixelSize);
        return nullptr;
    }
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 && w > TextTextures::MAX_SIDE)
        text = Cut(font, text, TextTextures::MAX_SIDE);
    if (text.empty()) return nullptr;
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return nullptr;
    // RGBA32 fixes the byte order as R, G, B, A on any platform, so the alpha is at offset 3 in
    // the loop below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are found by pitch, which may be larger than width * 4; the output is packed
        // without gaps.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * rgba->w * 4;
        for (int x = 0; x < rgba->w; ++x) {
            // White everywhere: only the coverage varies, so a tint is exact at the edges.
            out[x * 4 + 0] = 255;
            out[x * 4 + 1] = 255;
            out[x * 4 + 2] = 255;
            out[x * 4 + 3] = row[x * 4 + 3];
        }
    }
    SDL_UnlockSurface(rgba);
    auto texture = Texture::Create(rgba->w, rgba->h, std::move(pixels));
    SDL_FreeSurface(rgba);
    return texture;
}

}  // namespace

// The key uses the resolved file and synthetic style, so names that lead to the same file share
// textures. Null for empty text, an unknown font or text that could not be rasterised.
TexturePtr TextTextures::Get(const TextLook& look, std::string_view text, Held* held) {
    detail::TextSystem::Join();
    if (text.empty()) return nullptr;
    const Fonts::Face* face = Fonts::Resolve(look.font, look.bold, look.italic);
    if (!face) return nullptr;
    State& s = S();
    s_used = true;
    const KeyView view{face->fileKey, face->syntheticStyle, look.pixelSize, text};
    auto it = s.entries.find(view);
    if (it == s.entries.end()) {
        auto entry = std::make_shared<Entry>();
        // A failure is stored too, as an entry without a texture, so the same text is not
        // rasterised again on each request. It adds no bytes and ages like the others.
        entry->texture = Rasterise(look, std::string(text));
        if (entry->texture) {
            ++s.made;
            s.bytes += BytesOf(entry->texture);
        }
        it = s.entries
                 .emplace(
                     Key{face->fileKey, face->syntheticStyle, look.pixelSize, std::string(text)},
                     std::move(entry))
                 .first;
    }
    Entry& entry = *it->second;
    entry.lastUsed = s_frame;
    if (held) {
        held->m_entry = it->second;
        held->m_raw = &entry;
    }
    return entry.texture;
}

void TextTextures::EndFrame() {
    // A frame without text neither ages nor drops entries, as s_frame stands still.
    if (!s_used) return;
    State& s = S();
    for (auto it = s.entries.begin(); it != s.entries.end();) {
        // An entry stamped in frame f goes at the end of frame f + KEEP_FRAMES unless it is
        // stamped again.
        if (s_frame - it->second->lastUsed >= KEEP_FRAMES) {
            s.bytes -= BytesOf(it->second->texture);
            // erase returns the next entry; the erased iterator may not be advanced.
            it = s.entries.erase(it);
        } else {
            ++it;
        }
    }
    ++s_frame;
    s_used = false;
}

// Drops the entries with their byte total, but leaves the count of textures made and the frame
// number running.
void TextTextures::Clear() {
    State& s = S();
    s.entries.clear();
    s.bytes = 0;
    s_used = false;
}

std::size_t TextTextures::size() {
    return S().entries.size();
}

std::size_t TextTextures::bytes() {
    return S().bytes;
}

std::uint64_t TextTextures::madeCount() {
    return S().made;
}

}  // namespace Engine
