#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {
class HttpRequest;
}

namespace HTTP {

class Request;

// Starts one platform web request and runs the completion step once the platform reports it
// done: from the HTTP client's poll that ended it, or at once when it ended as it was sent (no
// connection to try, offline). Nothing looks at the request frame after frame meanwhile.
class ResponseAsyncHandler {
public:
    // The completion step is given the first frame its callback may be dispatched in: the next
    // one after an exchange the poll ended (the callback never comes in the frame its exchange
    // ended in), 0 (the next dispatch) for one that ended as it was sent.
    using Completion = std::function<void(std::int64_t notBeforeFrame)>;

    // False (logged, nothing started) when the application is quitting.
    bool Send(const std::shared_ptr<Request>& request, Completion completion);

    std::weak_ptr<Request> m_request;
};

}  // namespace HTTP
