#include "settings/GameSettingsManager.h"

namespace ZBGameSettings {

void GameSettingsManager::Initialise(Engine::Ref<GameSettingsInterface> del) {
    m_delegate = std::move(del);
    if (m_delegate) m_gameSettings = m_delegate->GetGameSettings();
    if (!m_gameSettings) m_gameSettings = std::make_shared<GameSettings>();
}

std::shared_ptr<const ZBCore::Services::CoreSettingsView> GameSettingsManager::GetCoreSettings() {
    const std::shared_ptr<GameSettings> document = GetGameSettings();
    if (!document) return nullptr;
    return std::make_shared<const ZBCore::Services::CoreSettingsView>(CoreSettingsOf(*document));
}

ZBCore::Services::CoreSettingsView GameSettingsManager::CoreSettingsOf(
    const GameSettings& document) {
    ZBCore::Services::CoreSettingsView view;
    if (const auto* section = document.forceConnectionSettings.get()) {
        view.forceConnectionSettings = ZBCore::Services::CoreSettingsView::ForceConnection{
            section->showAfterXBoots, section->showAfterXSessions, section->showAfterXGames,
            section->enabled};
    }
    if (const auto* section = document.idfaSettings.get())
        view.idfaSettings = ZBCore::Services::CoreSettingsView::IDFA{section->softForceAccept};
    if (document.pushNotificationInfos) {
        auto& infos = view.pushNotificationInfos.emplace();
        for (const auto& info : *document.pushNotificationInfos) {
            if (!info) continue;
            infos.push_back(
                {info->timeInMilliSeconds, info->title.value_or(""), info->message.value_or("")});
        }
    }
    if (const auto* section = document.webImageSettings.get())
        view.webImageSettings =
            ZBCore::Services::CoreSettingsView::WebImage{section->imageCacheTimeout};
    return view;
}

}  // namespace ZBGameSettings
