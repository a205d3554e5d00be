#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

// The taser-mode panel of the game screen: the shoot button, and the
// first-time hint that the first tap anywhere dismisses for good (once per
// install, "TASER_FTUE_SHOWN").
//
// Life cycle, as Engine::Component, and:
//   OnCreate  shows the hint unless it was already shown;
//   OnUpdate  a press while the hint is up hides it and saves that it was.
class PanelTaser final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "PanelTaser";
    static void RegisterType();

    static constexpr const char* TASER_FTUE_SHOWN = "TASER_FTUE_SHOWN";

    void OnCreate() override;
    void OnUpdate() override;

    // The shoot button's press action (wired in the template).
    void Button_Shoot();

    bool ftueActive() const { return m_ftueActive; }
    Engine::GameObject* ftue() const { return m_ftue.Get(); }

private:
    Engine::Ref<Engine::GameObject> m_ftue;
    bool m_ftueActive = false;
};
