#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class JsonTable;

namespace ZBServer {
class Request;
class ResponseObjectHandler;
}  // namespace ZBServer

namespace ZBCore::Services {

// What the core (start-up and the server access) asks of the backend client.
// The backend client implements it; core never sees more of it.
class IServer {
public:
    // The error table: "code" and "status", plus "resources" for errors the backend reported.
    using ErrorCallback = std::function<void(const JsonTable& error)>;
    using FinishedCallback = std::function<void(ZBServer::ResponseObjectHandler& response)>;
    using CacheCallback = FinishedCallback;

    virtual ~IServer() = default;

    // Queues a request; returns its key.
    virtual std::string QueueRequest(std::shared_ptr<ZBServer::Request> request,
                                     const std::string& groupId, ErrorCallback errorCallback,
                                     FinishedCallback finishedCallback, CacheCallback cacheCallback,
                                     std::int64_t cacheTimeout, float responseTimeout) = 0;
    // Writes the disk cache, on a worker when `threaded`, else on the calling thread.
    virtual void WriteOutCache(bool threaded) = 0;
    virtual bool IsCurrentEnvironmentLive() const = 0;
    // The authentication details' player, install and game-edition ids ("" when none).
    virtual std::string GetAuthPlayerId() const = 0;
    virtual std::string GetAuthInstallId() const = 0;
    virtual std::string GetAuthGameEditionId() const = 0;

    virtual void DoOnApplicationPause(bool paused) = 0;
    virtual void DoOnApplicationQuit() = 0;
};

// The backend client's A/B test groups.
class IClientABTestSystem {
public:
    virtual ~IClientABTestSystem() = default;
    // The group the player is in for that test; "" when none.
    virtual std::string GetGroupIDFromTestID(const std::string& testID) const = 0;
};

// The player handler: the server access only holds it.
class IPlayerHandler {
public:
    virtual ~IPlayerHandler() = default;
};

}  // namespace ZBCore::Services
