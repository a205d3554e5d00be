/*
 * Carries one answer of a choice panel from press to DecisionInputEvent, with an interstitial in
 * between when ads are on. SetupButton must set the state before a press, since that state picks
 * the haptics, the ad location and the decision sent.
 */
#include "game/police/ChoiceButton.h"

#include "core/Zembra.h"
#include "game/flow/AdLocations.h"
#include "game/flow/GameplayEvents.h"
#include "game/police/ChoicePanel.h"
#include "game/tools/DebugSettingsManager.h"
#include "gameplay/flow/InterstitialManager.h"
#include "platform/engine/ComponentRegistry.h"

void ChoiceButton::RegisterType() {
    Engine::ComponentRegistry::Register<ChoiceButton>(TYPE_NAME)
        .Field("m_text", &ChoiceButton::m_text)
        .Method("Button_Pressed", &ChoiceButton::Button_Pressed);
}

void ChoiceButton::SetupButton(const std::string& displayText,
                               Stage::StagePassStates onPressState) {
    if (Engine::UI::Text* label = m_text.Get()) label->SetText(displayText);
    m_passState = onPressState;
}

std::string ChoiceButton::text() const {
    const Engine::UI::Text* label = m_text.Get();
    return label ? label->text() : std::string();
}

void ChoiceButton::Button_Pressed() {
    // The panel takes one press per shown group: a second one would replace
    // the pending interstitial's callback, or raise a second decision.
    if (ChoicePanel* panel = GetComponentInParent<ChoicePanel>(true);
        panel && !panel->TryTakeInput())
        return;
    // Comes after the panel's check, so a refused press gives no pulse.
    DoHaptics();
    // Copied so that the callback needs neither this button nor its later state: SetupButton may
    // have changed m_passState before the ad ends.
    const Stage::StagePassStates state = m_passState;
    auto decide = [state] { GameplayEvents::SendDecisionInputEvent(state); };
    if (!DebugSettingsManager::AdsEnabled()) return decide();
    // Only NEXT_STAGE uses the won location; a FAIL press uses the lost one.
    const char* location = state == Stage::NEXT_STAGE ? AdLocations::Int::STORY_MODE_STAGE_WON
                                                      : AdLocations::Int::STORY_MODE_STAGE_LOST;
    if (auto* interstitials = ZBGameplay::InterstitialManager::Instance()) {
        // From here the decision waits until the manager runs the callback.
        interstitials->TryShowAd(location, decide);
    } else {
        // With no manager the decision is sent at once, so the stage still moves on.
        decide();
    }
}

void ChoiceButton::DoHaptics() {
    if (m_passState == Stage::FAIL) {
        Zembra::TriggerHapticsBurst(FAIL_HAPTIC_PULSES, HAPTIC_PULSE_SPACING,
                                    ZBHaptics::HapticsManager::MEDIUM, false);
    } else {
        Zembra::TriggerHapticsBurst(PASS_HAPTIC_PULSES, HAPTIC_PULSE_SPACING,
                                    ZBHaptics::HapticsManager::LIGHT, false);
    }
}
