#pragma once

#include "backend/Content.h"
#include "backend/Endpoints.h"
#include "backend/FaultSwitches.h"
#include "backend/Logger.h"
#include "backend/RateLimiter.h"
#include "backend/Store.h"

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Backend {

struct HttpCall {
    std::string method;
    std::string path;    // decoded path, "/users/abc"
    std::string target;  // the address as received, query included
    std::string body;
    std::string remoteAddr;
    std::string contentType;  // the "Content-Type" header as received
    std::string host;         // the "Host" header as received
};

struct HttpAnswer {
    HttpAnswer() = default;
    HttpAnswer(int status, std::string body) : status(status), body(std::move(body)) {}

    int status = 200;
    std::string body;
    bool dropConnection = false;  // close the connection without an answer
    std::vector<std::pair<std::string, std::string>> headers;
};

// Routing, fault switches, signature checks and the wire form, independent of the HTTP
// library. Called from the server's worker threads.
class RequestHandler {
public:
    RequestHandler(Store& store, Content& content, FaultSwitches& faults, Logger& log,
                   std::size_t maxBodyBytes, RateLimits unsignedLimits = {});

    HttpAnswer Handle(const HttpCall& call);

    // Admin calls: answered at once, never behind the requests a delay switch holds.
    static bool IsAdmin(const HttpCall& call);
    static bool IsLoopback(const std::string& address);
    // A "Host" header naming this machine ("127.0.0.1:8080", "localhost", "[::1]:743"); a page
    // served under another name that was made to point here gives its own name.
    static bool IsLoopbackHost(const std::string& host);
    // Whether any request can meet the switch: a switch for an endpoint or method the
    // service does not have would be kept and never fire.
    static bool CanFire(const Fault& fault);
    // "application/json", in any case, with or without parameters ("; charset=utf-8").
    static bool IsJsonContentType(const std::string& contentType);

private:
    struct Route;
    static const std::vector<Route>& Routes();

    HttpAnswer Admin(const HttpCall& call);
    Reply Dispatch(const Route& route, const HttpCall& call, const std::string& objectId);
    std::variant<Caller, Reply> Authenticate(const IncomingRequest& request);

    Store& m_store;
    FaultSwitches& m_faults;
    Logger& m_log;
    std::size_t m_maxBodyBytes;
    RateLimiter m_unsignedLimiter;
    Endpoints m_endpoints;
};

}  // namespace Backend
