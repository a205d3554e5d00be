#pragma once

namespace ZBMarket {

// The store's registration function (see Engine::RegisterEngineTypes): its
// interface object and the start-up entries that build and initialise the store.
void RegisterMarketTypes();

}  // namespace ZBMarket
