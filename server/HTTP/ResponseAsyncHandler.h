#pragma once

#include "platform/engine/Routine.h"

#include <functional>
#include <memory>

namespace Platform {
class HttpRequest;
}

namespace HTTP {

class Request;

// Runs one platform web request inside an engine-timed routine on the shared routine runner:
// starts it, waits (looking once a frame) until the platform reports it done, then runs the
// completion step.
class ResponseAsyncHandler {
public:
    // False (logged, nothing started) when no routine can run (the application is quitting).
    bool Send(const std::shared_ptr<Request>& request, std::function<void()> completion);

    std::weak_ptr<Request> m_request;

private:
    static Engine::Routine SendRoutine(std::shared_ptr<Platform::HttpRequest> webRequest,
                                       std::shared_ptr<Request> request,
                                       std::function<void()> completion);
};

}  // namespace HTTP
