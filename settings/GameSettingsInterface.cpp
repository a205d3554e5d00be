/*
 * Turns the packaged settings asset into a settings document: the text is loaded, decoded and
 * handed to GameSettings as a table. Each check that fails returns null, and the manager then puts
 * a document of defaults in its place.
 */
#include "settings/GameSettingsInterface.h"

#include "core/Debugger.h"
#include "platform/device/Resources.h"
#include "server/JSON.h"
#include "settings/GameSettings.h"

#include <fmt/format.h>

namespace ZBGameSettings {

std::shared_ptr<GameSettings> GameSettingsInterface::GetGameSettings() const {
    if (m_gameSettingsScriptable.empty()) return nullptr;
    const std::optional<std::string> text = Platform::Resources::LoadText(m_gameSettingsScriptable);
    if (!text) {
        ZBCore::Debugger::Error(
            fmt::format("Game settings: the built-in settings \"{}\" are missing; starting from "
                        "the defaults",
                        m_gameSettingsScriptable),
            SharedSystems::GAME_SETTINGS);
        return nullptr;
    }
    bool success = false;
    JsonValue document = JSON::JsonDecode(*text, success);
    // The second test catches text such as [1, 2], which is valid JSON but not an object, so there
    // would be no table to move out below.
    if (!success || !document.IsTable()) {
        ZBCore::Debugger::Error(
            fmt::format("Game settings: the built-in settings \"{}\" are not a JSON object; "
                        "starting from the defaults",
                        m_gameSettingsScriptable),
            SharedSystems::GAME_SETTINGS);
        return nullptr;
    }
    return GameSettings::FromServedDocument(std::move(*document.AsTable()));
}

}  // namespace ZBGameSettings
