/*
 * Moves typed records to the ingestion endpoint in two stages: waiting records, in the local store
 * or m_eventCache, and cut batches in m_batches. FlushCache turns the first into the second, and
 * Tick, run by the ticker and at the end of a flush, hands due batches to AddEventToServer. The
 * answer callbacks then drop a batch, park it for this run or set the time before which it is not
 * sent again. Store batches have positive ids and memory batches negative ones, and the sign
 * decides whether the store is told of the outcome.
 */
#include "services/analytics/FirehoseProvider.h"

#include "core/Analytics/BaseSchema.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "core/json/JsonSerializer.h"
#include "platform/device/CrashReporter.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "server/Request.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerBuildSettings.h"
#include "services/analytics/AnalyticsExportLog.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsEvents.h"

#include "core/Utils/VendorID.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ZBAnalytics::Analytics {

namespace {

constexpr const char* LOG = "Analytics";

// Ticks its provider once a frame, for the re-sends that wait out a back-off.
class FirehoseTicker final : public Engine::Component {
public:
    explicit FirehoseTicker(std::weak_ptr<FirehoseProvider*> provider)
        : m_provider(std::move(provider)) {}
    // An update that comes after the provider has gone does nothing: the lock fails once m_self is
    // reset. The pointer inside is a plain one and could not tell this by itself.
    void OnUpdate() override {
        if (auto provider = m_provider.lock()) (*provider)->Tick();
    }

private:
    std::weak_ptr<FirehoseProvider*> m_provider;
};

std::string PlayerId() {
    ZBCore::Ziroduzi::ServerAccess* server = ZBCore::Ziroduzi::Server();
    return server ? server->GetPlayerID() : std::string();
}

std::string VendorId() {
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    return ZBCore::Utils::VendorID::Get(core ? core->saveDataManager() : nullptr,
                                        Platform::Device::DeviceUniqueIdentifier());
}

}  // namespace

// Without a settings document or its firehose part, the defaults come back with `present` false:
// LogEventInternal then flushes at each record it keeps, and GetAPIEndPoint falls back to the test
// endpoint.
FirehoseProvider::Settings FirehoseProvider::ReadSettings() {
    Settings values;
    ZBCore::Ziroduzi::GameSettingsAccess* access = ZBCore::Ziroduzi::GameSettings();
    const auto settings = access ? access->GetGameSettings() : nullptr;
    if (!settings || !settings->firehoseSettings) return values;
    values.present = true;
    values.countToSend = settings->firehoseSettings->countToSend;
    if (settings->firehoseSettings->apiEndPoint) {
        values.apiEndPoint = *settings->firehoseSettings->apiEndPoint;
    }
    return values;
}

// The reference points into m_settings, which a settings update or ForgetSettings empties, so use
// it at once and do not keep it.
const FirehoseProvider::Settings& FirehoseProvider::CurrentSettings() {
    // Asking the settings manager for its document may send a request: read it once, and
    // again only when a new document has arrived.
    if (!m_settings) m_settings = ReadSettings();
    return *m_settings;
}

FirehoseProvider::FirehoseProvider(const std::filesystem::path& storeFile)
    : m_self(std::make_shared<FirehoseProvider*>(this)) {
    // The handler captures `this`, so the destructor has to unsubscribe under the same key.
    ZBGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(
        ZBCore::Events::SubscriberId::Key(this), [this] { m_settings.reset(); });
    if (!m_localStorage.Initialise(storeFile)) {
        Platform::Log::Warning(LOG, "no analytics store: records are kept for this run only");
    }
    Engine::GameObject* object = Engine::GameObject::Create(OBJECT_NAME);
    object->AddComponent<FirehoseTicker>(std::weak_ptr<FirehoseProvider*>(m_self));
    Engine::GameObject::DontDestroyOnLoad(object);
    m_object = object;
    // What an earlier run left goes first, as it was stored.
    for (const auto& batch : m_localStorage.StoredBatches()) {
        // The store's own id is the key, so that DeleteBatch and SetBatchAside later name the same
        // batch. The retry count and the flags start afresh: a batch parked in an earlier run is
        // tried again in this one.
        m_batches[batch.id] = Pending{batch.body, batch.records};
    }
    Tick();
}

FirehoseProvider::~FirehoseProvider() {
    ZBGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(
        ZBCore::Events::SubscriberId::Key(this));
    // Reset before the scene object is destroyed, so that an update still to come finds no
    // provider.
    m_self.reset();
    if (m_object.Get()) Engine::GameObject::Destroy(m_object);
}

void FirehoseProvider::SetClockForTests(Clock clock) {
    s_clock = std::move(clock);
}

