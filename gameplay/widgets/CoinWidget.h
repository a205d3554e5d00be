#pragma once

#include "core/Zembra.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>

namespace ZBGameplay {

// Shows the soft-currency balance (SimpleBank) and counts toward each new
// balance step by step: every m_valueDelay seconds of game time a
// m_valueInterpSpeed-th of the gap, at least one coin, with optional haptic
// ticks. The text is the localised "Generic.MoneyFormat" number format of
// the value when m_localised, else prefix, the decimal value, suffix.
//
// Life cycle, as Engine::Component, and:
//   OnEnable      shows the balance at once and starts counting;
//   OnFirstFrame  hears the bank's balance changes;
//   OnDisable     stops counting;
//   OnDestroy     stops hearing the balance.
// Main thread only.
class CoinWidget final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.CoinWidget";
    static constexpr const char* MONEY_FORMAT = "Generic.MoneyFormat";
    static void RegisterType();

    void OnEnable() override;
    void OnFirstFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The bank's new balance: counting starts from the old target toward it.
    void HandleMoneyEarned(std::int64_t money);
    void SetValue(std::int64_t newValue, bool animate);
    // One counting step (the routine's).
    void Step();

    std::int64_t shownValue() const { return m_followValue; }
    std::int64_t targetValue() const { return m_value; }

private:
    Engine::Routine Count();
    void UpdateText();

    Engine::Ref<Engine::UI::Text> m_currentMoney;
    std::string m_currencySuffix;
    std::string m_currencyPrefix;
    std::int32_t m_valueInterpSpeed = 4;
    float m_valueDelay = 0.03f;
    bool m_hapticsEnabled = false;
    float m_timeBetweenHaptics = 0.2f;
    Zembra::HapticType m_hapticType = ZBHaptics::HapticsManager::LIGHT;
    float m_hapticTimer = 0.0f;
    bool m_localised = false;
    std::uint64_t m_moneyToAdd = 0;
    std::int64_t m_value = 0;
    std::int64_t m_followValue = 0;
    Engine::RoutineHandle m_counting;
};

}  // namespace ZBGameplay
