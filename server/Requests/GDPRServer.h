#pragma once

#include "server/BaseServer.h"

#include <cstdint>
#include <string>

namespace ZBServer::Requests {

// Uploads the player's consent answers; nothing is reported back.
class GDPRServer : public BaseServer {
public:
    static constexpr const char* CLASS_NAME = "ZBServer.Requests.GDPRServer";

    GDPRServer();

    // `time`: device epoch ms of the answer.
    void UpdateGDPRAgreed(const std::string& version, bool agreed, std::int64_t time);
    void UpdatePrivacyPolicyAgreed(const std::string& version, bool agreed, std::int64_t time);

private:
    void SendUpdatedGDPRAgreed(const std::string& version, bool agreed, std::int64_t time);
    static void GDPRSuccess() {}
    static void GDPRError() {}
};

}  // namespace ZBServer::Requests
