/*
 * Asks for the police scene again, then pops the top screen; with no level manager it only pops.
 */
#include "game/screens/GameOverScreen.h"

#include "game/flow/GameScreenManager.h"
#include "game/flow/LevelManager.h"
#include "platform/engine/ComponentRegistry.h"

void GameOverScreen::RegisterType() {
    Engine::ComponentRegistry::Register<GameOverScreen>(TYPE_NAME).Method(
        "ResetGame", &GameOverScreen::ResetGame);
}

void GameOverScreen::ResetGame() {
    if (LevelManager* levels = LevelManager::Instance()) levels->LoadKeldorCopScene();
    GameScreenManager::PopScreen();
}
