#pragma once

#include "core/Ziroduzi.h"
#include "core/Services/IGameSettingsManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ZBCore {

class Ziroduzi::GameSettingsAccess {
public:
    explicit GameSettingsAccess(Services::IGameSettingsManager* gameSettingsManager)
        : m_gameSettingsManager(gameSettingsManager) {}

    // Null without a settings manager.
    std::shared_ptr<ZBGameSettings::GameSettings> GetGameSettings();
    // The sections the core reads, of the same document; null without a
    // settings manager or a document.
    std::shared_ptr<const Services::CoreSettingsView> GetCoreSettings();

private:
    Services::IGameSettingsManager* m_gameSettingsManager;
};

}  // namespace ZBCore
