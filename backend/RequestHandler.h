#pragma once

#include "backend/Content.h"
#include "backend/Endpoints.h"
#include "backend/FaultSwitches.h"
#include "backend/Logger.h"
#include "backend/Store.h"

#include <cstddef>
#include <string>
#include <variant>

namespace Backend {

struct HttpCall {
    std::string method;
    std::string path;    // decoded path, "/users/abc"
    std::string target;  // the address as received, query included
    std::string body;
    std::string remoteAddr;
    std::string contentType;  // the "Content-Type" header as received
};

struct HttpAnswer {
    int status = 200;
    std::string body;
};

// Routing, fault switches, signature checks and the wire form, independent of the HTTP
// library. Called from the server's worker threads.
class RequestHandler {
public:
    RequestHandler(Store& store, Content& content, FaultSwitches& faults, Logger& log,
                   std::size_t maxBodyBytes);

    HttpAnswer Handle(const HttpCall& call);

    static bool IsLoopback(const std::string& address);
    // "application/json", in any case, with or without parameters ("; charset=utf-8").
    static bool IsJsonContentType(const std::string& contentType);

private:
    struct Route;

    HttpAnswer Admin(const HttpCall& call);
    Reply Dispatch(const Route& route, const HttpCall& call, const std::string& objectId);
    std::variant<Caller, Reply> Authenticate(const IncomingRequest& request);

    Store& m_store;
    FaultSwitches& m_faults;
    Logger& m_log;
    std::size_t m_maxBodyBytes;
    Endpoints m_endpoints;
};

}  // namespace Backend
