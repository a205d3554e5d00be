#pragma once

#include "core/Events/HubEvent.h"
#include "server/ServerData.h"

#include <memory>
#include <string>
#include <string_view>

namespace HTTP {
class Request;
}

namespace ZBServer {

// Posts to an arbitrary address and reads the answer as a record of a given type, raising
// HTTPResponseReceived with the record or HTTPErrorReceived with what went wrong. Outside the
// backend client's queue: no signing, no retries, no cache. Nothing in the program posts through
// it today.
//
// One post at a time: a second PostRequest replaces the first, whose answer is then dropped.
// An answer whose post was replaced or forgotten (Shutdown) raises nothing. Each post raises
// exactly one event:
//   a 2xx answer whose body is a record of the type  HTTPResponseReceived(record);
//   no answer (refused, reset, timed out)            HTTPErrorReceived(the platform's error text);
//   any other status                                 HTTPErrorReceived("HTTP status <code>");
//   a 2xx answer whose body is not such a record      HTTPErrorReceived("malformed answer ...").
// Events are raised on the main thread, in the HTTP dispatcher's per-frame step.
class HTTPRequester {
public:
    using StringDelegate = ZBCore::Events::HubEvent<const std::string&>;

    static inline ServerDataDelegate HTTPResponseReceived;
    static inline StringDelegate HTTPErrorReceived;

    // Posts (no body, "Content-Type: application/json") to `url`; the answer's body is read by
    // `dataType`'s CreateFromJSON. A null prototype reads base records.
    static void PostRequest(const std::string& url, std::shared_ptr<const ServerData> dataType);
    // Other names of PostRequest.
    static void GetData(const std::string& url, std::shared_ptr<const ServerData> dataType);
    static void HTTPRequest(const std::string& url, std::shared_ptr<const ServerData> dataType);

    // The record `type` reads from `json`; null when it is not one.
    static std::shared_ptr<ServerData> ParseData(std::string_view json, const ServerData& type);

    // Seconds a post may take as a whole; 0 (the default) sets no limit of its own.
    static void SetTimeout(double seconds);

    // Raise the event when it has subscribers.
    static void SendHTTPResponseReceivedEvent(const std::shared_ptr<ServerData>& data);
    static void SendHTTPErrorReceivedEvent(const std::string& error);

    // Forgets the post in flight (cancelled; its answer raises nothing). Subscribers stay.
    static void Shutdown();
    // Shutdown, every subscriber dropped and the time-out forgotten (tests).
    static void Reset();

private:
    static void OnCompleted(const std::shared_ptr<HTTP::Request>& request);

    static inline std::shared_ptr<HTTP::Request> s_request;
    static inline std::shared_ptr<const ServerData> s_dataType;
    static inline double s_timeout = 0;
};

}  // namespace ZBServer
