#pragma once

#include "platform/engine/Component.h"

#include <memory>
#include <string>

namespace ZBGameSettings {

class GameSettings;

// Editor-set interface object of the settings manager: it hands over the built-in settings
// document, packaged as a served document ("Configs/GameSettings" in the opening scene).
class GameSettingsInterface : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameSettings.GameSettingsInterface";
    static void RegisterType();

    // The built-in document, read afresh; none when no asset is set or it cannot be read (a
    // missing or damaged asset is logged).
    virtual std::shared_ptr<GameSettings> GetGameSettings() const;
    // Packaged path of the settings asset ("" when none is set).
    const std::string& GetGameSettingsScriptable() const { return m_gameSettingsScriptable; }

protected:
    std::string m_gameSettingsScriptable;
};

}  // namespace ZBGameSettings
