/*
 * Registers the level-picking screen by its type name, binding no fields or methods.
 */
#include "game/screens/LevelSelectScreen.h"

#include "platform/engine/ComponentRegistry.h"

void LevelSelectScreen::RegisterType() {
    Engine::ComponentRegistry::Register<LevelSelectScreen>(TYPE_NAME);
}
