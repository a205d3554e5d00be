/*
 * Parks typed records while they are open and sends finished ones through LogEvent to the
 * providers, where one provider's exception does not stop the others. Open records sit in two
 * maps, one slot per type or one per integer key, and leave their map before they are logged.
 * Session continuity rests on two process-wide timestamps, which start-up, pause and resume
 * update, while the id itself is kept in AnalyticsSession. Initialize has to come before the first
 * record, because it settles the id and registers the built-in providers.
 */
#include "services/analytics/AnalyticsManager.h"

#include "core/Analytics/AnalyticsSession.h"
#include "core/Analytics/PlayerInstallSchema.h"
#include "core/Analytics/Schemas.h"
#include "core/Analytics/SessionSchema.h"
#include "core/SaveData/Buckets/BucketAnalytics.h"
#include "core/Utils/Encryption.h"
#include "core/Utils/TimeUtils.h"
#include "core/Utils/VendorID.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "services/analytics/DebugProvider.h"
#include "services/analytics/FirehoseProvider.h"
#include "settings/GameSettings.h"

#include <exception>
#include <typeinfo>

namespace ZBAnalytics::Analytics {

namespace {
constexpr const char* LOG = "Analytics";
}

AnalyticsManager::AnalyticsManager() = default;
AnalyticsManager::~AnalyticsManager() = default;

void AnalyticsManager::SetClockForTests(Clock clock) {
    s_clock = std::move(clock);
}

// Takes effect only if called before Initialize, which passes the path to the uploader's
// constructor.
void AnalyticsManager::SetStoreFileForTests(std::filesystem::path file) {
    s_storeFile = std::move(file);
}

// Resets static state only: an existing manager keeps its providers, open records and key counter.
void AnalyticsManager::ResetStatics() {
    AnalyticsSession::GameSessionID().clear();
    PREVIOUS_SESSION_START_TIME = 0;
    PREVIOUS_SESSION_END_TIME = 0;
    s_clock = nullptr;
    s_storeFile.clear();
}

std::int64_t AnalyticsManager::Now() {
    return s_clock ? s_clock() : ZBCore::Utils::TimeUtils::GetEpochTimeMills();
}

std::string AnalyticsManager::GetGameSessionID() {
    return AnalyticsSession::GameSessionID();
}

// The try block is inside the loop, so an exception ends one provider's call and not the round.
// The callback must not register a provider, as growing the vector would invalidate the loop's
// iterators.
template <class F>
void AnalyticsManager::EachProvider(const char* what, F&& f) {
    for (const auto& provider : m_providersList) {
        try {
            f(*provider);
        } catch (const std::exception& e) {
            Platform::Log::Warning(LOG, "a provider failed {}: {}", what, e.what());
        } catch (...) {
            Platform::Log::Warning(LOG, "a provider failed {}", what);
        }
    }
}

void AnalyticsManager::Initialize() {
    // Comes first so that the install record below is logged under a valid session id.
    TryGenerateNewSessionID(false);
    ZBCore::Ziroduzi::GameSettingsAccess* access = ZBCore::Ziroduzi::GameSettings();
    const auto settings = access ? access->GetGameSettings() : nullptr;
    if (settings && settings->firehoseSettings && settings->firehoseSettings->enabled) {
        auto firehose = std::make_unique<FirehoseProvider>(s_storeFile);
        // The raw pointer is taken before ownership moves into m_providersList. Entries are not
        // removed from that list, so it stays valid as long as the manager does.
        m_firehose = firehose.get();
        RegisterProvider(std::move(firehose));
        RegisterProvider(std::make_unique<DebugProvider>());
    }
    using Bucket = ZBCore::SaveData::BucketAnalytics;
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    // Without a core the flag can be neither read nor written, so no install record is logged.
    // With uploading disabled m_firehose is null and the flag stays false.
    if (core && !core->GetBool(Bucket::SENT_PLAYER_INSTALL_EVENT, false)) {
        PlayerInstallSchema install;
        LogEvent(install);
        // Only once the record is kept for upload: otherwise the next launch tries again.
        if (m_firehose && m_firehose->LastRecordStored()) {
            core->SetBool(Bucket::SENT_PLAYER_INSTALL_EVENT, true);
        }
    }
}

// Null is refused here, which lets EachProvider dereference the entries unchecked.
void AnalyticsManager::RegisterProvider(std::unique_ptr<BaseProvider> provider) {
    if (provider) m_providersList.push_back(std::move(provider));
}

// Keeps the current id only if a previous session is known, its end is not before its start, and
// the gap is short enough. With a start at 1000 and a pause at 5000, a resume at 125000 is exactly
// 120000 ms later and keeps the id; at 125001 it gets a new one.
void AnalyticsManager::TryGenerateNewSessionID(bool fromPauseEvent) {
    const std::int64_t now = Now();
    std::string& sessionId = AnalyticsSession::GameSessionID();
    const bool keep = !sessionId.empty() &&
                      !(PREVIOUS_SESSION_START_TIME == 0 && PREVIOUS_SESSION_END_TIME == 0) &&
                      PREVIOUS_SESSION_END_TIME >= PREVIOUS_SESSION_START_TIME &&
                      now - PREVIOUS_SESSION_END_TIME <= SESSION_RESUME_MS;
    if (!keep) {
        ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
        const std::string vendorId = ZBCore::Utils::VendorID::Get(
            core ? core->saveDataManager() : nullptr, Platform::Device::DeviceUniqueIdentifier());
        // The time is hashed with the vendor id, so the same device gets a different id for each
        // new session.
        sessionId = ZBCore::Utils::Encryption::CalculateMD5Hash(vendorId + std::to_string(now));
    }
    PREVIOUS_SESSION_START_TIME = now;
    // On a resume the end stays at the earlier pause, before the new start. Another resume without
    // a pause between them therefore fails the order test and makes a new id.
    if (!fromPauseEvent) PREVIOUS_SESSION_END_TIME = now;
}

void AnalyticsManager::AppSuspendHasBegun(bool suspend) {
    EachProvider("at the suspend notice", [&](BaseProvider& p) { p.AppSuspendHasBegun(suspend); });
}

void AnalyticsManager::DoOnApplicationPause(bool paused) {
    if (paused) {
        // The end time is what the next resume measures its gap from. The ENDED record is logged
        // before the flush so that the providers' own flush comes after it.
        PREVIOUS_SESSION_END_TIME = Now();
        SessionSchema ended(SessionSchema::State::ENDED);
        LogEvent(ended);
        FlushSession();
    } else {
        // The id is settled before the STARTED record, which must belong to the resumed or new
        // session.
        TryGenerateNewSessionID(true);
        SessionSchema started(SessionSchema::State::STARTED);
        LogEvent(started);
    }
}

// Closes all open records, then flushes the providers, so these have received the records first.
// Each map is moved to a local, so a record opened during logging does not disturb the loop;
// clear() is needed because a moved-from map has unspecified contents. Keys handed out earlier
// find nothing afterwards.
void AnalyticsManager::FlushSession() {
    auto open = std::move(m_openSchemas);
    m_openSchemas.clear();
    for (auto& [type, schema] : open) {
        if (schema) LogEvent(*schema);
    }
    auto keyed = std::move(m_openKeySchemas);
    m_openKeySchemas.clear();
    for (auto& [key, schema] : keyed) {
        if (schema) LogEvent(*schema);
    }
    EachProvider("flushing", [](BaseProvider& p) { p.FlushSession(); });
}

void AnalyticsManager::LogEvent(BaseSchema& record) {
    EachProvider("logging", [&](BaseProvider& p) { p.LogEvent(record); });
}

void AnalyticsManager::AddInstantEvent(ClosedSchemaPtr schema) {
    if (schema) LogEvent(*schema);
}

void AnalyticsManager::AddOpenEvent(OpenSchemaPtr schema) {
    if (!schema) return;
    schema->SetAsNewInstance();
    // Read before the pointer is moved into the map.
    const std::type_index type(typeid(*schema));
    // A second record of an open type is dropped; its new join identifier stays.
    m_openSchemas.try_emplace(type, std::move(schema));
}

// Returns -1 when nothing was stored: the schema is null, or the next key is already taken by
// GetOpenOrJoinEventWithKey, which stores under the caller's key. The counter advances only on
// success, so the first stored records get 0, 1, 2.
int AnalyticsManager::AddOpenEventWithKey(OpenSchemaPtr schema) {
    if (!schema) return -1;
    schema->SetAsNewInstance();
    if (m_openKeySchemas.contains(m_openSchemaKeyIndex)) return -1;
    const int key = m_openSchemaKeyIndex++;
    m_openKeySchemas[key] = std::move(schema);
    return key;
}

AnalyticsManager::OpenSchemaPtr AnalyticsManager::GetOpenEvent(std::type_index type) const {
    const auto found = m_openSchemas.find(type);
    return found == m_openSchemas.end() ? nullptr : found->second;
}

// A key that holds a record of another type counts as not found, so closing with the wrong type
// leaves that record open.
AnalyticsManager::OpenSchemaPtr AnalyticsManager::GetOpenEventWithKey(std::type_index type,
                                                                      int key) const {
    const auto found = m_openKeySchemas.find(key);
    if (found == m_openKeySchemas.end() || !found->second) return nullptr;
    return std::type_index(typeid(*found->second)) == type ? found->second : nullptr;
}

AnalyticsManager::OpenSchemaPtr AnalyticsManager::GetOpenOrJoinEvent(
    std::type_index type, const OpenSchemaFactory& make) {
    // Indexing creates an empty slot, which is erased again if there is no factory or it returns
    // null. The final lookup avoids using the reference after that erase.
    auto& slot = m_openSchemas[type];
    if (!slot && make) slot = make();
    if (!slot) m_openSchemas.erase(type);
    return GetOpenEvent(type);
}

// The factory must return a record of exactly the given type; otherwise later lookups with that
// type and key miss it.
AnalyticsManager::OpenSchemaPtr AnalyticsManager::GetOpenOrJoinEventWithKey(
    std::type_index type, int key, const OpenSchemaFactory& make) {
    if (OpenSchemaPtr found = GetOpenEventWithKey(type, key)) return found;
    OpenSchemaPtr made = make ? make() : nullptr;
    if (made) m_openKeySchemas[key] = made;
    return made;
}

// Removes the record before logging, so a flush cannot send it a second time. A type with no open
// record is ignored.
void AnalyticsManager::CloseOpenEvent(std::type_index type) {
    const auto found = m_openSchemas.find(type);
    if (found == m_openSchemas.end()) return;
    OpenSchemaPtr schema = std::move(found->second);
    m_openSchemas.erase(found);
    if (schema) LogEvent(*schema);
}

void AnalyticsManager::CloseOpenEventWithKey(std::type_index type, int key) {
    OpenSchemaPtr schema = GetOpenEventWithKey(type, key);
    if (!schema) return;
    m_openKeySchemas.erase(key);
    LogEvent(*schema);
}

}  // namespace ZBAnalytics::Analytics
