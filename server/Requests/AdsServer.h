#pragma once

#include "server/BaseServer.h"

#include <string>

namespace ZBServer::Requests {

// Uploads one shown ad's impression data; nothing is reported back.
class AdsServer : public BaseServer {
public:
    static constexpr const char* CLASS_NAME = "ZBServer.Requests.AdsServer";

    AdsServer();

    // `jsonRepresentation`: the mediation SDK's impression data as its JSON text.
    void SendMopubILRD(const std::string& jsonRepresentation, const std::string& uniqueID);

private:
    static void MopubILRDSuccess() {}
    static void MopubILRDError() {}
};

}  // namespace ZBServer::Requests
