#pragma once

#include "core/Events/HubEvent.h"
#include "core/Utils/MonoSingleton.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ZBGameplay {

// The player's soft-currency balance on this device ("simple_bank_money"),
// saved on every change and announced to every listener of
// MoneyValueChanged. Payments in with a context, purchases and overrides are
// recorded as soft-currency transaction analytics records. The store's bank
// on the backend is another thing.
//
// The balance never wraps round: it stops at the int64 limits. Purchases
// only take what the balance covers and refuse a negative cost.
//
// Life cycle: a scene singleton (MonoSingleton); Init reads the balance and
// raises MoneyValueChanged with it. Main thread only.
class SimpleBank final : public ZBCore::Utils::MonoSingleton<SimpleBank> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.SimpleBank";
    static void RegisterType();

    static constexpr const char* KEY_MONEY = "simple_bank_money";
    static constexpr const char* DEFAULT_CONTEXT = "none";
    static constexpr const char* PURCHASE_CONTEXT = "purchase";
    static constexpr const char* OVERRIDE_CONTEXT = "override";

    // The new balance, after every change.
    static inline ZBCore::Events::HubEvent<std::int64_t> MoneyValueChanged;
    static void SendMoneyValueChanged(std::int64_t money) { MoneyValueChanged.Raise(money); }

    std::int64_t Money() const { return m_money; }

    // Adds `money` (any sign), saves, and records a payment in when `money` is
    // above 0 and a context is given (an empty one is enough).
    void AddMoney(std::int64_t money, std::optional<std::string> context = DEFAULT_CONTEXT);
    // Takes `cost` when the balance covers it; false, with nothing changed,
    // when it does not or `cost` is negative.
    bool Purchase(std::int64_t cost);
    bool CanAfford(std::int64_t cost) const { return m_money >= cost; }
    void OverrideMoney(std::int64_t money);

protected:
    void Init() override;

private:
    static void Record(std::int64_t adjustment, std::int64_t balance, std::string context);

    std::int64_t m_money = 0;
};

}  // namespace ZBGameplay
