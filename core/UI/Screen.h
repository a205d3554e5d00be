#pragma once

#include "platform/engine/Component.h"

namespace ZBCore::UI {

// Base of the game's full screens, shown one at a time by the ScreenManager.
// A screen hears that it is shown or hidden only as its object being
// switched on or off (OnEnable, OnDisable); the manager calls nothing else.
// Its two handlers (wired to its back button and its dark backdrop) pop it.
class Screen : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.UI.Screen";
    static void RegisterType();

    virtual void OnBackPressed();
    virtual void OnBlackClicked();
};

}  // namespace ZBCore::UI
