/*
 * Starts one promotion request and passes its outcome to the delegate as a failure, a success or a
 * cached answer. With a null delegate the request is still sent and its outcomes are dropped.
 */
#include "server/Requests/XPromoServer.h"

#include "server/Requests/XPromoRequest.h"
#include "server/ResponseObjectHandler.h"

namespace ZBServer::Requests {

XPromoServer::XPromoServer(IDelegate* myDelegate)
    : BaseServer(CLASS_NAME), m_delegate(myDelegate) {}

void XPromoServer::GetXPromo(const std::string& zembraSDKVersion) {
    const XPromoRequest::XPromoOptions options(zembraSDKVersion);
    // The callbacks capture a bare this, so they may run only while this object lives; each one
    // goes through m_guard.
    XPromoRequest::RequestXPromo(options, m_guard.Guard([this](const JsonTable&) {
        if (m_delegate) m_delegate->GetXPromoFromServerFail();
    }),
                                 m_guard.Guard([this](ResponseObjectHandler& handler) {
                                     if (m_delegate)
                                         m_delegate->GetXPromoFromServerSuccess(handler);
                                 }),
                                 m_guard.Guard([this](ResponseObjectHandler& handler) {
                                     if (m_delegate) m_delegate->GetXPromoCacheFromServer(handler);
                                 }));
}

}  // namespace ZBServer::Requests
