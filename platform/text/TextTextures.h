#pragma once

#include "platform/engine/Texture.h"
#include "platform/text/TextLayout.h"

#include <cstddef>
#include <cstdint>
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

    // Null when the font is missing or the text draws nothing.
    static TexturePtr Get(const TextLook& look, std::string_view text);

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
};

}  // namespace Engine
