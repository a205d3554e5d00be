#pragma once

#include "server/BaseServer.h"
#include "server/Requests/RequestQueueing.h"

#include <string>

namespace ZBServer {
class ResponseObjectHandler;
}

namespace ZBServer::Requests {

// The bid manager's creatives, reported to the delegate: the answer's hits are the
// XPromoCreative records, the XPromoStruct a helper object. Failures come without details.
class XPromoServer : public BaseServer {
public:
    static constexpr const char* CLASS_NAME = "ZBServer.Requests.XPromoServer";

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetXPromoFromServerSuccess(ResponseObjectHandler& handler) = 0;
        virtual void GetXPromoCacheFromServer(ResponseObjectHandler& handler) = 0;
        virtual void GetXPromoFromServerFail() = 0;
    };

    explicit XPromoServer(IDelegate* myDelegate);

    // Always fetched (cache time-out 0), with the services layer's version text.
    void GetXPromo(const std::string& zembraSDKVersion);

protected:
    IDelegate* m_delegate;

private:
    CallbackGuard m_guard;
};

}  // namespace ZBServer::Requests
