#include "server/HTTP/ResponseAsyncHandler.h"

#include "core/Debugger.h"
#include "core/Utils/CoroutineHelper.h"
#include "platform/device/HttpClient.h"
#include "server/HTTP/Request.h"

namespace HTTP {

bool ResponseAsyncHandler::Send(const std::shared_ptr<Request>& request,
                                std::function<void()> completion) {
    m_request = request;
    ZBCore::Utils::CoroutineHelper* runner = ZBCore::Utils::CoroutineHelper::Instance();
    if (!runner) {
        ZBCore::Debugger::Warning(
            "HTTP: no routine runner while quitting; " + request->method + " not sent",
            SharedSystems::HTTP_REQUEST);
        return false;
    }
    runner->Run(SendRoutine(request->webRequest, request, std::move(completion)));
    return true;
}

Engine::Routine ResponseAsyncHandler::SendRoutine(std::shared_ptr<Platform::HttpRequest> webRequest,
                                                  std::shared_ptr<Request> request,
                                                  std::function<void()> completion) {
    Platform::HttpClient::Send(webRequest);
    if (!webRequest->isDone()) {
        auto done = Engine::WaitUntil{[webRequest] { return webRequest->isDone(); }};
        co_await done;
    }
    request.reset();  // the completion step holds what it needs
    if (completion) completion();
}

}  // namespace HTTP
