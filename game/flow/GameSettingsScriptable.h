#pragma once

#include "settings/GameSettings.h"

#include <memory>

// The data asset through which the packaged settings document reaches the
// remote settings.
class GameSettingsScriptableBase {
public:
    virtual ~GameSettingsScriptableBase() = default;
    virtual std::shared_ptr<ZBGameSettings::GameSettings> GetGameSettings() const = 0;
};

class GameSettingsScriptable final : public GameSettingsScriptableBase {
public:
    std::shared_ptr<ZBGameSettings::GameSettings> GetGameSettings() const override {
        return gameSettings;
    }

    std::shared_ptr<ZBGameSettings::GameSettings> gameSettings;
};
