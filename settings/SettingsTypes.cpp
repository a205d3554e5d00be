#include "settings/SettingsTypes.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "server/ServerObjectFactory.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsManager.h"

namespace ZBGameSettings {

void GameSettingsInterface::RegisterType() {
    Engine::ComponentRegistry::Register<GameSettingsInterface>(TYPE_NAME).Field(
        "m_gameSettingsScriptable", &GameSettingsInterface::m_gameSettingsScriptable);
}

namespace {
void RegisterNow() {
    GameSettingsInterface::RegisterType();
    // The settings record type; a name taken already (by the game) is left as it is.
    ZBServer::ServerObjectFactory::RegisterType<GameSettings>(GameSettings::OBJECT_TYPE);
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
