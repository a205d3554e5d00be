/*
 * The shared path of the request classes: MakeRequest fills in a request, the caller may set flags
 * on it, and AddRequest queues it with the callbacks.
 */
#include "server/Requests/RequestQueueing.h"

#include "core/Debugger.h"
#include "core/Ziroduzi/ServerAccess.h"

namespace ZBServer::Requests {

std::shared_ptr<Request> MakeRequest(std::string_view method, std::string_view endpoint,
                                     const BaseOptions& options) {
    auto request = std::make_shared<Request>();
    request->method = std::string(method);
    request->endpoint = std::string(endpoint);
    // UpdateArgs is virtual and options comes by reference, so a derived options class writes its
    // own arguments here too.
    options.UpdateArgs(request->requestData.args);
    return request;
}

std::string AddRequest(std::shared_ptr<Request> request, const BaseOptions& options,
                       ErrorCallback errorCallback, FinishedCallback successCallback,
                       CacheCallback cacheCallback) {
    ZBCore::Ziroduzi::ServerAccess* server = ZBCore::Ziroduzi::Server();
    if (!server) {
        ZBCore::Debugger::Warning(
            "Requests: no backend client; \"" + request->endpoint + "\" is not requested",
            SharedSystems::SERVER);
        // None of the callbacks runs in this case; the empty key is the caller's only sign that
        // nothing was queued.
        return {};
    }
    return server->AddRequest(std::move(request), options.requestGroupId, std::move(errorCallback),
                              std::move(successCallback), std::move(cacheCallback),
                              options.cacheTimeOut, -1.0f);
}

}  // namespace ZBServer::Requests
