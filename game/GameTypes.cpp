#include "game/GameTypes.h"

#include "game/GameplayEvents.h"
#include "game/SaveData/ProjectSaveDataInterface.h"
#include "gameplay/GameBinding.h"
#include "platform/engine/ComponentRegistry.h"

void ProjectSaveDataInterface::RegisterType() {
    Engine::ComponentRegistry::Register<ProjectSaveDataInterface>(TYPE_NAME);
}

namespace {

void RegisterNow() {
    ProjectSaveDataInterface::RegisterType();
}

// What the gameplay toolkit uses of the game.
void BindGameplayToolkit() {
    ZBGameplay::GameBinding& binding = ZBGameplay::GameBinding::Get();
    binding.gameStarted = &GameplayEvents::GameStarted;
}

}  // namespace

void RegisterGameTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);
    BindGameplayToolkit();
}
