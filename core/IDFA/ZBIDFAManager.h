#pragma once

#include "core/UI/CoreUI.h"
#include "platform/engine/Ref.h"

#include <functional>

namespace ZBCore::Utils {
class DeviceSettingsManager;
}

namespace ZBCore::IDFA {

// The advertising-identifier prompt. This platform has none: each prompt
// operation only calls its callback back at once.
class ZBIDFAManager {
public:
    static constexpr int NUM_DAYS_TIME_DELAY = 3;

    using FinishedCallback = std::function<void()>;

    // Stores nothing; raises CoreEvents.OnIDFACompleted.
    void Initialise(Engine::Ref<CoreUI::IDelegate> del,
                    Utils::DeviceSettingsManager* deviceSettings);
    void TryShowIDFAPopUp(const FinishedCallback& finishedCallback);
    void TryShowSoftIDFAPopUp(const FinishedCallback& finishedCallback);
    void TryShowHardIDFAPopUp(const FinishedCallback& finishedCallback);
    void TryShowUsingTimeDelay(const FinishedCallback& finishedCallback);
    void SetExistingTrackingEnabled() {}
};

}  // namespace ZBCore::IDFA
