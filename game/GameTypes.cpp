#include "game/GameTypes.h"

#include "game/flow/GameplayEvents.h"
#include "game/flow/Level.h"
#include "game/flow/LevelOrder.h"
#include "game/flow/SaveData/ProjectSaveDataInterface.h"
#include "gameplay/common/GameBinding.h"
#include "platform/engine/ComponentRegistry.h"
#include "server/ServerObjectFactory.h"

void ProjectSaveDataInterface::RegisterType() {
    Engine::ComponentRegistry::Register<ProjectSaveDataInterface>(TYPE_NAME);
}

namespace {

void RegisterNow() {
    ProjectSaveDataInterface::RegisterType();
    // The level records, so that cached and packaged ones are read back.
    ZBServer::ServerObjectFactory::RegisterType<GameRequests::Level>(
        GameRequests::Level::OBJECT_TYPE);
    ZBServer::ServerObjectFactory::RegisterType<GameRequests::LevelOrder>(
        GameRequests::LevelOrder::OBJECT_TYPE);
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
