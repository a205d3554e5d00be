/*
 * Gives the component registry one function that registers the level-end types, and fills the game
 * binding's hook that turns a plain component into the panel's interface.
 */
#include "game/levelend/LevelEndTypes.h"

#include "game/levelend/ButtonConfig.h"
#include "game/levelend/LevelCompleteScreen.h"
#include "game/levelend/VideoEarningsButtons.h"
#include "gameplay/common/GameBinding.h"
#include "platform/engine/ComponentRegistry.h"

namespace {

void RegisterNow() {
    ButtonConfig::RegisterType();
    VideoEarningsButtons::RegisterType();
    LevelCompleteScreen::RegisterType();
}

}  // namespace

void RegisterLevelEndTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);
    // The offline-earnings pop-up names the panel as a plain component.
    ZBGameplay::GameBinding::Get().asVideoEarningsButtons =
        [](Engine::Component& component) -> ZBGameplay::IVideoEarningsButtons* {
        // The cast yields null for a component that is not this panel, so the hook's caller has to
        // check the result.
        return dynamic_cast<VideoEarningsButtons*>(&component);
    };
}
