#pragma once

#include "platform/engine/Component.h"

namespace ZBMarket {

// Editor-set interface object of the store.
class MarketInterface : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBMarket.MarketInterface";
    static void RegisterType();
};

}  // namespace ZBMarket
