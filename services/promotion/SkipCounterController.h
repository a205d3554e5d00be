#pragma once

#include "services/promotion/BaseTimerCount.h"

namespace ZBXPromo::UI {

// The skip button's countdown: once it is over its button skips the stage.
class SkipCounterController final : public BaseTimerCount {
public:
    static constexpr const char* TYPE_NAME = "ZBXPromo.UI.SkipCounterController";
    static void RegisterType();

protected:
    void OnClickExit() override;
};

}  // namespace ZBXPromo::UI
