#pragma once

#include "core/Services/IGameSettingsManager.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "server/Requests/GameSettingsServer.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsInterface.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ZBServer {
class Player;
}

namespace ZBGameSettings {

// Owns the one current settings document: the interface's built-in document (or, without one,
// a document of defaults) until the backend or its cache gives another. A read that finds the
// last successful fetch more than GAME_SETTINGS_REQUEST_DELAY old, with no request in flight,
// asks again; the cache may answer at once when the held copy is younger than the request's
// time-out. A document taken on the success path replaces the current one, is written to the
// backend's disk cache, raises GameSettingsEvents.GameSettingsUpdated and is reported to
// analytics; a cached copy taken on the cache path only replaces the document. A new player
// on the backend starts it over. Main thread.
class GameSettingsManager final : public ZBCore::Services::IGameSettingsManager,
                                  public ZBServer::Requests::GameSettingsServer::IDelegate {
public:
    static constexpr std::int64_t GAME_SETTINGS_REQUEST_CACHE_TIME = 540000;  // ms
    static constexpr std::int64_t GAME_SETTINGS_REQUEST_DELAY = 600000;       // ms

    // Epoch ms; the device clock unless a test sets another.
    using Clock = std::function<std::int64_t()>;

    GameSettingsManager();
    ~GameSettingsManager() override;
    GameSettingsManager(const GameSettingsManager&) = delete;
    GameSettingsManager& operator=(const GameSettingsManager&) = delete;

    // Takes the built-in document and listens for new players; sends nothing.
    void Initialise(Engine::Ref<GameSettingsInterface> del);

    // The current document, after starting a request when one is due.
    std::shared_ptr<GameSettings> GetGameSettings() override;
    std::shared_ptr<const ZBCore::Services::CoreSettingsView> GetCoreSettings() override;
    void DoOnApplicationPause(bool paused) override;

    void RequestGameSettings();
    // Back to "no settings yet": the next read requests, with cache time-out 0.
    void InvalidateSettings();
    bool HasSettings() const { return m_hasSettings; }
    // Waits while a request is in flight, then reads the settings once.
    Engine::Routine RepeatGameSettings();

    // GameSettingsServer::IDelegate
    void GetGameSettingsSuccess(ZBServer::ResponseObjectHandler& handler) override;
    void GetGameSettingsCache(ZBServer::ResponseObjectHandler& handler) override;
    void GetGameSettingsFail() override;

    // The sections the core reads, copied out of a document.
    static ZBCore::Services::CoreSettingsView CoreSettingsOf(const GameSettings& document);

    void SetClock(Clock clock) { m_clock = std::move(clock); }
    bool IsRequestSent() const { return m_requestSent; }
    std::int64_t GetLastGameSettingsRequestTime() const { return m_lastGameSettingsRequestTime; }
    std::int64_t GetTotalTimeInPause() const { return m_totalTimeInPause; }

private:
    void HandleNewPlayer(const std::shared_ptr<ZBServer::Player>& player);
    void SendGameSettingsReceivedAnalyticEvent();
    std::int64_t Now() const;

    std::shared_ptr<GameSettings> m_gameSettings;
    std::int64_t m_lastGameSettingsRequestTime = 0;
    bool m_requestSent = false;
    // The player the request in flight was asked for, and whether it refused cached answers.
    std::string m_requestPlayerId;
    bool m_requestFresh = false;
    bool m_hasSettings = false;
    Engine::Ref<GameSettingsInterface> m_delegate;
    std::unique_ptr<ZBServer::Requests::GameSettingsServer> m_server;
    std::int64_t m_totalTimeInPause = 0;
    std::int64_t m_lastPauseTime = 0;
    Clock m_clock;
    bool m_listening = false;
};

}  // namespace ZBGameSettings
