#pragma once

namespace ZBMarket {

// Registers the store's component types and start-up entries.
void RegisterLayer();

}  // namespace ZBMarket
