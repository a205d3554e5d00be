#pragma once

#include "core/json/JsonValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
class HttpRequest;
}

namespace HTTP {

class Response;
class ResponseAsyncHandler;

// One HTTP exchange of the backend client over the platform's web request: method, address,
// headers and a raw body go out; the answer is read through `response`. Sent once; its
// completion callback runs on the main thread in the dispatcher's per-frame step, one frame
// after the exchange ended at the earliest. Always held by a shared_ptr (Send needs it).
//
// A transport failure is not an error here: the response then has status 0, no body and the
// platform's error text as its message, and the completion comes like any other.
class Request : public std::enable_shared_from_this<Request> {
public:
    using CompletedCallback = std::function<void(const std::shared_ptr<Request>& request)>;

    static constexpr const char* CONTENT_TYPE = "Content-Type";
    static constexpr const char* JSON_CONTENT_TYPE = "application/json";

    Request(std::string method, std::string uri);
    Request(std::string method, std::string uri, bool useCache);
    // The body is the table's backend-codec JSON text (none when it cannot be encoded), with
    // "Content-Type: application/json".
    Request(std::string method, std::string uri, const JsonTable& table);
    // The body is the text's bytes, with "Content-Type: application/json".
    Request(std::string method, std::string uri, std::string_view text);
    Request(std::string method, std::string uri, const char* text)
        : Request(std::move(method), std::move(uri), std::string_view(text ? text : "")) {}
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // The name is lower-cased and trimmed, the value trimmed; appended to the name's values.
    void AddHeader(std::string_view name, std::string_view value);
    // The name's values become this one value.
    void SetHeader(std::string_view name, std::string_view value);
    // The first value of the name, "" when absent.
    std::string GetHeader(std::string_view name) const;
    // The name's values (the list is made, empty, when absent).
    std::vector<std::string>& GetHeaders(std::string_view name);
    // "name: value" for every value of every name.
    std::vector<std::string> GetHeaders() const;

    // Sends the exchange; `callback` gets the request once it has finished. Refused (logged)
    // without a callback or when already sent.
    void Send(CompletedCallback callback);
    // Sent and not yet handed to its callback.
    bool IsSending() const { return m_sending; }

    std::optional<std::vector<std::uint8_t>> m_bodyRaw;
    std::unique_ptr<ResponseAsyncHandler> m_responseHandler;
    std::shared_ptr<Platform::HttpRequest> webRequest;  // made at send time
    std::string method = "GET";
    std::string uri;
    std::shared_ptr<Response> response;  // made at send time
    bool useCache = false;               // stored only
    double timeout = 0;                  // seconds for the whole exchange; 0: none of its own
    bool followRedirects = true;
    bool awaited = true;  // Platform::HttpRequest::SetAwaited
    // Lower-case name -> values in the order added.
    std::map<std::string, std::vector<std::string>, std::less<>> headers;
    CompletedCallback completedCallback;

private:
    friend class ResponseCallbackDispatcher;
    void SetBody(std::string_view text);

    bool m_sent = false;
    bool m_sending = false;
};

}  // namespace HTTP
