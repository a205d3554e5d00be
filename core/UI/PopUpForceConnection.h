#pragma once

#include "core/UI/PopUpBase.h"

namespace ZBCore::UI {

// The offline pop-up: it looks once a second (game time) whether the device
// is online again and then closes itself. The back key never closes it.
class PopUpForceConnection : public PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.UI.PopUpForceConnection";
    static constexpr float CHECK_TIME = 1.0f;
    static void RegisterType();

    void OnUpdate() override;
    bool AllowHardBackButtonPress() const override { return false; }

private:
    float m_timer = CHECK_TIME;
};

}  // namespace ZBCore::UI
