#include "game/GameTypes.h"

#include "game/SaveData/ProjectSaveDataInterface.h"
#include "platform/engine/ComponentRegistry.h"

void ProjectSaveDataInterface::RegisterType() {
    Engine::ComponentRegistry::Register<ProjectSaveDataInterface>(TYPE_NAME);
}

namespace {

void RegisterNow() {
    ProjectSaveDataInterface::RegisterType();
}

}  // namespace

void RegisterGameTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);
}
