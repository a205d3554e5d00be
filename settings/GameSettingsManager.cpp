/*
 * Holds the current settings document and decides when to ask the backend for a newer one. Reads
 * return the held pointer at once and at most start a request; answers arrive through the three
 * delegate methods, which swap the pointer, so a caller that keeps an old one keeps the old
 * document. m_requestSent stops reads from starting a second request, and m_hasSettings decides
 * whether a cached answer will do. Initialise has to run before the first read, as the pointer is
 * null until then.
 */
#include "settings/GameSettingsManager.h"

#include "core/Analytics/GameSettingsReceivedSchema.h"
#include "core/Debugger.h"
#include "core/GameCore/ZBLoadGameSettings.h"
#include "core/Utils/TimeUtils.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerEvents.h"
#include "settings/GameSettingsEvents.h"

#include <fmt/format.h>

namespace ZBGameSettings {

namespace {

void Log(const std::string& message) {
    ZBCore::Debugger::Log(message, SharedSystems::GAME_SETTINGS);
}

// What the log says of a document taken: enough to tell which one it is.
std::string Describe(const GameSettings& document) {
    return fmt::format("gameID {}, abGroup {}, updated {}", document.gameID.value_or("none"),
                       document.abGroup.value_or("none"), document.updatedOn);
}

}  // namespace

GameSettingsManager::GameSettingsManager()
    : m_server(std::make_unique<ZBServer::Requests::GameSettingsServer>(this)) {}

GameSettingsManager::~GameSettingsManager() {
    if (m_listening)
        ZBServer::ServerEvents::NewPlayer.Unsubscribe(this, &GameSettingsManager::HandleNewPlayer);
}

// A second call does not subscribe twice, but with an interface it replaces a fetched document by
// the built-in one, leaving the request time and flags as they are.
void GameSettingsManager::Initialise(Engine::Ref<GameSettingsInterface> del) {
    m_delegate = std::move(del);
    if (!m_listening) {
        ZBServer::ServerEvents::NewPlayer.Subscribe(this, &GameSettingsManager::HandleNewPlayer);
        m_listening = true;
    }
    if (m_delegate) m_gameSettings = m_delegate->GetGameSettings();
    // From here on the pointer stays non-null, because the answer methods assign a document only
    // after checking it.
    if (!m_gameSettings) m_gameSettings = std::make_shared<GameSettings>();
}

std::int64_t GameSettingsManager::Now() const {
    return m_clock ? m_clock() : ZBCore::Utils::TimeUtils::GetEpochTimeMills();
}

// ---- reads

std::shared_ptr<GameSettings> GameSettingsManager::GetGameSettings() {
    // The comparison is strict: a fetch 600000 ms old still counts as recent, one of 600001 ms is
    // due. A last time of 0, at the start or after InvalidateSettings, is long overdue on an epoch
    // clock.
    if (Now() - m_lastGameSettingsRequestTime > GAME_SETTINGS_REQUEST_DELAY && !m_requestSent)
        RequestGameSettings();
    // Read after the request, since an answer given inside that call may just have replaced the
    // document.
    return m_gameSettings;
}

std::shared_ptr<const ZBCore::Services::CoreSettingsView> GameSettingsManager::GetCoreSettings() {
    const std::shared_ptr<GameSettings> document = GetGameSettings();
    if (!document) return nullptr;
    return std::make_shared<const ZBCore::Services::CoreSettingsView>(CoreSettingsOf(*document));
}

void GameSettingsManager::RequestGameSettings() {
    // Without a backend client there is nobody to ask; the held document stays.
    auto* access = ZBCore::Ziroduzi::Server();
    if (!access) return;
    m_requestSent = true;
    m_requestPlayerId = access->GetPlayerID();
    // Matches the time-out passed below: without settings it is 0 and the request counts as fresh,
    // otherwise it is 540000.
    m_requestFresh = !m_hasSettings;
    // The queue may answer inside this call (from the cache), so the flag is set first.
    m_server->GetGameSettings(m_hasSettings ? GAME_SETTINGS_REQUEST_CACHE_TIME : 0);
}

void GameSettingsManager::InvalidateSettings() {
    // The held document stays for readers. m_requestSent stays too, so a read cannot ask again
    // until the request in flight is answered.
    m_lastGameSettingsRequestTime = 0;
    m_hasSettings = false;
}

void GameSettingsManager::HandleNewPlayer(const std::shared_ptr<ZBServer::Player>&) {
    InvalidateSettings();
    // Another listener of the same event may already have asked afresh for this player: the
    // same request again would share its answer, and the document would be taken twice.
    const auto* access = ZBCore::Ziroduzi::Server();
    // An empty id proves nothing about whose request is in flight, so it never counts as a match.
    if (m_requestSent && m_requestFresh && access && !m_requestPlayerId.empty() &&
        m_requestPlayerId == access->GetPlayerID())
        return;
    RequestGameSettings();
}

Engine::Routine GameSettingsManager::RepeatGameSettings() {
    // Polls once a frame. A failed request ends the wait as well, and the read after it may then
    // send another. The manager must outlive the routine, which reads its members after each
    // frame.
    while (m_requestSent) {
        auto frame = Engine::NextFrame{};
        co_await frame;
    }
    GetGameSettings();
}

void GameSettingsManager::DoOnApplicationPause(bool paused) {
    if (paused) {
        m_lastPauseTime = Now();
    } else if (m_lastPauseTime >= 1) {
        // A pause at 5000 and a resume at 8000 add 3000 ms. A resume with no pause before it finds
        // 0 and is skipped, or the whole epoch time would be added.
        m_totalTimeInPause += Now() - m_lastPauseTime;
    }
}

// ---- answers

void GameSettingsManager::GetGameSettingsSuccess(ZBServer::ResponseObjectHandler& handler) {
    // These three are set before the document is looked for, so an answer without one still holds
    // off the next request. They also precede the event, so a listener that reads the settings
    // does not start another request.
    m_requestSent = false;
    m_hasSettings = true;
    m_lastGameSettingsRequestTime = Now();

    std::shared_ptr<GameSettings> document = handler.GetHelperObject<GameSettings>();
    if (!document) document = handler.GetHit<GameSettings>(GameSettings::OBJECT_ID);
    if (!document) {
        Log("GameSettings: the answer holds no settings document; the current one stays");
        return;
    }
    if (handler.IsFromCache()) {
        // A fresh copy the queue answered with: nothing came from the backend, nothing to tell.
        const bool changed = document != m_gameSettings;
        // The flag above compares pointers, not contents, and has to be taken before this move
        // empties the local one.
        m_gameSettings = std::move(document);
        Log("GameSettings: took the cached settings (" + Describe(*m_gameSettings) + ")");
        if (changed) GameSettingsEvents::SendGameSettingsUpdatedEvent();
        return;
    }
    m_gameSettings = std::move(document);
    Log("GameSettings: took the backend's settings (" + Describe(*m_gameSettings) + ")");
    if (auto* server = ZBCore::Ziroduzi::Server()) server->WriteOutCache();
    GameSettingsEvents::SendGameSettingsUpdatedEvent();
    SendGameSettingsReceivedAnalyticEvent();
}

void GameSettingsManager::GetGameSettingsCache(ZBServer::ResponseObjectHandler& handler) {
    // Set even when no document is found. The request flag and the last fetch time are left alone,
    // so this answer does not put off the next request.
    m_hasSettings = true;
    if (auto document = handler.GetHit<GameSettings>(GameSettings::OBJECT_ID)) {
        m_gameSettings = std::move(document);
        Log("GameSettings: took the cached settings (" + Describe(*m_gameSettings) + ")");
    }
}

void GameSettingsManager::GetGameSettingsFail() {
    // The last fetch time is not moved, so if it was overdue the next read asks again with no
    // added wait.
    m_requestSent = false;
}

void GameSettingsManager::SendGameSettingsReceivedAnalyticEvent() {
    auto* core = ZBCore::Ziroduzi::Core();
    ZBCore::Stats::UseStatsManager* stats = core ? core->GetUseStats() : nullptr;
    if (!stats) return;
    const std::int64_t start = ZBGameCore::ZBLoadGameSettings::LoadingStartTime;
    // With a start of 1000, a present time of 9000 and 3000 spent in pause, the duration is 5000
    // ms. A negative start gives 0.
    const float duration =
        start >= 0 ? static_cast<float>(Now() - start - m_totalTimeInPause) : 0.0f;
    if (auto* analytics = ZBCore::Ziroduzi::Analytics()) {
        analytics->AddEvent(std::make_shared<ZBAnalytics::Analytics::GameSettingsReceivedSchema>(
            duration, stats->GetNumberOfBoots()));
    }
}

// ---- the core's sections

ZBCore::Services::CoreSettingsView GameSettingsManager::CoreSettingsOf(
    const GameSettings& document) {
    ZBCore::Services::CoreSettingsView view;
    if (const auto* section = document.forceConnectionSettings.get()) {
        view.forceConnectionSettings = ZBCore::Services::CoreSettingsView::ForceConnection{
            section->showAfterXBoots, section->showAfterXSessions, section->showAfterXGames,
            section->enabled};
    }
    if (const auto* section = document.idfaSettings.get())
        view.idfaSettings = ZBCore::Services::CoreSettingsView::IDFA{section->softForceAccept};
    if (document.pushNotificationInfos) {
        // Creating the list first keeps a served empty list distinct from a missing one, which
        // leaves the view's field unset.
        auto& infos = view.pushNotificationInfos.emplace();
        for (const auto& info : *document.pushNotificationInfos) {
            if (!info) continue;
            infos.push_back(
                {info->timeInMilliSeconds, info->title.value_or(""), info->message.value_or("")});
        }
    }
    if (const auto* section = document.webImageSettings.get())
        view.webImageSettings =
            ZBCore::Services::CoreSettingsView::WebImage{section->imageCacheTimeout};
    return view;
}

}  // namespace ZBGameSettings
