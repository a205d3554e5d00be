#pragma once

#include "platform/engine/Component.h"

// Freezes the game clock while it exists: the time scale is 0 from its
// creation (and set to 0 again every frame, should anything change it) and
// goes back to the scale found at creation when it is destroyed. Waits in
// real time keep running.
class TimeStopper final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "TimeStopper";

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    float m_timeScale = 1.0f;
};
