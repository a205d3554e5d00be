/*
 * Starts the catalogue fetch through ProductRequests and passes its outcome to the delegate. The
 * three callbacks capture this, so each goes through m_guard, whose token dies with the service;
 * an answer arriving later is dropped.
 */
#include "server/Requests/ProductServer.h"

#include "server/CacheSearchCriteria.h"
#include "server/Requests/Product.h"
#include "server/Requests/ProductCategory.h"
#include "server/Requests/ProductRequests.h"
#include "server/ResponseObjectHandler.h"

namespace ZBServer::Requests {

// The delegate is not owned. It may be null, and then answers are ignored; otherwise it must stay
// valid as long as answers can arrive.
ProductServer::ProductServer(IDelegate* myDelegate)
    : BaseServer(CLASS_NAME), m_delegate(myDelegate) {}

void ProductServer::GetProducts(std::int32_t cacheTime) {
    ProductRequests::GetProductsOptions options;
    options.cacheTimeOut = cacheTime;
    options.requestGroupId = m_requestGroupId;
    // The returned queue key is not kept, so failure is seen only through the callback.
    ProductRequests::GetProducts(options, CacheSearchCriteria::For<Product>(),
                                 {CacheSearchCriteria::For<ProductCategory>()},
                                 m_guard.Guard([this](const JsonTable&) {
                                     if (m_delegate) m_delegate->GetProductsFail();
                                 }),
                                 m_guard.Guard([this](ResponseObjectHandler& handler) {
                                     if (m_delegate) m_delegate->GetProductsSuccess(handler);
                                 }),
                                 m_guard.Guard([this](ResponseObjectHandler& handler) {
                                     if (m_delegate) m_delegate->GetProductsCacheSuccess(handler);
                                 }));
}

}  // namespace ZBServer::Requests
