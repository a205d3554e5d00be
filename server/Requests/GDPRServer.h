#pragma once

#include "server/BaseServer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZBServer::Requests {

// Uploads the player's consent answers; nothing is reported back.
class GDPRServer : public BaseServer {
public:
    static constexpr const char* CLASS_NAME = "ZBServer.Requests.GDPRServer";

    GDPRServer();

    // `time`: device epoch ms of the answer.
    void UpdateGDPRAgreed(const std::string& version, bool agreed, std::int64_t time);
    // The same, telling the caller how it went: `delivered` once the backend took it,
    // `failed` when the queue gave it up (either may be empty). The request's key, or "".
    std::string UpdateGDPRAgreed(const std::string& version, bool agreed, std::int64_t time,
                                 std::function<void()> delivered, std::function<void()> failed);
    void UpdatePrivacyPolicyAgreed(const std::string& version, bool agreed, std::int64_t time);

private:
    std::string SendUpdatedGDPRAgreed(const std::string& version, bool agreed, std::int64_t time,
                                      std::function<void()> delivered = {},
                                      std::function<void()> failed = {});
    static void GDPRSuccess() {}
    static void GDPRError() {}
};

}  // namespace ZBServer::Requests
