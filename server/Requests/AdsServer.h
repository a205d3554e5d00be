#pragma once

#include "server/BaseServer.h"
#include "server/Requests/AdsRequests.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ZBServer::Requests {

// Uploads one shown ad's impression data; nothing is reported back. An impression reaches the
// backend however long it takes: the upload is kept in the backend client's cache file while it
// waits (offline, the backend unreachable) and goes in a later run. One recorded before this
// installation has a player waits here, in memory, for the player (at most
// MAX_WAITING_FOR_PLAYER, the oldest going first).
class AdsServer : public BaseServer {
public:
    static constexpr const char* CLASS_NAME = "ZBServer.Requests.AdsServer";
    static constexpr std::size_t MAX_WAITING_FOR_PLAYER = 64;

    AdsServer();
    ~AdsServer();
    AdsServer(const AdsServer&) = delete;
    AdsServer& operator=(const AdsServer&) = delete;

    // `jsonRepresentation`: the mediation SDK's impression data as its JSON text.
    void SendMopubILRD(const std::string& jsonRepresentation, const std::string& uniqueID);
    std::size_t WaitingForPlayer() const { return m_waitingForPlayer.size(); }

private:
    static void MopubILRDSuccess() {}
    static void MopubILRDError() {}
    static void Upload(const AdsRequests::MopubILDROptions& options);
    void SendWaiting();

    std::vector<AdsRequests::MopubILDROptions> m_waitingForPlayer;
};

}  // namespace ZBServer::Requests
