/*
 * Builds the promotion GET and queues it with its three callbacks. MakeRequest calls UpdateArgs,
 * which adds the SDK version to the common arguments.
 */
#include "server/Requests/XPromoRequest.h"

namespace ZBServer::Requests {

void XPromoRequest::XPromoOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    // Set without a condition, so the key is sent even when the options were made without a
    // version.
    args.Set("zembra_sdk_version", JsonValue(m_zembraSDKVersion));
}

std::string XPromoRequest::RequestXPromo(const XPromoOptions& xPromoOptions,
                                         ErrorCallback errorCallback,
                                         FinishedCallback successCallback,
                                         CacheCallback cacheCallback) {
    auto request = MakeRequest("GET", ENDPOINT, xPromoOptions);
    return AddRequest(std::move(request), xPromoOptions, std::move(errorCallback),
                      std::move(successCallback), std::move(cacheCallback));
}

}  // namespace ZBServer::Requests
