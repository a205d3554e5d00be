/*
 * Gets hold of this installation's player and keeps its device-related fields current. Initialise
 * builds the PlayerServer, subscribes to device and server events, then starts a creation or a
 * fetch; answers return through PlayerCreated or HandlePlayer, which both store the record with
 * SetPlayer before announcing it. The first stored record makes the handler ask the device for its
 * advertising identifier, and a new hash can lead to an update whose answer comes back through
 * HandlePlayer. Callbacks that may run late hold m_lifetime weakly and do nothing once the handler
 * is gone.
 */
#include "server/PlayerHandler.h"

#include "core/Analytics/AdvertisingIDSchema.h"
#include "core/Analytics/PlayerCreatedSchema.h"
#include "core/Debugger.h"
#include "core/Utils/AppDelegateLoudspeaker.h"
#include "core/Utils/DeviceSettings.h"
#include "core/Utils/Encryption.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/GDPRAccess.h"
#include "platform/device/Device.h"
#include "server/ClientABTestSystem.h"
#include "server/Requests/GDPRConsentRecord.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerEvents.h"

#include <algorithm>
#include <cctype>

namespace ZBServer {

namespace {

void Log(const std::string& message) {
    ZBCore::Debugger::Log(message, SharedSystems::SERVER);
}

}  // namespace

PlayerHandler::~PlayerHandler() {
    Unsubscribe();
}

void PlayerHandler::Initialise(Server& server,
                               ZBCore::Utils::DeviceSettingsManager* deviceSettingsManager,
                               ClientABTestSystem& clientABTestSystem) {
    m_server = &server;
    m_deviceSettingsManager = deviceSettingsManager;
    // Built before the subscriptions and the first request, since the event handlers and
    // CreateOrGetPlayer all go through it.
    m_playerServer = std::make_unique<PlayerServer>(this);

    // Drops the subscriptions of an earlier call, so a repeated Initialise does not get each event
    // twice.
    Unsubscribe();
    ZBCore::Utils::AppDelegateLoudspeaker::RegisteredForRemoteNotifications.Subscribe(
        this, &PlayerHandler::GotNotificationToken);
    ZBCore::Utils::DeviceSettings::IDFAReceived.Subscribe(this, &PlayerHandler::HandleIDFAReceived);
    ServerEvents::ExtraData.Subscribe(this, &PlayerHandler::UpdatePlayerSegments);
    m_subscribed = true;

    CreateOrGetPlayer(clientABTestSystem);
}

void PlayerHandler::Unsubscribe() {
    // The flag lets both Initialise and the destructor call this, whether or not anything was
    // subscribed.
    if (!m_subscribed) return;
    ZBCore::Utils::AppDelegateLoudspeaker::RegisteredForRemoteNotifications.Unsubscribe(
        this, &PlayerHandler::GotNotificationToken);
    ZBCore::Utils::DeviceSettings::IDFAReceived.Unsubscribe(this,
                                                            &PlayerHandler::HandleIDFAReceived);
    ServerEvents::ExtraData.Unsubscribe(this, &PlayerHandler::UpdatePlayerSegments);
    m_subscribed = false;
}

void PlayerHandler::CreateOrGetPlayer(ClientABTestSystem& clientABTestSystem) {
    if (!m_server || !m_playerServer) return;
    const std::string playerId = m_server->GetAuthPlayerId();
    if (playerId.empty()) {
        // A tester forcing groups picks them first; the creation waits for the screen to close.
        std::weak_ptr<int> alive = m_lifetime;
        // Held as a plain pointer, so the A/B system must live until the group selection is over;
        // m_lifetime guards only the handler.
        ClientABTestSystem* system = &clientABTestSystem;
        const bool waiting = clientABTestSystem.TryInitialiseForceABSystem([this, alive, system] {
            if (alive.expired()) return;
            Log("Player: A/B groups chosen");
            CreatePlayer(*system);
        });
        // When the call reports that it is waiting, the callback above does the creating. Going on
        // from here would create the player without the chosen groups.
        if (waiting) {
            Log("Player: waiting for the A/B groups to be chosen");
            return;
        }
        CreatePlayer(clientABTestSystem);
    } else {
        Log("Player: fetching player " + playerId);
        m_playerServer->GetPlayer(*m_server, playerId);
    }
}

// Uses m_server and m_playerServer unchecked, so Initialise must have run; CreateOrGetPlayer tests
// both before it comes here.
void PlayerHandler::CreatePlayer(ClientABTestSystem& clientABTestSystem) {
    Log("Player: no player yet; creating one");
    m_playerServer->CreatePlayer(*m_server, clientABTestSystem.AssignGroups());
}

// ---- answers ------------------------------------------------------------------------------------

void PlayerHandler::PlayerCreated(const std::shared_ptr<Player>& player) {
    // The id comes from the stored authentication details, not from the record, so it is there
    // even when `player` is null. The event then carries an empty country.
    const std::string playerId = m_server ? m_server->GetAuthPlayerId() : std::string();
    Log("Player: created player " + playerId);
    if (ZBCore::Ziroduzi::AnalyticsAccess* analytics = ZBCore::Ziroduzi::Analytics()) {
        analytics->SetPlayerID(playerId);
        analytics->AddEvent(std::make_shared<ZBAnalytics::Analytics::PlayerCreatedSchema>(
            player ? player->country.value_or("") : std::string(), m_segmentIDs));
    }
    // Stored before the event goes out, so a listener that calls GetPlayer finds the new record. A
    // null player leaves the kept one as it is.
    SetPlayer(player);
    ServerEvents::SendNewPlayerEvent(player);
}

void PlayerHandler::HandlePlayer(const std::shared_ptr<Player>& player,
                                 ResponseObjectHandler& answer) {
    Log("Player: got player " + (player ? player->objectID.value_or("") : std::string()));
    SetPlayer(player);
    // Consent follows every player answer: its record, or none when the answer carries none.
    if (auto* gdpr = ZBCore::Ziroduzi::GDPR())
        gdpr->SetConsentRecord(answer.GetHelperObject<Requests::GDPRConsentRecord>());
    ServerEvents::SendGotPlayerEvent(player);
}

void PlayerHandler::SetPlayer(const std::shared_ptr<Player>& player) {
    if (!player) return;
    m_player = player;
    // Without this flag each update would start another round: the identifier's answer can send an
    // update, whose answer comes back here with a fresh record.
    if (!m_requestedAdvertisingIDThisBoot) RequestAdvertisingIdentifier();
}

void PlayerHandler::RequestAdvertisingIdentifier() {
    // Raised before the call, so a player answer that arrives while the device is still working
    // does not ask a second time.
    m_requestedAdvertisingIDThisBoot = true;
    std::weak_ptr<int> alive = m_lifetime;
    Platform::Device::RequestAdvertisingIdentifierAsync(
        [this, alive](const std::string& advertisingId, bool trackingEnabled,
                      const std::string& error) {
            if (!alive.expired()) GotAdvertisingIdentifier(advertisingId, trackingEnabled, error);
        });
}

// ---- device and backend events ------------------------------------------------------------------

void PlayerHandler::HandleIDFAReceived(bool) {
    // Skips the once-a-run check in SetPlayer on purpose: a tracking permission answer can change
    // which identifier the device gives.
    RequestAdvertisingIdentifier();
}

// "0000-0000" gives false and "0000-00A0" gives true. An empty text also gives false, because
// any_of finds nothing in an empty range.
bool PlayerHandler::IsRealAdvertisingIdentifier(const std::string& advertisingId) {
    return std::any_of(advertisingId.begin(), advertisingId.end(),
                       [](char c) { return c != '0' && c != '-'; });
}

std::string PlayerHandler::HashAdvertisingIdentifier(const std::string& advertisingId) {
    std::string upper = advertisingId;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ZBCore::Utils::Encryption::CalculateMD5Hash(upper);
}

void PlayerHandler::GotAdvertisingIdentifier(const std::string& advertisingId, bool,
                                             const std::string& error) {
    if (!error.empty()) Log("Player: no advertising identifier: " + error);
    const std::string hash = HashAdvertisingIdentifier(advertisingId);
    if (m_player) {
        // The record holds the hash, so hashes are compared, not identifiers. An equal one ends
        // here, with neither an update nor an analytics event.
        if (m_player->advertisingID && *m_player->advertisingID == hash) return;
        // Only a real identifier is uploaded, so the placeholder of a device that limits tracking
        // does not replace the stored hash. The analytics event below is sent in both cases.
        if (IsRealAdvertisingIdentifier(advertisingId) && m_playerServer && m_server) {
            m_playerServer->UpdatePlayerAdvertisingID(m_server->GetAuthPlayerId(), hash);
        }
    }
    SendADIDEvent(hash);
}

void PlayerHandler::SendADIDEvent(const std::string& hash) {
    if (ZBCore::Ziroduzi::AnalyticsAccess* analytics = ZBCore::Ziroduzi::Analytics()) {
        analytics->AddEvent(std::make_shared<ZBAnalytics::Analytics::AdvertisingIDSchema>(hash));
    }
}

void PlayerHandler::GotNotificationToken(const std::string& token) {
    if (!m_playerServer || !m_player || !m_server) return;
    // A token the backend already has costs no request. The record changes only when the update's
    // answer brings a new one through HandlePlayer.
    if (m_player->pushNotificationToken && *m_player->pushNotificationToken == token) return;
    m_playerServer->UpdatePlayerNotificationToken(m_server->GetAuthPlayerId(), token);
}

void PlayerHandler::UpdatePlayerSegments(const JsonTable& extraData) {
    const JsonList* ids = extraData.GetList("segment_ids");
    // An answer without the key leaves the known segments alone, while an empty list clears them.
    if (!ids) return;
    std::vector<std::string> segments;
    segments.reserve(ids->Size());
    for (const JsonValue& id : *ids) {
        // Entries that are not strings are skipped: ["a", 3, "b"] gives a and b.
        if (id.IsString()) segments.emplace_back(id.AsString());
    }
    m_segmentIDs = std::move(segments);
}

}  // namespace ZBServer
