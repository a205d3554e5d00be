/*
 * Starts the promotion list fetch and relays its outcome: failure, answer and cached copy each
 * have their own delegate method, and the handler is passed through unread.
 */
#include "server/Requests/CrossPromotionServer.h"

#include "server/Requests/CrossPromotionRequest.h"
#include "server/ResponseObjectHandler.h"

namespace ZBServer::Requests {

CrossPromotionServer::CrossPromotionServer(IDelegate* myDelegate)
    : BaseServer(CLASS_NAME), m_delegate(myDelegate) {}

void CrossPromotionServer::GetCrossPromotion(std::int32_t cacheTimeout) {
    BaseOptions options;
    options.cacheTimeOut = cacheTimeout;
    // The returned queue key is dropped, so callers of GetCrossPromotion get no handle on the
    // request.
    CrossPromotionRequest::RequestCrossPromotion(
        options, m_guard.Guard([this](const JsonTable&) {
            if (m_delegate) m_delegate->GetCrossPromotionFailed();
        }),
        m_guard.Guard([this](ResponseObjectHandler& handler) {
            if (m_delegate) m_delegate->GetCrossPromotionSuccess(handler);
        }),
        m_guard.Guard([this](ResponseObjectHandler& handler) {
            if (m_delegate) m_delegate->GetCrossPromotionCache(handler);
        }));
}

}  // namespace ZBServer::Requests
