/*
 * Gathers backend requests, cache writing, player and platform identity and client test groups
 * behind one object, so callers need not hold the three services themselves. The constructor only
 * stores the server, test system and player handler pointers; it takes no ownership, so all three
 * must outlive their use here.
 */
#pragma once

#include "core/Ziroduzi.h"
#include "core/Services/IServer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ZBCore {

class Ziroduzi::ServerAccess {
public:
    ServerAccess(Services::IServer* server, Services::IClientABTestSystem* clientABTestSystem,
                 Services::IPlayerHandler* playerHandler)
        : m_server(server),
          m_clientABTestSystem(clientABTestSystem),
          m_playerHandler(playerHandler) {}

    // Queues the request in the backend client; its key ("" without a backend client).
    std::string AddRequest(std::shared_ptr<ZBServer::Request> request, const std::string& groupId,
                           Services::IServer::ErrorCallback errorCallback,
                           Services::IServer::FinishedCallback finishedCallback,
                           Services::IServer::CacheCallback cacheCallback = {},
                           std::int64_t cacheTimeout = 0, float responseTimeout = -1.0f);
    // Writes the backend cache on the calling thread.
    void WriteOutCache();
    bool GetHasAuthPlayer() const;
    std::string GetPlayerID() const;
    std::string GetInstallID() const;
    std::string GetPlatformID() const;
    bool GetIsLiveEnvironment() const;
    std::string GetClientABGroupIDFromTestID(const std::string& testID) const;

    // Hands out the stored pointer as it is, for callers that need the service itself. It is null
    // if the constructor was given null, and the caller must not delete it.
    Services::IServer* server() const { return m_server; }

private:
    Services::IServer* m_server;
    Services::IClientABTestSystem* m_clientABTestSystem;
    Services::IPlayerHandler* m_playerHandler;
};

}  // namespace ZBCore
