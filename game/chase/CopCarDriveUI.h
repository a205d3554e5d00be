#pragma once

#include "platform/engine/Component.h"

// The accelerate-button panel of the game screen: the button's press and
// release tell the chase (AcceleratorIsDownEvent), and a light haptic pulse
// runs every 0.35 s while it is held.
//
// Life cycle: OnUpdate counts the pulse interval while held; OnDisable lets
// go of the button without telling anyone. Main thread only.
class CopCarDriveUI final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CopCarDriveUI";
    static void RegisterType();

    static constexpr float HAPTICS_FREQUENCY = 0.35f;

    void OnUpdate() override;
    void OnDisable() override;

    void Button_OnAccelerateDown();
    void Button_OnAccelerateUp();

    bool acceleratorDown() const { return m_acceleratorDown; }
    float hapticsTimer() const { return m_hapticsTimer; }

private:
    float m_hapticsTimer = 0.0f;
    bool m_acceleratorDown = false;
};
