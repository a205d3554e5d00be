#pragma once

#include "core/json/JsonValue.h"
#include "platform/engine/Routine.h"
#include "server/BaseServer.h"
#include "server/Player.h"

#include <memory>
#include <optional>
#include <string>

namespace ZBServer {

class Request;
class ResponseObjectHandler;
class Server;
class UpdateOptions;

// Creates, fetches and updates the player on the backend for its delegate (the player handler).
//
// A creation that fails (an error answer, or an answer without a player) is tried again in the
// same run with the same request, after a back-off on the client's clock that doubles from
// CREATE_RETRY_SECONDS up to CREATE_RETRY_MAX_SECONDS; an unanswered one is the queue's to
// repeat. Sending the same request text lets the backend answer a repeat with the player it
// made the first time: the text is kept in the preferences store before it is first sent, and a
// later start that still has no player sends it again as it stands. A failed fetch of the player
// is tried again with the same back-off. Main thread.
class PlayerServer final : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        // The player was fetched or updated.
        virtual void HandlePlayer(const std::shared_ptr<Player>& player,
                                  ResponseObjectHandler& answer) = 0;
        // The backend created the player (its authentication details are stored by then).
        virtual void PlayerCreated(const std::shared_ptr<Player>& player) = 0;
        virtual void Error() = 0;
    };

    static constexpr double CREATE_RETRY_SECONDS = 5;
    static constexpr double CREATE_RETRY_MAX_SECONDS = 300;

    explicit PlayerServer(IDelegate* del);
    ~PlayerServer() override;
    PlayerServer(const PlayerServer&) = delete;
    PlayerServer& operator=(const PlayerServer&) = delete;

    // POST "users" with the device's language and the A/B groups.
    void CreatePlayer(Server& server, const std::optional<JsonTable>& abGroups);
    void GetPlayer(Server& server, const std::string& playerID);
    void UpdatePlayerAdvertisingID(const std::string& playerID, const std::string& hash);
    void UpdatePlayerNotificationToken(const std::string& playerID, const std::string& token);
    void UpdatePlayerVendorID(const std::string& playerID, const std::string& vendorID);
    void UpdatePlayer(const std::string& playerID, const std::string& countryCode);
    void UpdateAcquisition(const std::string& playerID,
                           std::shared_ptr<Player::Acquisition> acquisition);

    // Failed creations so far, and when (client clock) the next try goes; 0 when none waits.
    int GetCreationFailures() const { return m_creationFailures; }
    double GetNextCreationTime() const { return m_nextCreationTime; }
    // Failed fetches of the player so far (since the last good one).
    int GetFetchFailures() const { return m_fetchFailures; }

private:
    using Lifetime = std::shared_ptr<int>;

    void QueueCreation();
    Engine::Routine RetryCreation(double at);
    void QueueFetch();
    Engine::Routine RetryFetch(double at);
    // The wait before try `failures` + 1, on the client's clock.
    static double RetryWait(int failures);
    void HandleAnswer(ResponseObjectHandler& answer, bool fetch);
    void Update(const std::string& playerID, const UpdateOptions& options);

    void NewPlayerSuccess(ResponseObjectHandler& answer);
    void NewPlayerError(const JsonTable& error);
    void GetPlayerSuccess(ResponseObjectHandler& answer);
    void GetPlayerError(const JsonTable& error);
    void UpdatePlayerSuccess(ResponseObjectHandler& answer);
    void UpdatePlayerError(const JsonTable& error);

    IDelegate* m_delegate;
    Server* m_creationServer = nullptr;
    std::shared_ptr<Request> m_creationRequest;
    int m_creationFailures = 0;
    double m_nextCreationTime = 0;
    Engine::RoutineHandle m_retry;
    Server* m_fetchServer = nullptr;
    std::string m_fetchPlayerId;
    int m_fetchFailures = 0;
    Engine::RoutineHandle m_fetchRetry;
    // Answers may come after the service is gone; they hold this weakly.
    Lifetime m_lifetime = std::make_shared<int>(0);
};

}  // namespace ZBServer
