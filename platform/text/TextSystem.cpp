/*
 * Ties the text caches to the engine's frame: rendering ages the textures, a reset empties them
 * and has font names looked up afresh.
 */
#include "platform/text/TextSystem.h"

#include "platform/engine/Runtime.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextTextures.h"

namespace Engine::detail {

void TextSystem::Join() {
    // The initialiser runs once, so later calls register nothing.
    static TextSystem* system = [] {
        static TextSystem s;
        Runtime::AddSystem(s, PRIORITY);
        return &s;
    }();
    (void)system;
}

void TextSystem::OnRender() {
    TextTextures::EndFrame();
}

void TextSystem::OnReset() {
    TextTextures::Clear();
    Fonts::ForgetPaths();
}

}  // namespace Engine::detail
