#include "game/officer/CharacterSelectManager.h"

#include "core/Zembra.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "gameplay/economy/GameProgressManager.h"
#include "platform/engine/ComponentRegistry.h"

void CharacterSelectManager::RegisterType() {
    Engine::ComponentRegistry::Register<CharacterSelectManager>(TYPE_NAME);
}

bool CharacterSelectManager::NoGenderSelected() {
    return ZBGameplay::GameProgressManager::CurrentLevel() == 0 &&
           Zembra::GetString(BucketGameplay::GENDER, "").empty();
}
