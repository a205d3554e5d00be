#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace ZBCore::UI {
class UIAnimator;
}

// The chase's siren lights: their light animation starts the first time the
// player presses the accelerator and then keeps playing (releasing it
// changes nothing).
//
// Life cycle, as Engine::Component, and:
//   OnCreate   takes the UIAnimator on its object when none is set and
//              subscribes to AcceleratorIsDownEvent;
//   OnDestroy  unsubscribes.
class SirensController final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "SirensController";
    static constexpr const char* ANIM_LIGHTS_IDLE = "Lights_Idle";
    static constexpr const char* ANIM_LIGHTS01 = "Lights01";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

    // Plays "Lights01" when the animator under the UIAnimator is enabled.
    void Play();
    // Plays "Lights_Idle" and switches off every child of the UIAnimator's object.
    void Stop();

    ZBCore::UI::UIAnimator* animator() const { return m_animator.Get(); }

private:
    void AcceleratorIsDown(bool down);

    Engine::Ref<ZBCore::UI::UIAnimator> m_animator;
};
