#pragma once

#include "game/police/Stage.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

#include <string>

// One choice of a police stage (the button template of a button kind): its
// text and the decision a press raises, NEXT_STAGE for the pass button and
// FAIL for the fail button. A press gives haptics, then raises the decision
// once the interstitial of the choice is over (at once with ads switched
// off). Inside a choice panel, a press counts only when the panel takes it.
class ChoiceButton final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ChoiceButton";
    static constexpr int PASS_HAPTIC_PULSES = 8;
    static constexpr int FAIL_HAPTIC_PULSES = 15;
    static constexpr float HAPTIC_PULSE_SPACING = 0.1f;  // seconds, scaled time
    static void RegisterType();

    void SetupButton(const std::string& displayText, Stage::StagePassStates onPressState);
    // The button's press action.
    void Button_Pressed();
    // The press feedback: a longer, stronger burst for the fail choice.
    void DoHaptics();

    Stage::StagePassStates passState() const { return m_passState; }
    std::string text() const;

private:
    Engine::Ref<Engine::UI::Text> m_text;
    // Written by the panel's set-up, not by files: a template is both choices.
    Stage::StagePassStates m_passState = Stage::NEXT_STAGE;
};
