/*
 * Connects the settings manager to the core through a factory that initialises each manager before
 * handing it over.
 */
#include "settings/SettingsLayer.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "settings/GameSettingsManager.h"

namespace ZBGameSettings {

namespace {
void RegisterTypes() {
    GameSettingsInterface::RegisterType();
}
}  // namespace

void RegisterLayer() {
    // The static makes the type registration run once, however often RegisterLayer is called.
    static const bool s_types =
        (Engine::ComponentRegistry::AddStaticRegistration(&RegisterTypes), true);
    (void)s_types;

    ZBCore::ServiceFactories::Get().buildGameSettingsManager = [](Engine::Component* del) {
        auto manager = std::make_unique<GameSettingsManager>();
        // A component of another type casts to null, and the manager then starts from defaults.
        manager->Initialise(
            Engine::Ref<GameSettingsInterface>(dynamic_cast<GameSettingsInterface*>(del)));
        return manager;
    };
}

}  // namespace ZBGameSettings
