#pragma once

#include "core/Services/IServer.h"

namespace ZBCore::Utils {
class DeviceSettingsManager;
}

namespace ZBServer {

class ClientABTestSystem;
class Server;

// Creates the player on the first run and fetches it on later runs; until the
// request queue runs, it only keeps what it was given.
class PlayerHandler final : public ZBCore::Services::IPlayerHandler {
public:
    void Initialise(Server& server, ZBCore::Utils::DeviceSettingsManager* deviceSettingsManager,
                    ClientABTestSystem& clientABTestSystem) {
        m_server = &server;
        m_deviceSettingsManager = deviceSettingsManager;
        m_clientABTestSystem = &clientABTestSystem;
    }

private:
    Server* m_server = nullptr;
    ZBCore::Utils::DeviceSettingsManager* m_deviceSettingsManager = nullptr;
    ClientABTestSystem* m_clientABTestSystem = nullptr;
};

}  // namespace ZBServer
