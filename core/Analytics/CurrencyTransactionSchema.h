/*
 * Captures a balance change in full at construction and offers it for reading back. The currency
 * kind and code are also kept as members, because the table holds only the single text that
 * TypeText makes from them. The remaining getters read the table, so they report what will be
 * exported.
 */
#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ZBAnalytics::Analytics {

// A closed record of one change of a currency balance: which currency, by how
// much, the balance after it and why (the context text).
class CurrencyTransactionSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "currency_transaction";
    // Its parameters.
    static constexpr const char* CURRENCY_TYPE = "game_currency_type";
    // These texts repeat the keys in AnalyticParameterTypes, through which the constructor writes,
    // so a key changed there must be changed here too.
    static constexpr const char* CURRENCY_ADJUSTMENT = "game_currency_adjustment";
    static constexpr const char* CURRENCY_BALANCE = "game_currency_balance";
    static constexpr const char* CURRENCY_CONTEXT = "game_currency_context";

    enum class CurrencyType : int { SOFT = 0, HARD = 1 };

    // The balance is stored as given, not computed from the adjustment, so the caller passes the
    // amount after the change.
    CurrencyTransactionSchema(CurrencyType currencyType, std::optional<std::string> currencyCode,
                              std::int64_t currencyValue, std::int64_t newBalance,
                              const std::string& description)
        : ClosedSchema(EVENT_NAME), m_currencyType(currencyType), m_currencyCode(currencyCode) {
        SetDictValue<P::GameCurrencyType>(TypeText(currencyType, currencyCode));
        SetDictValue<P::GameCurrencyAdjustment>(currencyValue);
        SetDictValue<P::GameCurrencyBalance>(newBalance);
        SetDictValue<P::GameCurrencyContext>(description);
    }

    CurrencyType Type() const { return m_currencyType; }
    const std::optional<std::string>& CurrencyCode() const { return m_currencyCode; }
    std::string GameCurrencyType() const {
        return GetDictValue<P::GameCurrencyType, std::string>();
    }
    std::int64_t Adjustment() const {
        return GetDictValue<P::GameCurrencyAdjustment, std::int64_t>();
    }
    std::int64_t Balance() const { return GetDictValue<P::GameCurrencyBalance, std::int64_t>(); }
    std::string Context() const { return GetDictValue<P::GameCurrencyContext, std::string>(); }

    // "hard_currency"; "soft_currency" without a code; "soft_currency_" + the code.
    static std::string TypeText(CurrencyType type, const std::optional<std::string>& code) {
        // A code is ignored for hard currency, though CurrencyCode() still returns it.
        if (type == CurrencyType::HARD) return "hard_currency";
        // An empty code counts as none, which avoids a trailing underscore; "coins" gives
        // "soft_currency_coins".
        if (!code || code->empty()) return "soft_currency";
        return "soft_currency_" + *code;
    }

private:
    CurrencyType m_currencyType;
    std::optional<std::string> m_currencyCode;
};

}  // namespace ZBAnalytics::Analytics
