#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
class HttpRequest;
}

namespace HTTP {

class Request;

// What came back for an HTTP::Request, read from its platform web request.
class Response {
public:
    Response(std::weak_ptr<Request> request, std::shared_ptr<Platform::HttpRequest> webRequest);

    // The received body as text (UTF-8 bytes as they came; "" when nothing came).
    std::string Text() const;
    // The platform's error text, or "OK" when there is none.
    std::string message() const;
    // The HTTP status, 0 when no answer came.
    int status() const;
    // The exchange ran past its time-out and was cut off.
    bool timedOut() const;
    // A header of the answer as it came (name ignoring case, the last value), "" when absent.
    std::string ReceivedHeader(std::string_view name) const;

    void AddHeader(std::string_view name, std::string_view value);
    // "name: value" for every value of every name.
    std::vector<std::string> GetHeaders() const;
    // The name's values; empty when absent (nothing is stored).
    std::vector<std::string> GetHeaders(std::string_view name) const;
    // The last value of the name, "" when absent.
    std::string GetHeader(std::string_view name) const;

    std::weak_ptr<Request> request;
    // Nothing in the backend client fills these.
    std::map<std::string, std::vector<std::string>, std::less<>> headers;

private:
    std::shared_ptr<Platform::HttpRequest> m_webRequest;
};

}  // namespace HTTP
