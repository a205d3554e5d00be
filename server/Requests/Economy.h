#pragma once

#include "server/BaseOptions.h"
#include "server/CacheSearchCriteria.h"
#include "server/Requests/RequestQueueing.h"

#include <optional>
#include <string>
#include <vector>

namespace ZBServer::Requests {

// The economy's fetches: the player's bank and inventory, the currencies and the inventory
// catalogue (and the product catalogue, which has no caller here). Each is a GET cached on
// disk; the player's own bank and inventory are also fetched while other requests are frozen.
// Each returns the queue key.
class Economy {
public:
    static constexpr const char* BANK_ENDPOINT = "bank";
    static constexpr const char* CURRENCIES_ENDPOINT = "currencies";
    static constexpr const char* INVENTORY_ITEMS_ENDPOINT = "inventory-items";
    static constexpr const char* INVENTORY_ENDPOINT = "inventory";
    static constexpr const char* PRODUCTS_ENDPOINT = "products";

    static std::string GetBank(const BaseOptions& requestOptions,
                               std::optional<CacheSearchCriteria> htiCacheSearch,
                               std::vector<CacheSearchCriteria> helperCacheSearch,
                               ErrorCallback errorCallback, FinishedCallback successCallback,
                               CacheCallback cacheCallback);
    static std::string GetCurrencies(const BaseOptions& requestOptions,
                                     std::optional<CacheSearchCriteria> cacheSearch,
                                     ErrorCallback errorCallback, FinishedCallback successCallback,
                                     CacheCallback cacheCallback);
    static std::string GetInventoryItems(const BaseOptions& requestOptions,
                                         std::optional<CacheSearchCriteria> htiCacheSearch,
                                         std::vector<CacheSearchCriteria> helperCacheSearch,
                                         ErrorCallback errorCallback,
                                         FinishedCallback successCallback,
                                         CacheCallback cacheCallback);
    static std::string GetInventory(const BaseOptions& requestOptions,
                                    std::optional<CacheSearchCriteria> htiCacheSearch,
                                    std::vector<CacheSearchCriteria> helperCacheSearch,
                                    ErrorCallback errorCallback, FinishedCallback successCallback,
                                    CacheCallback cacheCallback);
    static std::string GetProducts(const BaseOptions& requestOptions,
                                   std::optional<CacheSearchCriteria> cacheSearch,
                                   ErrorCallback errorCallback, FinishedCallback successCallback,
                                   CacheCallback cacheCallback);
};

}  // namespace ZBServer::Requests
