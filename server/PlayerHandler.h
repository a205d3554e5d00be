#pragma once

#include "core/Services/IServer.h"
#include "core/json/JsonValue.h"
#include "server/Player.h"
#include "server/PlayerServer.h"

#include <memory>
#include <string>
#include <vector>

namespace ZBCore::Utils {
class DeviceSettingsManager;
}

namespace ZBServer {

class ClientABTestSystem;
class Server;

// Creates this installation's player on the first run and fetches it on later runs, announces
// it through ServerEvents (NewPlayer after a creation, GotPlayer after a fetch or an update), and
// keeps the player's advertising id (hashed) and push token up to date on the backend. Lives
// for the process; main thread.
class PlayerHandler final : public ZBCore::Services::IPlayerHandler,
                            public PlayerServer::IDelegate {
public:
    PlayerHandler() = default;
    ~PlayerHandler() override;
    PlayerHandler(const PlayerHandler&) = delete;
    PlayerHandler& operator=(const PlayerHandler&) = delete;

    // Subscribes to the push token, the tracking permission and the answers' extra data, then
    // creates or fetches the player.
    void Initialise(Server& server, ZBCore::Utils::DeviceSettingsManager* deviceSettingsManager,
                    ClientABTestSystem& clientABTestSystem);
    // Creates the player (with newly assigned A/B groups) when no player id is stored, else
    // fetches the stored one. With the forced A/B mode on the creation waits until the tester
    // closes the group selection screen.
    void CreateOrGetPlayer(ClientABTestSystem& clientABTestSystem);
    void CreatePlayer(ClientABTestSystem& clientABTestSystem);

    // ---- PlayerServer::IDelegate
    void HandlePlayer(const std::shared_ptr<Player>& player,
                      ResponseObjectHandler& answer) override;
    void PlayerCreated(const std::shared_ptr<Player>& player) override;
    void Error() override {}

    // ---- device and backend events
    void GotAdvertisingIdentifier(const std::string& advertisingId, bool trackingEnabled,
                                  const std::string& error);
    void HandleIDFAReceived(bool trackingEnabled);
    void GotNotificationToken(const std::string& token);
    void UpdatePlayerSegments(const JsonTable& extraData);

    // Keeps the record; the first one of the run asks the device for its advertising id.
    void SetPlayer(const std::shared_ptr<Player>& player);
    void SendADIDEvent(const std::string& hash);

    const std::shared_ptr<Player>& GetPlayer() const { return m_player; }
    const std::vector<std::string>& GetSegmentIDs() const { return m_segmentIDs; }
    PlayerServer* GetPlayerServer() const { return m_playerServer.get(); }

    // True when the identifier has a character other than "0" and "-": a device that limits
    // ad tracking reports one made only of those.
    static bool IsRealAdvertisingIdentifier(const std::string& advertisingId);
    // Upper-case MD5 hex of the upper-cased identifier.
    static std::string HashAdvertisingIdentifier(const std::string& advertisingId);

private:
    void RequestAdvertisingIdentifier();
    void Unsubscribe();

    std::unique_ptr<PlayerServer> m_playerServer;
    std::shared_ptr<Player> m_player;
    bool m_requestedAdvertisingIDThisBoot = false;
    bool m_sentCountryCode = false;  // not read
    Server* m_server = nullptr;
    ZBCore::Utils::DeviceSettingsManager* m_deviceSettingsManager = nullptr;  // not read
    std::vector<std::string> m_segmentIDs;
    bool m_subscribed = false;
    // Device answers may come after the handler is gone; they hold this weakly.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace ZBServer
