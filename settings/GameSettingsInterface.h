#pragma once

#include "platform/engine/Component.h"

namespace ZBGameSettings {

// Editor-set interface object of the settings manager.
class GameSettingsInterface : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameSettings.GameSettingsInterface";
    static void RegisterType();
};

}  // namespace ZBGameSettings
