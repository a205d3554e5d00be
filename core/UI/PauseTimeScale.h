#pragma once

#include "platform/engine/Component.h"

namespace ZBCore::UI {

// Stops game time while an object carrying it exists: the time scale is 0
// from the first one's creation until the last one is destroyed, then 1.
class PauseTimeScale : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.UI.PauseTimeScale";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

    static int pauseCount() { return s_pauseCount; }

private:
    static inline int s_pauseCount = 0;
};

}  // namespace ZBCore::UI
