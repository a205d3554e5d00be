#pragma once

#include "server/BaseServer.h"
#include "server/Requests/RequestQueueing.h"

#include <cstdint>

namespace ZBServer {
class ResponseObjectHandler;
}

namespace ZBServer::Requests {

// The location-based promotion list, reported to the delegate: the answer's hits are the
// CrossPromotionAd records in order, each ad's location the helper object whose id is its
// locationId. Failures come without details.
class CrossPromotionServer : public BaseServer {
public:
    static constexpr const char* CLASS_NAME = "ZBServer.Requests.CrossPromotionServer";

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetCrossPromotionSuccess(ResponseObjectHandler& handler) = 0;
        virtual void GetCrossPromotionCache(ResponseObjectHandler& handler) = 0;
        virtual void GetCrossPromotionFailed() = 0;
    };

    explicit CrossPromotionServer(IDelegate* myDelegate);

    // Answered from the cache when it is younger than `cacheTimeout` ms.
    void GetCrossPromotion(std::int32_t cacheTimeout);

protected:
    IDelegate* m_delegate;

private:
    CallbackGuard m_guard;
};

}  // namespace ZBServer::Requests
