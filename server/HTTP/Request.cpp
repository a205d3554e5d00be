/*
 * Turns a method, address, headers and optional body into one platform web request and passes its
 * completion to the dispatcher. Constructors and header methods only fill in the request's own
 * fields; Send copies them into a new platform request, so later changes to those fields do not
 * reach it. Send then creates the response and the async handler, whose completion puts the
 * request in the dispatcher's queue.
 */
#include "server/HTTP/Request.h"

#include "core/Debugger.h"
#include "platform/device/HttpClient.h"
#include "server/HTTP/Response.h"
#include "server/HTTP/ResponseAsyncHandler.h"
#include "server/HTTP/ResponseCallbackDispatcher.h"
#include "server/JSON.h"

#include <algorithm>
#include <cctype>

namespace HTTP {

namespace {

// The result is a view into the caller's characters, so it must not outlive them. The cast matters
// because std::isspace is undefined for negative char values.
std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// The header map compares names by case, so " Content-Type" and "content-type" must both become
// "content-type" to share one entry.
std::string HeaderName(std::string_view name) {
    std::string lower(Trim(name));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Log lines name addresses without their query, which carries the signed payload.
std::string_view WithoutQuery(std::string_view uri) {
    // Without a '?', find gives npos and substr keeps the whole address.
    return uri.substr(0, uri.find('?'));
}

}  // namespace

Request::Request(std::string method_, std::string uri_)
    : method(std::move(method_)), uri(std::move(uri_)) {}

Request::Request(std::string method_, std::string uri_, bool useCache_)
    : method(std::move(method_)), uri(std::move(uri_)), useCache(useCache_) {}

Request::Request(std::string method_, std::string uri_, const JsonTable& table)
    : method(std::move(method_)), uri(std::move(uri_)) {
    if (std::optional<std::string> text = JSON::JsonEncode(JsonValue(table))) {
        SetBody(*text);
    } else {
        // Uses the member `uri`, since `uri_` has already been moved from.
        ZBCore::Debugger::Warning("HTTP: the body of " + std::string(WithoutQuery(uri)) +
                                      " cannot be encoded; sent without one",
                                  SharedSystems::HTTP_REQUEST);
        AddHeader(CONTENT_TYPE, JSON_CONTENT_TYPE);
    }
}

Request::Request(std::string method_, std::string uri_, std::string_view text)
    : method(std::move(method_)), uri(std::move(uri_)) {
    SetBody(text);
}

// Defined here, where ResponseAsyncHandler is a complete type, as the unique_ptr member needs to
// destroy it.
Request::~Request() = default;

void Request::SetBody(std::string_view text) {
    // Empty text still sets the body, to zero bytes.
    m_bodyRaw.emplace(text.begin(), text.end());
    AddHeader(CONTENT_TYPE, JSON_CONTENT_TYPE);
}

void Request::AddHeader(std::string_view name, std::string_view value) {
    headers[HeaderName(name)].emplace_back(Trim(value));
}

void Request::SetHeader(std::string_view name, std::string_view value) {
    std::vector<std::string>& values = headers[std::string(name)];
    values.clear();
    values.emplace_back(value);
}

std::string Request::GetHeader(std::string_view name) const {
    auto found = headers.find(name);
    // A name can be present with no values, since the by-name GetHeaders creates empty lists;
    // front() needs the second check.
    return found == headers.end() || found->second.empty() ? std::string() : found->second.front();
}

std::vector<std::string>& Request::GetHeaders(std::string_view name) {
    auto found = headers.find(name);
    if (found != headers.end()) return found->second;
    return headers.emplace(std::string(name), std::vector<std::string>()).first->second;
}

std::vector<std::string> Request::GetHeaders() const {
    std::vector<std::string> lines;
    for (const auto& [name, values] : headers) {
        for (const std::string& value : values)
            lines.push_back(name + ": " + value);
    }
    return lines;
}

void Request::Send(CompletedCallback callback) {
    // The dispatcher calls the callback unconditionally: a request without one is never sent.
    if (!callback) {
        ZBCore::Debugger::Error("HTTP: " + method + " " + std::string(WithoutQuery(uri)) +
                                    " has no completion callback; not sent",
                                SharedSystems::HTTP_REQUEST);
        return;
    }
    if (m_sent) {
        ZBCore::Debugger::Warning(
            "HTTP: " + method + " " + std::string(WithoutQuery(uri)) + " was already sent; ignored",
            SharedSystems::HTTP_REQUEST);
        return;
    }
    // Never reset, so even an exchange that fails to start cannot be sent again.
    m_sent = true;
    completedCallback = std::move(callback);

    webRequest = std::make_shared<Platform::HttpRequest>(method, uri);
    webRequest->SetBody(m_bodyRaw ? *m_bodyRaw : std::vector<std::uint8_t>());
    webRequest->SetTimeout(timeout);
    webRequest->SetFollowRedirects(followRedirects);
    webRequest->SetAwaited(awaited);
    // The platform keeps one value per name: the last one set wins.
    for (const auto& [name, values] : headers) {
        for (const std::string& value : values)
            webRequest->SetHeader(name, value);
    }
    // The request owns the response, so it passes only a weak reference to itself.
    response = std::make_shared<Response>(weak_from_this(), webRequest);
    m_responseHandler = std::make_unique<ResponseAsyncHandler>();
    // Set before the handler starts, so a completion that comes early already finds it true.
    m_sending = true;
    // The captured pointer keeps the request alive until completion; moving it into the queue then
    // ends the handler's hold on its own owner.
    std::shared_ptr<Request> self = shared_from_this();
    const bool started = m_responseHandler->Send(self, [self]() mutable {
        ResponseCallbackDispatcher::Singleton();
        ResponseCallbackDispatcher::Enqueue(std::move(self));
    });
    if (!started) m_sending = false;
}

}  // namespace HTTP
