#include "settings/SettingsTypes.h"

#include "core/GameCore/ZBLoadGameSettings.h"
#include "core/ServiceFactories.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/engine/ComponentRegistry.h"
#include "server/PopupForceUpgrade.h"
#include "server/ServerObjectFactory.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsEvents.h"
#include "settings/GameSettingsManager.h"
#include "settings/SettingsSections.h"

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

// The force-upgrade pop-up's store link: none without a document or its links section.
std::optional<std::string> StoreLink() {
    auto* access = ZBCore::Ziroduzi::GameSettings();
    const std::shared_ptr<GameSettings> settings = access ? access->GetGameSettings() : nullptr;
    if (!settings || !settings->links) return std::nullopt;
    return settings->links->appstoreAndroidURL;
}

}  // namespace

void RegisterSettingsTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);
    // The force-upgrade pop-up's store link is the settings document's.
    ZBServer::PopupForceUpgrade::SetStoreLinkSource(&StoreLink);
    // The loading screen's settings wait listens to this layer's settings-updated event.
    ZBGameCore::ZBLoadGameSettings::SetGameSettingsUpdatedEvent(
        &GameSettingsEvents::GameSettingsUpdated);
    ZBGameCore::ZBLoadGameSettings::SetSubsequentBootTimeoutSource(
        []() -> std::optional<std::int64_t> {
            auto* access = ZBCore::Ziroduzi::GameSettings();
            const std::shared_ptr<GameSettings> settings =
                access ? access->GetGameSettings() : nullptr;
            if (!settings || !settings->loadGameSettings) return std::nullopt;
            return settings->loadGameSettings->timeoutOnSubsequentBoots;
        });

    ZBCore::ServiceFactories::Get().buildGameSettingsManager = [](Engine::Component* del) {
        auto manager = std::make_unique<GameSettingsManager>();
        manager->Initialise(
            Engine::Ref<GameSettingsInterface>(dynamic_cast<GameSettingsInterface*>(del)));
        return manager;
    };
}

}  // namespace ZBGameSettings
