#pragma once

#include "core/Analytics/Schemas.h"
#include "core/Utils/Application.h"

namespace ZBAnalytics::Analytics {

// Logged once an install, by the typed-event manager at its first start.
class PlayerInstallSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "player_install";

    PlayerInstallSchema() : ClosedSchema(EVENT_NAME) {
        SetDictValue<P::GameDevicePlatform>("android");
        SetDictValue<P::GameDeviceVersion>(ZBCore::Utils::Application::GetApplicationVersion());
    }
};

}  // namespace ZBAnalytics::Analytics
