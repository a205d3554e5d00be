#include "server/HTTP/ResponseAsyncHandler.h"

#include "core/Debugger.h"
#include "core/Utils/CoroutineHelper.h"
#include "platform/device/HttpClient.h"
#include "platform/engine/Time.h"
#include "server/HTTP/Request.h"

#include <utility>

namespace HTTP {

bool ResponseAsyncHandler::Send(const std::shared_ptr<Request>& request, Completion completion) {
    m_request = request;
    // While quitting nothing more goes out: its answer would find no one to take it.
    if (!ZBCore::Utils::CoroutineHelper::Instance()) {
        ZBCore::Debugger::Warning(
            "HTTP: no routine runner while quitting; " + request->method + " not sent",
            SharedSystems::HTTP_REQUEST);
        return false;
    }
    const std::shared_ptr<Platform::HttpRequest> webRequest = request->webRequest;
    // The step runs once, whichever way the exchange ends first.
    auto step = std::make_shared<Completion>(std::move(completion));
    auto once = [step](std::int64_t notBeforeFrame) {
        if (Completion run = std::exchange(*step, nullptr)) run(notBeforeFrame);
    };
    webRequest->SetCompletion(
        [once](Platform::HttpRequest&) { once(Engine::Time::frameCount() + 1); });
    Platform::HttpClient::Send(webRequest);
    if (webRequest->isDone()) once(0);
    return true;
}

}  // namespace HTTP
