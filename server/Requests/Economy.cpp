/*
 * Builds and queues the economy's GET requests. The public methods are thin: each picks an
 * endpoint and decides whether the request may pass a freeze, and CachedGet does the rest. It sets
 * disk caching, the freeze flag and the cache searches before AddRequest takes the request over.
 * Callbacks and search criteria arrive by value and are moved along, and no state is kept between
 * calls.
 */
#include "server/Requests/Economy.h"

namespace ZBServer::Requests {

namespace {

// Does the work for the Economy methods and returns AddRequest's key. A missing `hit` or an empty
// `helpers` is stored on the request as it is.
std::string CachedGet(const char* endpoint, const BaseOptions& options,
                      std::optional<CacheSearchCriteria> hit,
                      std::vector<CacheSearchCriteria> helpers, bool ignoreFreeze,
                      ErrorCallback errorCallback, FinishedCallback successCallback,
                      CacheCallback cacheCallback) {
    auto request = MakeRequest("GET", endpoint, options);
    request->cacheToDisk = true;
    // Set from the caller's choice: true for the player's bank and inventory, false for the
    // currencies and the two catalogues.
    request->ignoreFrozenRequestsFlag = ignoreFreeze;
    request->hitCacheSearch = std::move(hit);
    request->helperCacheSearch = std::move(helpers);
    // The same options build the request and queue it, unlike in GDPR::Update, which queues with
    // its own. After the move `request` is null, so new settings belong above this line.
    return AddRequest(std::move(request), options, std::move(errorCallback),
                      std::move(successCallback), std::move(cacheCallback));
}

}  // namespace

std::string Economy::GetBank(const BaseOptions& requestOptions,
                             std::optional<CacheSearchCriteria> htiCacheSearch,
                             std::vector<CacheSearchCriteria> helperCacheSearch,
                             ErrorCallback errorCallback, FinishedCallback successCallback,
                             CacheCallback cacheCallback) {
    // The bare true is ignoreFreeze, which lets the bank be fetched while other requests are
    // frozen.
    return CachedGet(BANK_ENDPOINT, requestOptions, std::move(htiCacheSearch),
                     std::move(helperCacheSearch), true, std::move(errorCallback),
                     std::move(successCallback), std::move(cacheCallback));
}

std::string Economy::GetCurrencies(const BaseOptions& requestOptions,
                                   std::optional<CacheSearchCriteria> cacheSearch,
                                   ErrorCallback errorCallback, FinishedCallback successCallback,
                                   CacheCallback cacheCallback) {
    // The {} leaves the helper searches empty, and false makes this fetch wait out a freeze.
    return CachedGet(CURRENCIES_ENDPOINT, requestOptions, std::move(cacheSearch), {}, false,
                     std::move(errorCallback), std::move(successCallback),
                     std::move(cacheCallback));
}

std::string Economy::GetInventoryItems(const BaseOptions& requestOptions,
                                       std::optional<CacheSearchCriteria> htiCacheSearch,
                                       std::vector<CacheSearchCriteria> helperCacheSearch,
                                       ErrorCallback errorCallback,
                                       FinishedCallback successCallback,
                                       CacheCallback cacheCallback) {
    // Takes the same arguments as GetInventory but passes false, so the catalogue does not pass a
    // freeze.
    return CachedGet(INVENTORY_ITEMS_ENDPOINT, requestOptions, std::move(htiCacheSearch),
                     std::move(helperCacheSearch), false, std::move(errorCallback),
                     std::move(successCallback), std::move(cacheCallback));
}

std::string Economy::GetInventory(const BaseOptions& requestOptions,
                                  std::optional<CacheSearchCriteria> htiCacheSearch,
                                  std::vector<CacheSearchCriteria> helperCacheSearch,
                                  ErrorCallback errorCallback, FinishedCallback successCallback,
                                  CacheCallback cacheCallback) {
    return CachedGet(INVENTORY_ENDPOINT, requestOptions, std::move(htiCacheSearch),
                     std::move(helperCacheSearch), true, std::move(errorCallback),
                     std::move(successCallback), std::move(cacheCallback));
}

std::string Economy::GetProducts(const BaseOptions& requestOptions,
                                 std::optional<CacheSearchCriteria> cacheSearch,
                                 ErrorCallback errorCallback, FinishedCallback successCallback,
                                 CacheCallback cacheCallback) {
    // Differs from GetCurrencies in the endpoint alone.
    return CachedGet(PRODUCTS_ENDPOINT, requestOptions, std::move(cacheSearch), {}, false,
                     std::move(errorCallback), std::move(successCallback),
                     std::move(cacheCallback));
}

}  // namespace ZBServer::Requests
