#pragma once

#include "services/promotion/BaseTimerCount.h"

namespace ZBXPromo::UI {

// The close button's countdown: once it is over its button ends the display.
class CloseCounterController final : public BaseTimerCount {
public:
    static constexpr const char* TYPE_NAME = "ZBXPromo.UI.CloseCounterController";
    static void RegisterType();

protected:
    void OnClickExit() override;
};

}  // namespace ZBXPromo::UI
