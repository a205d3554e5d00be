/*
 * Reads the outcome of an exchange from the shared platform web request at each call, with a
 * neutral value when that pointer is null. The headers map is a separate store: AddHeader fills it
 * and GetHeader and GetHeaders read it, while ReceivedHeader asks the web request and never looks
 * there.
 */
#include "server/HTTP/Response.h"

#include "platform/device/HttpClient.h"

namespace HTTP {

Response::Response(std::weak_ptr<Request> request_,
                   std::shared_ptr<Platform::HttpRequest> webRequest)
    : request(std::move(request_)), m_webRequest(std::move(webRequest)) {}

std::string Response::Text() const {
    return m_webRequest ? m_webRequest->bodyText() : std::string();
}

std::string Response::message() const {
    // A null web request gives "OK" too, so status() is what tells whether an answer came.
    if (!m_webRequest || m_webRequest->error().empty()) return "OK";
    return m_webRequest->error();
}

int Response::status() const {
    return m_webRequest ? static_cast<int>(m_webRequest->responseCode()) : 0;
}

bool Response::timedOut() const {
    return m_webRequest && m_webRequest->timedOut();
}

std::string Response::ReceivedHeader(std::string_view name) const {
    return m_webRequest ? m_webRequest->responseHeader(name) : std::string();
}

void Response::AddHeader(std::string_view name, std::string_view value) {
    headers[std::string(name)].emplace_back(value);
}

std::vector<std::string> Response::GetHeaders() const {
    std::vector<std::string> lines;
    // Names come in sorted order, values in the order added: adding B=1, A=2, B=3 gives "A: 2",
    // "B: 1", "B: 3".
    for (const auto& [name, values] : headers) {
        for (const std::string& value : values)
            lines.push_back(name + ": " + value);
    }
    return lines;
}

std::vector<std::string> Response::GetHeaders(std::string_view name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::vector<std::string>() : found->second;
}

std::string Response::GetHeader(std::string_view name) const {
    auto found = headers.find(name);
    return found == headers.end() || found->second.empty() ? std::string() : found->second.back();
}

}  // namespace HTTP
