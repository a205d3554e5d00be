#pragma once

namespace ZBMarket {

// Currency codes the game knows by name.
class Currencies {
public:
    static constexpr const char* CURRENCY_COINS = "coin";
};

}  // namespace ZBMarket
