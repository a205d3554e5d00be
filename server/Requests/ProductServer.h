#pragma once

#include "server/BaseServer.h"
#include "server/Requests/RequestQueueing.h"

#include <cstdint>

namespace ZBServer {
class ResponseObjectHandler;
}

namespace ZBServer::Requests {

// The store's catalogue fetch, reported to the delegate: the products are the answer's hits,
// the categories and special offers its helper objects. Failures come without details.
class ProductServer : public BaseServer {
public:
    static constexpr const char* CLASS_NAME = "ZBServer.Requests.ProductServer";

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetProductsSuccess(ResponseObjectHandler& handler) = 0;
        virtual void GetProductsCacheSuccess(ResponseObjectHandler& handler) = 0;
        virtual void GetProductsFail() = 0;
    };

    explicit ProductServer(IDelegate* myDelegate);

    // Answered from the cache when it is younger than `cacheTime` ms.
    void GetProducts(std::int32_t cacheTime);

protected:
    IDelegate* m_delegate;

private:
    CallbackGuard m_guard;
};

}  // namespace ZBServer::Requests
