#pragma once

#include <memory>

namespace ZBGameSettings {
class GameSettings;
}

namespace ZBCore::Services {

// What the core asks of the remote settings manager.
class IGameSettingsManager {
public:
    virtual ~IGameSettingsManager() = default;
    // The document held now (replaced as a whole when new settings arrive).
    virtual std::shared_ptr<ZBGameSettings::GameSettings> GetGameSettings() = 0;
    virtual void DoOnApplicationPause(bool paused) = 0;
};

}  // namespace ZBCore::Services
