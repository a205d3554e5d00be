#pragma once

#include "backend/Content.h"
#include "backend/Endpoints.h"
#include "backend/FaultSwitches.h"
#include "backend/Logger.h"
#include "backend/Store.h"

#include <functional>
#include <string>
#include <variant>

namespace Backend {

struct HttpCall {
    std::string method;
    std::string path;    // decoded path, "/users/abc"
    std::string target;  // the address as received, query included
    std::string body;
    std::string remoteAddr;
};

struct HttpAnswer {
    int status = 200;
    std::string body;
};

// Routing, fault switches, signature checks and the wire form, independent of the HTTP
// library. Called from the server's worker threads.
class RequestHandler {
public:
    using Waiter = std::function<void(int ms)>;  // returns early when the service stops

    RequestHandler(Store& store, Content& content, FaultSwitches& faults, Logger& log, Waiter wait);

    HttpAnswer Handle(const HttpCall& call);

    static bool IsLoopback(const std::string& address);

private:
    struct Route;

    HttpAnswer Admin(const HttpCall& call);
    Reply Dispatch(const Route& route, const HttpCall& call, const std::string& objectId);
    std::variant<Caller, Reply> Authenticate(const IncomingRequest& request);

    Store& m_store;
    FaultSwitches& m_faults;
    Logger& m_log;
    Waiter m_wait;
    Endpoints m_endpoints;
};

}  // namespace Backend
