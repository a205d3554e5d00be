/*
 * Runs a countdown frame by frame and swaps its text for a button at the end. StartTimer loads the
 * full time, OnUpdate lowers and displays it, and a press of the button goes to the subclass's
 * OnClickExit.
 */
#include "services/promotion/BaseTimerCount.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <string>

namespace ZBXPromo::UI {

void BaseTimerCount::StartTimer() {
    m_timeRemaining = m_fullTime;
    m_startTime = true;
}

void BaseTimerCount::DisplayTime(float t) {
    // A whole count, never wrapped: a 75 s timer reads 75, and 59.5 s reads 60, not 0.
    const auto shown = static_cast<long long>(std::floor(static_cast<double>(t) + 1.0));
    if (auto* text = m_textComponent.Get()) text->SetText(std::to_string(shown));
    if (auto* image = m_imageComponent.Get())
        image->SetFillAmount(m_fullTime > 0.0f ? t / m_fullTime : 0.0f);
}

void BaseTimerCount::FindParts() {
    if (m_partsFound) return;
    // Set before the lookups, so the click is subscribed once although two callers come here; a
    // part missing now is not searched for again.
    m_partsFound = true;
    if (auto* o = m_timerText.Get()) m_textComponent = o->GetComponent<Engine::UI::Text>();
    if (auto* o = m_timerSprite.Get()) m_imageComponent = o->GetComponent<Engine::UI::Image>();
    if (auto* o = m_button.Get()) m_buttonComponent = o->GetComponent<Engine::UI::Button>();
    if (auto* button = m_buttonComponent.Get())
        button->onClick.Subscribe(*this, [this] { OnClickExit(); });
}

void BaseTimerCount::OnFirstFrame() {
    FindParts();
}

void BaseTimerCount::OnUpdate() {
    if (!m_startTime) return;
    FindParts();
    if (m_timeRemaining > 0.0f) {
        // Subtracting before displaying matters: 10 s first shows as 9.98, which reads 10, while
        // exactly 10.0 would read 11.
        m_timeRemaining -= Engine::Time::unscaledDeltaTime();
        DisplayTime(m_timeRemaining);
        return;
    }
    m_timeRemaining = 0.0f;
    m_startTime = false;
    auto* text = m_timerText.Get();
    auto* button = m_button.Get();
    if (text && button) {
        text->SetActive(false);
        button->SetActive(true);
    }
}

}  // namespace ZBXPromo::UI
