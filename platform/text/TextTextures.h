#pragma once

#include "platform/engine/Texture.h"
#include "platform/text/TextLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Engine {

// The pictures of laid-out text a renderer draws: one texture per piece
// (one look, one line), white with the glyphs' coverage in alpha, so the
// vertex colour tints it. Made with SDL_ttf (blended) the first time a piece
// is asked for and kept while frames draw it, so a frame that shows the same
// labels makes no texture; one no drawn frame has asked for in KEEP_FRAMES
// drawn frames goes (headless frames that draw nothing do not count). A
// texture is never wider or taller than MAX_SIDE: a longer piece is cut
// where it passes that width (it lies far outside any screen). Main thread.
class TextTextures {
public:
    static constexpr std::uint64_t KEEP_FRAMES = 3;
    static constexpr int MAX_SIDE = 4096;

    // A kept texture (what Held points at).
    struct Entry {
        TexturePtr texture;  // null: nothing to draw (remembered so it is not tried each frame)
        std::uint64_t lastUsed = 0;
    };

    // What a label keeps of one piece's texture between frames, so that a
    // frame drawing it again needs no lookup (Use). It does not keep the
    // texture alive: once let go (unused, or the engine reset) Use says so.
    class Held {
    private:
        friend class TextTextures;
        std::weak_ptr<Entry> m_entry;
        Entry* m_raw = nullptr;  // valid while m_entry has not expired
    };

    // Null when the font is missing or the text draws nothing; `held`, when
    // given, is set to what Use needs next time.
    static TexturePtr Get(const TextLook& look, std::string_view text, Held* held = nullptr);
    // The texture `held` was set to, counted as drawn this frame (it may be
    // null: nothing to draw); nullptr when it was let go since: ask Get.
    // The pointer is good until the frame ends (EndFrame) or Clear.
    static const TexturePtr* Use(const Held& held) {
        if (!held.m_raw || held.m_entry.expired()) return nullptr;
        held.m_raw->lastUsed = s_frame;
        s_used = true;
        return &held.m_raw->texture;
    }

    // The frame's drawing is done (the text system calls it after the
    // renderer): textures unused for KEEP_FRAMES drawn frames go.
    static void EndFrame();
    // Drops every texture (an engine reset).
    static void Clear();

    static std::size_t size();
    // Pixel bytes of the textures kept.
    static std::size_t bytes();
    // Textures made since the process started.
    static std::uint64_t madeCount();

private:
    // Inline, so a label drawn again costs no call per piece.
    static inline std::uint64_t s_frame = 0;  // drawn frames
    static inline bool s_used = false;        // anything asked for since the last EndFrame
};

}  // namespace Engine
