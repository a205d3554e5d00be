/*
 * Keeps the one binding table in a function-local static, built on the first Get, and routes
 * button lookups through its optional callback.
 */
#include "gameplay/common/GameBinding.h"

#include "platform/engine/Component.h"

namespace ZBGameplay {

GameBinding& GameBinding::Get() {
    static GameBinding s_binding;
    return s_binding;
}

void GameBinding::Reset() {
    // Assigns over the same object, so references obtained from Get stay valid.
    Get() = GameBinding{};
}

IVideoEarningsButtons* GameBinding::VideoEarningsButtons(Engine::Component* component) {
    const auto& view = Get().asVideoEarningsButtons;
    // Calling an empty std::function throws, so an unset entry is answered with null before the
    // call.
    return component && view ? view(*component) : nullptr;
}

}  // namespace ZBGameplay
