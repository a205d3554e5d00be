#include "settings/SettingsTypes.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "settings/GameSettingsManager.h"

namespace ZBGameSettings {

void GameSettingsInterface::RegisterType() {
    Engine::ComponentRegistry::Register<GameSettingsInterface>(TYPE_NAME);
}

namespace {
void RegisterNow() {
    GameSettingsInterface::RegisterType();
}
}  // namespace

void RegisterSettingsTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);

    ZBCore::ServiceFactories::Get().buildGameSettingsManager = [](Engine::Component* del) {
        auto manager = std::make_unique<GameSettingsManager>();
        manager->Initialise(
            Engine::Ref<GameSettingsInterface>(dynamic_cast<GameSettingsInterface*>(del)));
        return manager;
    };
}

}  // namespace ZBGameSettings
