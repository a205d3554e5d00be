#include "server/Server.h"

#include "core/Debugger.h"
#include "platform/device/Prefs.h"

namespace ZBServer {

void Server::Initialise(Engine::Ref<ServerInterface> del) {
    m_delegate = std::move(del);
    std::int32_t stored = Platform::Prefs::GetInt(ENVIRONMENT_KEY, UNKNOWN);
    if (stored == UNKNOWN) {
        stored = LIVE;
        Platform::Prefs::SetInt(ENVIRONMENT_KEY, stored);
    }
    m_currentEnviroment =
        stored > UNKNOWN && stored < NUM ? static_cast<ServerEnviromentID>(stored) : LIVE;
    m_authPlayerId = Platform::Prefs::GetString("authPlayerId");
    m_authInstallId = Platform::Prefs::GetString("authInstallId");
    m_authGameEditionId = Platform::Prefs::GetString("authGameEditionId");
}

std::string Server::QueueRequest(std::shared_ptr<Request>, const std::string& groupId,
                                 ErrorCallback, FinishedCallback, CacheCallback, std::int64_t,
                                 float) {
    ZBCore::Debugger::Warning("Server: the request queue is not running; a request of group '" +
                                  groupId + "' was not sent",
                              SharedSystems::SERVER);
    return {};
}

void Server::WriteOutCache(bool) {}

void Server::DoOnApplicationPause(bool) {}

}  // namespace ZBServer
