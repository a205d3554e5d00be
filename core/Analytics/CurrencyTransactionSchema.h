#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ZBAnalytics::Analytics {

// A closed record of one change of a currency balance: which currency, by how
// much, the balance after it and why (the context text).
class CurrencyTransactionSchema final : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "currency_transaction";
    // Its parameters.
    static constexpr const char* CURRENCY_TYPE = "game_currency_type";
    static constexpr const char* CURRENCY_ADJUSTMENT = "game_currency_adjustment";
    static constexpr const char* CURRENCY_BALANCE = "game_currency_balance";
    static constexpr const char* CURRENCY_CONTEXT = "game_currency_context";

    enum class CurrencyType : int { SOFT = 0, HARD = 1 };

    CurrencyTransactionSchema(CurrencyType currencyType, std::optional<std::string> currencyCode,
                              std::int64_t currencyValue, std::int64_t newBalance,
                              std::string description)
        : ClosedSchema(EVENT_NAME),
          m_currencyType(currencyType),
          m_currencyCode(std::move(currencyCode)),
          m_currencyValue(currencyValue),
          m_newBalance(newBalance),
          m_description(std::move(description)) {}

    CurrencyType Type() const { return m_currencyType; }
    const std::optional<std::string>& CurrencyCode() const { return m_currencyCode; }
    // "hard_currency"; "soft_currency" without a code; "soft_currency_" + the code.
    std::string GameCurrencyType() const {
        if (m_currencyType == CurrencyType::HARD) return "hard_currency";
        if (!m_currencyCode || m_currencyCode->empty()) return "soft_currency";
        return "soft_currency_" + *m_currencyCode;
    }
    std::int64_t Adjustment() const { return m_currencyValue; }
    std::int64_t Balance() const { return m_newBalance; }
    const std::string& Context() const { return m_description; }

private:
    CurrencyType m_currencyType;
    std::optional<std::string> m_currencyCode;
    std::int64_t m_currencyValue;
    std::int64_t m_newBalance;
    std::string m_description;
};

}  // namespace ZBAnalytics::Analytics
