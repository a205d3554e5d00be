#pragma once

#include "core/Services/IGameSettingsManager.h"
#include "platform/engine/Ref.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsInterface.h"

#include <memory>

namespace ZBGameSettings {

// Holds the settings document, never absent once initialised: the interface's
// built-in document (or, without one, a document of defaults) until the backend
// answers (fetching comes with the request queue).
class GameSettingsManager final : public ZBCore::Services::IGameSettingsManager {
public:
    void Initialise(Engine::Ref<GameSettingsInterface> del);
    std::shared_ptr<GameSettings> GetGameSettings() override { return m_gameSettings; }
    std::shared_ptr<const ZBCore::Services::CoreSettingsView> GetCoreSettings() override;
    void DoOnApplicationPause(bool) override {}

    // The sections the core reads, copied out of a document.
    static ZBCore::Services::CoreSettingsView CoreSettingsOf(const GameSettings& document);

private:
    Engine::Ref<GameSettingsInterface> m_delegate;
    std::shared_ptr<GameSettings> m_gameSettings;
};

}  // namespace ZBGameSettings
