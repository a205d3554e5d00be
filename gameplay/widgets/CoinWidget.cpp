/*
 * Keeps two amounts, the target m_value and the shown m_followValue, and draws the shown one. Bank
 * events move the target through HandleMoneyEarned, while the Count routine calls Step to bring
 * the shown amount after it. The bank subscription lasts until OnDestroy, so the target still
 * follows the bank while the widget is disabled and nothing counts.
 */
#include "gameplay/widgets/CoinWidget.h"

#include "core/Utils/CompositeFormat.h"
#include "gameplay/economy/SimpleBank.h"
#include "gameplay/widgets/CountingStep.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace ZBGameplay {

using ZBCore::Events::SubscriberId;

void CoinWidget::OnEnable() {
    const SimpleBank* bank = SimpleBank::Instance();
    // Without animation both amounts are set together, so changes that came while disabled are not
    // counted out. With no bank the widget shows 0.
    SetValue(bank ? bank->Money() : 0, false);
    m_valueInterpSpeed = std::max(m_valueInterpSpeed, 1);
    m_counting = StartRoutine(Count());
}

void CoinWidget::OnDisable() {
    if (m_counting) StopRoutine(m_counting);
    m_counting = {};
}

void CoinWidget::OnFirstFrame() {
    SimpleBank::MoneyValueChanged.Subscribe(
        SubscriberId::Key(this), [this](std::int64_t money) { HandleMoneyEarned(money); });
}

void CoinWidget::OnDestroy() {
    SimpleBank::MoneyValueChanged.Unsubscribe(SubscriberId::Key(this));
}

void CoinWidget::HandleMoneyEarned(std::int64_t money) {
    // A change in mid-count first jumps to the old target: showing 40 on the way to 100, a new
    // balance of 150 counts from 100. An equal balance leaves the running count alone.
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
    // With a speed of 4, a gap of 100 closes by 25, then 18 (75 / 4), then 14, and by single coins
    // at the end.
    if (m_followValue == m_value) return;
    // A speed of 0 (or below) closes the gap at once.
    m_followValue = CountingStep::Toward(m_followValue, m_value, std::max(m_valueInterpSpeed, 1));
    if (m_hapticsEnabled)
        CountingStep::PaceHaptics(m_hapticTimer, m_timeBetweenHaptics, m_hapticType);
    UpdateText();
}

void CoinWidget::UpdateText() {
    Engine::UI::Text* text = m_currentMoney.Get();
    if (!text) return;
    if (m_localised) {
        const std::string format = Zembra::GetLocalisedText(MONEY_FORMAT);
        // If the format yields no value, the plain decimal number is shown instead.
        text->SetText(ZBCore::Utils::FormatValue(m_followValue, format)
                          .value_or(std::to_string(m_followValue)));
        return;
    }
    text->SetText(m_currencyPrefix + std::to_string(m_followValue) + m_currencySuffix);
}

}  // namespace ZBGameplay
