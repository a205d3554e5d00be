/*
 * Shows the money as a number that counts towards the balance: m_value is the target,
 * m_followValue the amount on screen. A bank change sets a new target, and while the widget is
 * enabled the Count routine moves the shown amount closer every m_valueDelay seconds.
 */
#include "gameplay/CoinWidget.h"

#include "core/Utils/CompositeFormat.h"
#include "gameplay/SimpleBank.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace ZBGameplay {

using ZBCore::Events::SubscriberId;

void CoinWidget::OnEnable() {
    const SimpleBank* bank = SimpleBank::Instance();
    SetValue(bank ? bank->Money() : 0, false);
    m_valueInterpSpeed = std::max(m_valueInterpSpeed, 1);
    m_counting = StartRoutine(Count());
}

void CoinWidget::OnDisable() {
    if (m_counting) StopRoutine(m_counting);
    m_counting = {};
}

// Subscribed until OnDestroy, not OnDisable, so a disabled widget still hears changes; OnEnable
// then shows the balance without counting.
void CoinWidget::OnFirstFrame() {
    SimpleBank::MoneyValueChanged.Subscribe(
        SubscriberId::Key(this), [this](std::int64_t money) { HandleMoneyEarned(money); });
}

void CoinWidget::OnDestroy() {
    SimpleBank::MoneyValueChanged.Unsubscribe(SubscriberId::Key(this));
}

void CoinWidget::HandleMoneyEarned(std::int64_t money) {
    // The shown amount first jumps to the old target. If 120 is showing on the way to 200 and 250
    // arrives, the count goes on from 200.
    if (money != m_value) m_followValue = m_value;
    m_value = money;
    UpdateText();
}

void CoinWidget::SetValue(std::int64_t newValue, bool animate) {
    if (animate) {
        HandleMoneyEarned(newValue);
        return;
    }
    m_followValue = newValue;
    m_value = newValue;
    UpdateText();
}

Engine::Routine CoinWidget::Count() {
    for (;;) {
        Step();
        auto wait = Engine::WaitForSeconds{m_valueDelay};
        co_await wait;
    }
}

void CoinWidget::Step() {
    if (m_followValue == m_value) return;
    // The gap can span the whole int64 range, so it is worked out wider.
    const __int128 gap = static_cast<__int128>(m_value) - m_followValue;
    const __int128 step = gap / std::max(m_valueInterpSpeed, 1);
    // Division truncates: at speed 10 a gap of 25 moves 2, but a gap of 7 gives 0. Moving by 1
    // then makes the count reach its target.
    const __int128 move = step != 0 ? step : (gap > 0 ? 1 : -1);
    m_followValue = static_cast<std::int64_t>(m_followValue + move);
    if (m_hapticsEnabled) {
        m_hapticTimer += Engine::Time::deltaTime();
        if (m_hapticTimer >= m_timeBetweenHaptics) {
            Zembra::TriggerHaptics(m_hapticType);
            m_hapticTimer -= m_timeBetweenHaptics;
        }
    }
    UpdateText();
}

void CoinWidget::UpdateText() {
    Engine::UI::Text* text = m_currentMoney.Get();
    if (!text) return;
    if (m_localised) {
        const std::string format = Zembra::GetLocalisedText(MONEY_FORMAT);
        text->SetText(ZBCore::Utils::FormatValue(m_followValue, format)
                          .value_or(std::to_string(m_followValue)));
        return;
    }
    text->SetText(m_currencyPrefix + std::to_string(m_followValue) + m_currencySuffix);
}

}  // namespace ZBGameplay