// The `notBefore` times are compared with this value, so both must come from the same clock:
// changing the test clock while batches wait shifts when they are due.
double FirehoseProvider::Now() {
    if (s_clock) return s_clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An empty host gives an empty URL, not a bare path, because Tick takes an empty URL to mean that
// there is no endpoint and holds the batches. Host and path are joined without a separator, so the
// host has to end in its own slash.
std::string FirehoseProvider::QA_API_END_POINT() {
    const std::string& host = ZBServer::ServerBuildSettings::AnalyticsQAURI();
    return host.empty() ? std::string() : host + QA_API_END_POINT_PATH;
}

std::string FirehoseProvider::GetAPIEndPoint() {
    const Settings& settings = CurrentSettings();
    return settings.apiEndPoint.empty() ? QA_API_END_POINT() : settings.apiEndPoint;
}

std::size_t FirehoseProvider::CachedCount() const {
    return m_localStorage.IsOpen() ? m_localStorage.WaitingRecords() : m_eventCache.size();
}

// Without a backend client this is false, so records logged then are not kept either.
bool FirehoseProvider::IsLive() {
    ZBCore::Ziroduzi::ServerAccess* server = ZBCore::Ziroduzi::Server();
    return server && server->GetIsLiveEnvironment();
}

void FirehoseProvider::LogEventInternal(BaseSchema& record) {
    // Cleared first, so that a return before the store is tried reports the record as not stored.
    m_lastRecordStored = false;
    // A record belongs to the environment it was made in: one made outside the live one is
    // never uploaded, and one made in it still is after a switch away later in the run.
    if (!IsLive()) {
        if (!m_saidNotLive) {
            Platform::Log::Info(LOG,
                                "not the live backend environment: typed records are not "
                                "kept");
            m_saidNotLive = true;
        }
        return;
    }
    const JsonTable table = record.GetDataHastable();
    const std::optional<std::string> json = ZBCore::Utils::JsonSerializer::JsonEncode(table);
    if (!json) {
        Platform::Log::Warning(LOG, "record {} cannot be written as JSON: dropped",
                               record.EventName());
        return;
    }
    // The limit itself still passes: 65536 bytes are kept, 65537 are dropped. The size is that of
    // the record as logged, before FillPlayerId is applied.
    if (json->size() > MAX_RECORD_BYTES) {
        Platform::Log::Warning(LOG, "record {} is {} bytes, over the {} an upload takes: dropped",
                               record.EventName(), json->size(), MAX_RECORD_BYTES);
        return;
    }
    if (m_localStorage.IsOpen()) {
        m_lastRecordStored = m_localStorage.AddRecord(*json);
    }
    // Reached both when the store is not open and when it does not take the record, so a failed
    // write falls back to memory.
    if (!m_lastRecordStored) m_eventCache.push_back(*json);
    // Only once it is kept: the log lists records that exist.
    AnalyticsExportLog::Write(*json);
    // During a suspend records are still kept, but logging one starts no flush; a direct
    // FlushCache or FlushSession still does.
    if (m_suspendHasBegun) return;
    const Settings& settings = CurrentSettings();
    // With countToSend 20, the record that brings the waiting count to 20 starts the flush. Zero
    // or a negative value becomes 0, which any count reaches, so each record is flushed at once.
    // The clamp must come before the cast, or -1 would turn into a huge unsigned number and never
    // be reached.
    if (!settings.present || CachedCount() >= static_cast<std::size_t>(std::max(
                                                  settings.countToSend, std::int32_t{0}))) {
        FlushCache();
    }
}

void FirehoseProvider::AppSuspendHasBegun(bool suspend) {
    m_suspendHasBegun = suspend;
    if (suspend) m_localStorage.ReportDropped();
}

// Groups the records held in memory under the same limits as the store's batches, in the order
// logged, and empties the cache. If the record limit were 3, seven small records would give
// batches of 3, 3 and 1.
std::vector<AnalyticProviderLocalStorage::Batch> FirehoseProvider::CutMemoryBatches(
    const std::string& playerId) {
    std::vector<AnalyticProviderLocalStorage::Batch> batches;
    AnalyticProviderLocalStorage::Batch current;
    for (const std::string& record : m_eventCache) {
        // Filled in before the size test, since the filled text is what counts towards the body's
        // limit.
        const std::string json = AnalyticProviderLocalStorage::FillPlayerId(record, playerId);
        // The test for a non-empty batch keeps an empty one from being pushed: a first record goes
        // in whatever its size.
        if (current.records > 0 &&
            (current.records >= AnalyticProviderLocalStorage::BATCH_MAX_RECORDS ||
             current.body.size() + json.size() > AnalyticProviderLocalStorage::BATCH_MAX_BYTES)) {
            batches.push_back(std::move(current));
            current = {};
        }
        // Ids count down from -1, so they cannot meet the store's positive ids in m_batches. One
        // is taken only when a batch gets its first record.
        if (current.records == 0) current.id = m_nextMemoryBatch--;
        current.body += json;
        ++current.records;
    }
    if (current.records > 0) batches.push_back(std::move(current));
    m_eventCache.clear();
    return batches;
}

// Without a backend client nothing is cut, and the records go on waiting for a later flush. The
// Tick at the end runs in either case, so new batches are tried in this call and not a frame
// later.
void FirehoseProvider::FlushCache() {
    // Only records made in the live environment are kept: what waits goes, wherever the
    // backend client has moved since.
    if (CachedCount() > 0 && ZBCore::Ziroduzi::Server()) {
        // Read once, so that store and memory records of one flush get the same player id.
        const std::string playerId = PlayerId();
        auto batches = m_localStorage.CutBatches(playerId);
        auto memory = CutMemoryBatches(playerId);
        batches.insert(batches.end(), memory.begin(), memory.end());
        SendEventsToHTTP(std::move(batches));
    }
    Tick();
}

void FirehoseProvider::SendEventsToHTTP(std::vector<AnalyticProviderLocalStorage::Batch> batches) {
    for (auto& batch : batches)
        m_batches[batch.id] = Pending{std::move(batch.body), batch.records};
}

void FirehoseProvider::Tick() {
    if (m_batches.empty()) return;
    const std::string url = GetAPIEndPoint();
    // The batches stay in m_batches and are looked at again on each Tick, so an endpoint that
    // comes with a later settings document gets them. The flag keeps the warning to one line in a
    // run.
    if (url.empty()) {
        if (!m_saidNoEndpoint) {
            Platform::Log::Warning(LOG, "no analytics endpoint: {} batches wait in the store",
                                   m_batches.size());
            m_saidNoEndpoint = true;
        }
        return;
    }
    const double now = Now();
    // Stored order first: the map is ordered by batch id, and memory batches (negative) last.
    std::vector<std::int64_t> due;
    // Ids are collected before anything is sent, because an answer that comes inside AddRequest
    // may erase entries and would break a loop over the map.
    for (const auto& [id, pending] : m_batches) {
        if (!pending.queued && !pending.laterRun && pending.notBefore <= now) due.push_back(id);
    }
    std::stable_partition(due.begin(), due.end(), [](std::int64_t id) { return id > 0; });
    for (std::int64_t id : due)
        AddEventToServer(url, id);
}

// Looks the batch up again by id, as it may have gone since Tick listed it. With no client the
// batch is left unqueued and stays due.
void FirehoseProvider::AddEventToServer(const std::string& url, std::int64_t batchId) {
    ZBCore::Ziroduzi::ServerAccess* server = ZBCore::Ziroduzi::Server();
    auto found = m_batches.find(batchId);
    if (!server || found == m_batches.end()) return;
    auto request = std::make_shared<ZBServer::Request>();
    request->method = "POST";
    request->urlOverride = url;
    // Copied, not moved: a retry needs the same body again.
    request->requestData.argsString = found->second.body;
    request->forceDoRequest = true;
    request->ignoreFrozenRequestsFlag = true;
    // The local store keeps the batch until it is answered, and sends it again itself: the
    // queue's own file would only send it twice.
    request->saveRequestOnExit = false;
    request->retryRequestFromDisk = false;
    // The game goes on whatever the answer: the store sends the batch again when it fails.
    request->answerAwaited = false;
    // Set before AddRequest, as an error given inside that call clears the flag again; set
    // afterwards, it would mark the batch as queued for ever. `found` must not be used after the
    // call either, since a callback may have erased its entry.
    found->second.queued = true;
    ++m_order;
    std::weak_ptr<FirehoseProvider*> self = m_self;
    server->AddRequest(
        request, "",
        [self, batchId](const JsonTable& error) {
            if (auto provider = self.lock()) (*provider)->EventErrorCallback(batchId, error);
        },
        [self, batchId](ZBServer::ResponseObjectHandler& answer) {
            if (auto provider = self.lock()) (*provider)->EventSuccessCallback(batchId, answer);
        },
        {}, 0, -1.0f);
}

// {"received": 12} gives 12. A body that is not JSON, is not a table, lacks the member or holds a
// non-integer there gives nothing, which the caller treats as no receipt.
std::optional<std::int64_t> FirehoseProvider::ReceivedCount(std::string_view body) {
    bool success = false;
    const JsonValue value = ZBCore::Utils::JsonSerializer::JsonDecode(body, success);
    const JsonTable* table = success ? value.AsTable() : nullptr;
    const JsonValue* received = table ? table->Find(RECEIPT_KEY) : nullptr;
    if (!received || !received->IsInteger()) return std::nullopt;
    return received->GetLong(-1);
}

void FirehoseProvider::EventSuccessCallback(std::int64_t batchId,
                                            const ZBServer::ResponseObjectHandler& answer) {
    auto found = m_batches.find(batchId);
    if (found == m_batches.end()) return;
    // A success status alone proves nothing (a proxy, a captive portal, a body cut short):
    // the batch goes only when the answer counts its records.
    const std::optional<std::int64_t> received = ReceivedCount(answer.GetRawText());
    // For a batch of 12 records only a count of 12 lets it go; 11 parks it whole, since the answer
    // does not say which record is absent.
    if (received && *received == static_cast<std::int64_t>(found->second.records)) {
        Forget(batchId);
        return;
    }
    Platform::Log::Warning(LOG,
                           "analytics batch of {} records answered without a receipt for them; "
                           "kept for a later run",
                           found->second.records);
    KeepForLaterRun(found->second);
}

// Tested after IsRefusedForGood. A code in neither group, such as 404, parks the batch until the
// next start.
bool FirehoseProvider::IsRetryable(int code) {
    return code == 0 || code == 408 || code == 429 || (code >= 500 && code <= 599) ||
           code == ZBServer::Server::REQUEST_TIMEOUT || code == ZBServer::Server::NETWORK_LOSS;
}

bool FirehoseProvider::IsRefusedForGood(int code) {
    // The body itself refused: malformed, too large, of a type or content not taken.
    return code == 400 || code == 413 || code == 415 || code == 422;
}

void FirehoseProvider::EventErrorCallback(std::int64_t batchId, const JsonTable& error) {
    const JsonValue* codeValue = error.Find("code");
    // An error without an integer code gets -2 and goes through the same tests as a real one.
    const int code = codeValue && codeValue->IsInteger() ? codeValue->GetInt(-2) : -2;
    Platform::Log::Error(LOG, "EventErrorCallback");
    Platform::CrashReporter::Log("EventErrorCallback statusCode: " + std::to_string(code) +
                                 ", vendorID: " + VendorId());
    Platform::CrashReporter::LogException("EventErrorCallback");
    auto found = m_batches.find(batchId);
    if (found == m_batches.end()) return;
    Pending& pending = found->second;
    if (IsRefusedForGood(code)) {
        // The same body would be refused at every start, and later batches behind it for ever.
        Platform::Log::Error(LOG,
                             "analytics batch of {} records refused for good with {}; set aside, "
                             "not sent again",
                             pending.records, code);
        // `pending` refers to the erased entry, so the log line has to come before this and
        // nothing may read `pending` after it.
        m_batches.erase(found);
        if (batchId > 0) m_localStorage.SetBatchAside(batchId, code);
        return;
    }
    if (!IsRetryable(code)) {
        // Nothing this run can mend (a refusal, a redirect, a client stopped for the run): the
        // store keeps it, and the next start sends it again as stored.
        Platform::Log::Warning(LOG,
                               "analytics batch of {} records refused with {}; kept for a "
                               "later run",
                               pending.records, code);
        KeepForLaterRun(pending);
        return;
    }
    // The wait doubles: one base length after the first failure, then two, then four, up to the
    // maximum. `retries` is read before it is raised, and the exponent stops at 30 to keep the
    // power bounded. HoldScale is applied after the cap, so it scales the maximum too.
    const double delay = std::min(ZBServer::Server::RETRY_BACKOFF_SECONDS *
                                      std::pow(2.0, std::min(pending.retries, 30)),
                                  ZBServer::Server::RETRY_BACKOFF_MAX_SECONDS) *
                         ZBServer::ServerBuildSettings::HoldScale();
    ++pending.retries;
    pending.queued = false;
    pending.notBefore = Now() + delay;
}

// The entry stays in m_batches, where `laterRun` makes Tick pass over it, so UnansweredBatches
// still counts it.
void FirehoseProvider::KeepForLaterRun(Pending& pending) {
    pending.queued = false;
    pending.laterRun = true;
}

void FirehoseProvider::Forget(std::int64_t batchId) {
    m_batches.erase(batchId);
    // Memory batches have no copy in the store to delete.
    if (batchId > 0) m_localStorage.DeleteBatch(batchId);
}

}  // namespace ZBAnalytics::Analytics
