/*
 * Sends one post at a time and turns its answer into one of two events. PostRequest keeps the
 * request and the record prototype in statics; OnCompleted compares against that request to
 * recognise the answer still wanted, then checks the status, parses the body and raises the event.
 * The statics have no lock, so calls belong on the main thread, where the events are raised.
 */
#include "server/HTTPRequester.h"

#include "platform/device/HttpClient.h"
#include "platform/device/Log.h"
#include "server/HTTP/Request.h"
#include "server/HTTP/Response.h"

#include <fmt/format.h>

#include <cmath>

namespace ZBServer {

namespace {

constexpr const char* CATEGORY = "http";

// Log lines name addresses without their query, which may carry tokens.
std::string_view WithoutQuery(std::string_view url) {
    // Without a match find_first_of gives npos and substr keeps the whole text; "/a?t=1" becomes
    // "/a". The result is a view into the caller's string.
    return url.substr(0, url.find_first_of("?#"));
}

}  // namespace

void HTTPRequester::PostRequest(const std::string& url,
                                std::shared_ptr<const ServerData> dataType) {
    // The post it replaces is left to finish; its answer no longer matches and is dropped.
    auto request = std::make_shared<HTTP::Request>("POST", url);
    request->AddHeader(HTTP::Request::CONTENT_TYPE, HTTP::Request::JSON_CONTENT_TYPE);
    request->timeout = s_timeout;
    // Both are stored before Send, because OnCompleted matches against s_request and parses with
    // s_dataType.
    s_request = request;
    s_dataType = dataType ? std::move(dataType) : std::make_shared<ServerData>();
    request->Send(&HTTPRequester::OnCompleted);
}

void HTTPRequester::GetData(const std::string& url, std::shared_ptr<const ServerData> dataType) {
    PostRequest(url, std::move(dataType));
}

void HTTPRequester::HTTPRequest(const std::string& url,
                                std::shared_ptr<const ServerData> dataType) {
    PostRequest(url, std::move(dataType));
}

std::shared_ptr<ServerData> HTTPRequester::ParseData(std::string_view json,
                                                     const ServerData& type) {
    return type.CreateFromJSON(json);
}

void HTTPRequester::SetTimeout(double seconds) {
    // NaN, infinity and negative values all become 0, no limit. PostRequest copies the value, so a
    // post already under way keeps the one it started with.
    s_timeout = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void HTTPRequester::OnCompleted(const std::shared_ptr<HTTP::Request>& request) {
    if (!s_request || request != s_request) return;
    // The statics are cleared before an event is raised, so a subscriber can start a new post from
    // its handler without losing it here. The local pointer keeps the prototype alive for parsing.
    const std::shared_ptr<const ServerData> dataType = std::move(s_dataType);
    s_request.reset();
    s_dataType.reset();

    const HTTP::Response& response = *request->response;
    const int status = response.status();
    std::string error;
    if (status == 0) {
        // message() never returns an empty text, so status 0 is sure to reach the error branch
        // below.
        error = response.message();
    } else if (status < 200 || status > 299) {
        error = fmt::format("HTTP status {}", status);
    }
    if (!error.empty()) {
        Platform::Log::Error(CATEGORY, "Error While Sending: {}", error);
        SendHTTPErrorReceivedEvent(error);
        return;
    }
    std::shared_ptr<ServerData> record = ParseData(response.Text(), *dataType);
    if (!record) {
        error = fmt::format("malformed answer: not a record of the expected type ({} bytes)",
                            response.Text().size());
        Platform::Log::Error(CATEGORY, "Answer from {} dropped: {}", WithoutQuery(request->uri),
                             error);
        SendHTTPErrorReceivedEvent(error);
        return;
    }
    SendHTTPResponseReceivedEvent(record);
}

void HTTPRequester::SendHTTPResponseReceivedEvent(const std::shared_ptr<ServerData>& data) {
    if (HTTPResponseReceived.HasSubscribers()) HTTPResponseReceived.Raise(data);
}

void HTTPRequester::SendHTTPErrorReceivedEvent(const std::string& error) {
    if (HTTPErrorReceived.HasSubscribers()) HTTPErrorReceived.Raise(error);
}

void HTTPRequester::Shutdown() {
    if (s_request && s_request->webRequest) s_request->webRequest->Cancel();
    // With s_request null, OnCompleted ignores a completion that still arrives.
    s_request.reset();
    s_dataType.reset();
}

void HTTPRequester::Reset() {
    Shutdown();
    HTTPResponseReceived.Clear();
    HTTPErrorReceived.Clear();
    s_timeout = 0;
}

}  // namespace ZBServer
