/*
 * Holds the coin balance in m_money, mirrors it to saved storage and tells listeners about it. The
 * changing methods share one pattern: update m_money, save it, then raise MoneyValueChanged last,
 * so a listener that reads Money() or the saved value finds the new amount.
 */
#include "gameplay/economy/SimpleBank.h"

#include "core/Analytics/CurrencyTransactionSchema.h"
#include "core/Debugger.h"
#include "core/Zembra.h"
#include "gameplay/economy/SaturatingMath.h"
#include "core/Ziroduzi/AnalyticsAccess.h"

#include <fmt/format.h>

#include <memory>

namespace ZBGameplay {

using ZBAnalytics::Analytics::CurrencyTransactionSchema;

void SimpleBank::Init() {
    m_money = Zembra::GetLong(KEY_MONEY, 0);
    SendMoneyValueChanged(m_money);
}

void SimpleBank::AddMoney(std::int64_t money, std::optional<std::string> context) {
    m_money = SaturatingMath::Add(m_money, money);
    Zembra::SetLong(KEY_MONEY, m_money);
    // The record carries the amount asked for, even when the sum stopped at the int64 limit.
    if (money > 0 && context) Record(money, m_money, std::move(*context));
    SendMoneyValueChanged(m_money);
}

bool SimpleBank::Purchase(std::int64_t cost) {
    if (cost < 0) {
        // A negative price would pay the player for buying.
        ZBCore::Debugger::Warning(
            fmt::format("SimpleBank.Purchase: a cost of {} is refused; nothing is paid", cost),
            SharedSystems::ECONOMY);
        return false;
    }
    if (m_money < cost) return false;
    // Cannot overflow, as cost lies between 0 and m_money here. From 100, a cost of 30 leaves 70
    // and records -30 with 70.
    m_money -= cost;
    Record(-cost, m_money, PURCHASE_CONTEXT);
    Zembra::SetLong(KEY_MONEY, m_money);
    SendMoneyValueChanged(m_money);
    return true;
}

void SimpleBank::OverrideMoney(std::int64_t money) {
    m_money = money;
    Record(money, money, OVERRIDE_CONTEXT);
    Zembra::SetLong(KEY_MONEY, m_money);
    SendMoneyValueChanged(m_money);
}

void SimpleBank::Record(std::int64_t adjustment, std::int64_t balance, std::string context) {
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    // Without analytics the record is dropped; the balance change itself goes on.
    if (!analytics) return;
    analytics->AddEvent(std::make_shared<CurrencyTransactionSchema>(
        CurrencyTransactionSchema::CurrencyType::SOFT, std::nullopt, adjustment, balance,
        std::move(context)));
}

}  // namespace ZBGameplay
