#pragma once

#include "core/Events/HubEvent.h"

namespace ZBMarket {

// The store's event hub: what changed in the catalogue, the bank or the inventory. Every event
// is raised synchronously on the main thread; subscribing is safe from any thread.
class MarketEvents {
public:
    using Event = ZBCore::Events::HubEvent<>;

    // The catalogue was rebuilt from a products answer or its cached copy.
    static inline Event ProductsFetched;
    // The inventory catalogue was rebuilt.
    static inline Event InventoryItemsFetched;
    // The player's inventory came from the backend (not from the cache).
    static inline Event InventoryFetched;
    // The player's bank came from the backend (not from the cache).
    static inline Event BankFetched;
    // Once per currency of a currencies answer, and after every recorded bank change.
    static inline Event CurrencyUpdated;

    static void SendProductsFetchedEvent() { ProductsFetched.Raise(); }
    static void SendInventoryItemsFetchedEvent() { InventoryItemsFetched.Raise(); }
    static void SendInventoryFetchedEvent() { InventoryFetched.Raise(); }
    static void SendBankFetchedEvent() { BankFetched.Raise(); }
    static void SendEventCurrencyUpdate() { CurrencyUpdated.Raise(); }

    // Drops every subscriber (tests).
    static void Reset() {
        ProductsFetched.Clear();
        InventoryItemsFetched.Clear();
        InventoryFetched.Clear();
        BankFetched.Clear();
        CurrencyUpdated.Clear();
    }
};

}  // namespace ZBMarket
