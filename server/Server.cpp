#include "server/Server.h"

#include "server/Requests/GDPRConsentRecord.h"

#include "core/Debugger.h"
#include "core/Utils/Application.h"
#include "core/Utils/CoroutineHelper.h"
#include "core/Utils/Crypto.h"
#include "core/Utils/TimeUtils.h"
#include "core/Utils/VendorID.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Device.h"
#include "platform/device/HttpClient.h"
#include "platform/device/Prefs.h"
#include "platform/engine/Time.h"
#include "server/HTTP/Request.h"
#include "server/JSON.h"
#include "server/Player.h"
#include "server/PlayersRequest.h"
#include "server/QueueItem.h"
#include "server/Requests/RecordTypes.h"
#include "server/ServerBuildSettings.h"

#include <fmt/format.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <exception>
#include <random>

namespace ZBServer {

namespace {

void Log(const std::string& message) {
    ZBCore::Debugger::Log(message, SharedSystems::SERVER);
}

void Warn(const std::string& message) {
    ZBCore::Debugger::Warning(message, SharedSystems::SERVER);
}

bool IsSendable(QueueStatus status) {
    return status == QueueStatus::NEW_REQUEST || status == QueueStatus::REPEAT ||
           status == QueueStatus::REFRESH;
}

// Runs one caller's callback; what it throws is logged, so the other callers and the queue go on.
template <class F>
void Guarded(const char* kind, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Warn(fmt::format("Server: a {} callback failed: {}", kind, e.what()));
    } catch (...) {
        Warn(fmt::format("Server: a {} callback failed", kind));
    }
}

JsonTable ErrorTable(int code, std::string_view status) {
    JsonTable error;
    error.Set("code", JsonValue(static_cast<std::int32_t>(code)));
    error.Set("status", JsonValue(status));
    return error;
}

void CallErrors(const std::vector<QueueCallbacks>& callbacks, const JsonTable& error) {
    for (const QueueCallbacks& callback : callbacks) {
        if (callback.error) Guarded("error", [&] { callback.error(error); });
    }
}

// Real time for pacing file writes: the test clock of the holds must not stop them.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double Scaled(double seconds) {
    return seconds * ServerBuildSettings::HoldScale();
}

}  // namespace

QueueItem::QueueItem() : creationTimeStamp(ZBCore::Utils::TimeUtils::GetEpochTimeMills()) {}

Server::Server() : m_clock(&Engine::Time::wallClock) {}

Server::~Server() {
    m_queueActive = false;
    if (ZBCore::Utils::CoroutineHelper::Exist()) {
        ZBCore::Utils::CoroutineHelper* runner = ZBCore::Utils::CoroutineHelper::Instance();
        if (runner) {
            runner->Stop(m_tick);
            runner->Stop(m_freezeRecheck);
            for (const Engine::RoutineHandle& handle : m_routines)
                runner->Stop(handle);
        }
    }
    if (m_cache) m_cache->SetServer(nullptr);
}

void Server::SetClock(Clock clock) {
    m_clock = clock ? std::move(clock) : Clock(&Engine::Time::wallClock);
}

void Server::SetForceUpgradeHandler(ForceUpgradeHandler handler) {
    s_forceUpgradeHandler = std::move(handler);
}

// ---- life ---------------------------------------------------------------------------------------

void Server::Initialise(Engine::Ref<ServerInterface> del) {
    m_delegate = std::move(del);
    m_cache = std::make_unique<ServerCache>(this);
    m_keptTypes.clear();

    std::int32_t stored = Platform::Prefs::GetInt(ENVIRONMENT_KEY, UNKNOWN);
    if (stored == UNKNOWN) {
        stored = LIVE;
        Platform::Prefs::SetInt(ENVIRONMENT_KEY, stored);
    }
    m_currentEnviroment =
        stored > UNKNOWN && stored < NUM ? static_cast<ServerEnviromentID>(stored) : LIVE;
    m_storedEnviroment = m_currentEnviroment;
    SetURLForEnviroment();

    m_authDetails.LoadFromPlayerPreferences();
    if (m_authDetails.authInstallId.empty()) NewInstall();

    RegisterServerObjects();
    StartQueue();
    m_keptTypes = {"base_inventory", "bank"};
    InitialiseCache();
    if (m_authDetails.freezeRequests) {
        // A saved freeze may have lifted since: the player's fetch at start-up says.
        m_freezeUnconfirmed = true;
        ArmFreezeRecheck();
    }

    std::weak_ptr<int> alive = m_lifetime;
    PlayersRequest::SetNewUserCreatedServerCallback([this, alive](ResponseObjectHandler& answer) {
        if (!alive.expired()) SaveNewPlayerCreatedAuthDetails(answer);
    });
}

void Server::RegisterServerObjects() {
    // The host's record types first: a name registered first keeps its type.
    if (ServerInterface* host = m_delegate.Get()) host->RegisterServerObjects();
    ServerObjectFactory::RegisterType<Player>(Player::OBJECT_TYPE);
    ServerObjectFactory::RegisterType<Requests::GDPRConsentRecord>(
        Requests::GDPRConsentRecord::OBJECT_TYPE);

    // The store's and the promotions' record types.
    Requests::RegisterStoreAndPromotionRecords();
}

void Server::NewInstall() {
    // The id tells installations apart on the backend: 128 random bits, never a clock or a
    // small number that two devices could share.
    std::array<unsigned char, 16> bits{};
    if (RAND_bytes(bits.data(), static_cast<int>(bits.size())) != 1) {
        Warn("Server: the cryptographic random source failed; using the system's");
        std::random_device device;
        for (unsigned char& b : bits)
            b = static_cast<unsigned char>(device());
    }
    std::string seed;
    for (const unsigned char b : bits)
        seed += fmt::format("{:02x}", b);
    m_authDetails.initAuthInstallId(seed);
    AssignAuthGameEditionIDFromCoreConfig();
    m_authDetails.SaveToPlayerPreferences();
}

void Server::SaveNewPlayerCreatedAuthDetails(ResponseObjectHandler& answer) {
    m_authDetails.SaveAuth(answer);
}

void Server::InitialiseCache() {
    const bool changed = m_cache->InitialiseCache(m_authDetails.authGameEditionVersion,
                                                  m_authDetails.freezeRequests, m_keptTypes);
    if (!changed) return;
    m_isNewVersion = true;
    m_authDetails.authGameEditionVersion = ZBCore::Utils::Application::GetApplicationVersion();
    m_authDetails.SaveToPlayerPreferences();
}

void Server::WriteOutCache(bool threaded) {
    if (!m_cache) return;
    // Every write holds the requests kept for later runs as they stand now.
    m_savedRequestsChanged = false;
    m_lastSavedWrite = SteadySeconds();
    m_cache->WriteOutSerializeCache(threaded);
}

void Server::DoOnApplicationPause(bool paused) {
    if (!paused) return;
    WriteOutCache(false);
    CheckQueue();
}

void Server::DoOnApplicationQuit() {
    if (m_savedRequestsChanged) WriteOutCache(false);
}

void Server::NoteSavedRequestChange(const QueueItem& item) {
    if (item.request && item.request->retryRequestFromDisk) m_savedRequestsChanged = true;
}

void Server::WriteSavedRequestsWhenDue() {
    if (!m_savedRequestsChanged) return;
    if (SteadySeconds() - m_lastSavedWrite < SAVED_REQUESTS_WRITE_INTERVAL) return;
    WriteOutCache(false);
}

std::int64_t Server::GetServerAdjustedEpochTimeMills() const {
    return ZBCore::Utils::TimeUtils::GetEpochTimeMills() + m_lastServerTimeOffset;
}

Engine::RoutineHandle Server::Run(Engine::Routine routine) {
    ZBCore::Utils::CoroutineHelper* runner = ZBCore::Utils::CoroutineHelper::Instance();
    if (!runner) {
        Warn("Server: no routine runner while quitting");
        return {};
    }
    // Ended ones go when the list has doubled, not at every start: a burst of a thousand
    // exchanges starts a routine each.
    if (m_routines.size() >= m_routinesPruneAt) {
        std::erase_if(m_routines, [](const Engine::RoutineHandle& handle) { return !handle; });
        m_routinesPruneAt = std::max<std::size_t>(64, 2 * m_routines.size());
    }
    Engine::RoutineHandle handle = runner->Run(std::move(routine));
    if (handle) m_routines.push_back(handle);
    return handle;
}

// ---- the queue ----------------------------------------------------------------------------------

std::string Server::KeyAddress(const QueueItem& item) const {
    const Request& request = *item.request;
    if (!IsRovikRequest(request)) return item.uri;
    return CreateAuthPath(request.endpoint, request.uriObject, request.action);
}

std::string Server::CreateQueueKey(const QueueItem& item) const {
    const Request& request = *item.request;
    std::string text = request.requestData.argsString;
    if (text.empty()) text = JSON::JsonEncode(JsonValue(request.requestData.args)).value_or("");
    if (text.empty()) return {};
    const std::string& method = request.doHeadRequest ? std::string("HEAD") : request.method;
    return ZBCore::Utils::Crypto::GetHMAC(KeyAddress(item), method + " " + text);
}

bool Server::KeyExistsAndIsActive(const std::string& key) const {
    auto found = m_requestQueue.find(key);
    return found != m_requestQueue.end() && IsActive(found->second->status);
}

std::shared_ptr<QueueItem> Server::GetQueueItem(const std::string& key) const {
    auto found = m_requestQueue.find(key);
    return found == m_requestQueue.end() ? nullptr : found->second;
}

std::string Server::QueueRequest(std::shared_ptr<Request> request, const std::string& groupId,
                                 ErrorCallback errorCallback, FinishedCallback finishedCallback,
                                 CacheCallback cacheCallback, std::int64_t cacheTimeout,
                                 float responseTimeout) {
    auto item = std::make_shared<QueueItem>();
    item->callbacks.push_back(QueueCallbacks{{},
                                             std::move(finishedCallback),
                                             std::move(errorCallback),
                                             std::move(cacheCallback),
                                             groupId});
    if (!request || !m_cache) {
        Warn("Server: a request of group '" + groupId + "' came without a request or cache");
        CallErrors(item->callbacks, ErrorTable(UNENCODABLE_REQUEST, UNENCODABLE_REQUEST_TEXT));
        return {};
    }
    request->utcOffset = m_lastServerTimeOffset;
    const bool maySend = request->forceDoRequest || !m_authDetails.authPlayerId.empty();
    item->uri = !request->urlOverride.empty()
                    ? request->urlOverride
                    : CreateAuthURLPrefix(request->endpoint, request->uriObject, request->action);
    item->request = request;
    item->cacheTimeout = cacheTimeout;
    // No call waits for ever: without a time-out of the caller's, the client's deadline.
    item->responseTimeout = responseTimeout > 0
                                ? responseTimeout
                                : static_cast<float>(ServerBuildSettings::RequestDeadline());
    item->cacheKey = CreateQueueKey(*item);
    // Without a key nothing can be told apart: such requests are neither cached nor queued.
    if (item->cacheKey.empty()) {
        Warn("Server: the arguments of a request to " + request->endpoint +
             " cannot be encoded; not queued");
        item->status = QueueStatus::ERROR;
        CallErrors(item->callbacks, ErrorTable(UNENCODABLE_REQUEST, UNENCODABLE_REQUEST_TEXT));
        return {};
    }
    const std::string key = item->cacheKey;
    const bool frozen =
        GetRequestsFrozen() && !m_freezeUnconfirmed && !request->ignoreFrozenRequestsFlag;

    if (std::shared_ptr<ResponseObjectHandler> answer =
            m_cache->GetCachedObjectHandler(key, *request)) {
        request->cachedTimestamp = answer->GetCreationTime();
        answer->SetWriteToDisk(request->cacheToDisk);
        // The offset moves with each answer's time, so an answer kept under an earlier offset
        // can seem to come from the future: it counts as just made, no fresher.
        const std::int64_t age = std::max<std::int64_t>(
            GetServerAdjustedEpochTimeMills() - answer->GetCreationTime(), 0);
        if (age < cacheTimeout || frozen) {
            item->status = QueueStatus::FINISHED;
            // Callers can tell this from a backend answer: nothing was sent or received.
            answer->SetFromCache(true);
            for (const QueueCallbacks& callback : item->callbacks) {
                if (callback.finished) Guarded("finished", [&] { callback.finished(*answer); });
            }
            answer->SetFromCache(false);
            return key;
        }
        for (const QueueCallbacks& callback : item->callbacks) {
            if (callback.cache) Guarded("cache", [&] { callback.cache(*answer); });
        }
    }

    if (!maySend) {
        Log("Server: no player yet; a request to " + request->endpoint + " is not queued");
        item->status = QueueStatus::ERROR;
        CallErrors(item->callbacks, ErrorTable(NO_PLAYER, NO_PLAYER_TEXT));
        return key;
    }
    if (frozen) {
        Log("Server: requests are frozen; a request to " + request->endpoint + " is not queued");
        item->status = QueueStatus::ERROR;
        CallErrors(item->callbacks, ErrorTable(REQUESTS_FROZEN, REQUESTS_FROZEN_TEXT));
        return key;
    }
    // Its own id from the start, so that every copy of it, on disk or sent, is the same one.
    if (IsRovikRequest(*request) && request->method != "GET" && !request->doHeadRequest &&
        request->requestData.argsString.empty() && request->requestData.requestId.empty()) {
        request->requestData.requestId = RequestData::NewRequestId();
    }
    if (m_stoppedStatus != 0) {
        // Nothing goes in this run; a request kept for later runs waits for one.
        const bool keep = request->retryRequestFromDisk && !KeyExistsAndIsActive(key) &&
                          std::count_if(m_queueOrder.begin(), m_queueOrder.end(),
                                        [](const std::shared_ptr<QueueItem>& queued) {
                                            return IsActive(queued->status);
                                        }) < static_cast<std::ptrdiff_t>(MAX_KEPT_WHILE_STOPPED);
        if (keep) StoreItem(item);
        FailForTheRun(item);
        if (!keep) item->status = QueueStatus::ERROR;
        return key;
    }
    if (KeyExistsAndIsActive(key)) {
        std::shared_ptr<QueueItem>& queued = m_requestQueue[key];
        for (QueueCallbacks& callback : item->callbacks)
            queued->callbacks.push_back(std::move(callback));
        return key;
    }
    StoreItem(item);
    return key;
}

void Server::StoreItem(const std::shared_ptr<QueueItem>& item) {
    NoteSavedRequestChange(*item);
    auto [slot, added] = m_requestQueue.try_emplace(item->cacheKey, item);
    if (added) {
        m_queueOrder.push_back(item);
        return;
    }
    // An inactive entry under the same key gives way, in its place in the walk.
    std::replace(m_queueOrder.begin(), m_queueOrder.end(), slot->second, item);
    slot->second = item;
}

void Server::QueueSavedRequest(Request request) {
    request.retryRequestFromDisk = true;
    QueueRequest(
        std::make_shared<Request>(std::move(request)), "",
        [](const JsonTable& error) { ServerCache::CachedRequestFailed(error); },
        [](ResponseObjectHandler&) { ServerCache::CachedRequestSuccess(nullptr); }, {}, 0, -1.0f);
}

void Server::ForEachQueueItem(const std::function<void(const QueueEntry&)>& visit) const {
    for (const std::shared_ptr<QueueItem>& item : m_queueOrder) {
        visit(
            QueueEntry{item->cacheKey, *item->request, item->status, item->dependantObject.get()});
    }
}

void Server::StartQueue() {
    m_queueActive = true;
    ZBCore::Utils::CoroutineHelper* runner = ZBCore::Utils::CoroutineHelper::Instance();
    if (!runner) {
        Warn("Server: no routine runner while quitting; the queue does not tick");
        return;
    }
    if (m_tick) runner->Stop(m_tick);
    m_tick = runner->Run(QueueTick());
}

Engine::Routine Server::QueueTick() {
    do {
        auto wait = Engine::WaitForSecondsRealtime{QUEUE_REFRESH_TIME};
        co_await wait;
        // Nothing a pass runs into may end the tick.
        try {
            CheckQueue();
        } catch (const std::exception& e) {
            Warn(std::string("Server: a queue pass failed: ") + e.what());
        } catch (...) {
            Warn("Server: a queue pass failed");
        }
    } while (m_queueActive);
}

bool Server::IsQueuePaused() const {
    return m_queuePaused || Now() < m_holdUntil;
}

void Server::CheckQueue() {
    // Before anything goes: a request on its way is then on disk too.
    WriteSavedRequestsWhenDue();
    m_hasInternet =
        Platform::Device::InternetReachability() != Platform::NetworkReachability::NotReachable;
    if (!m_hasInternet || IsQueuePaused() || m_queueOrder.empty()) return;
    if (IsOffline() && !m_offlineSaid) {
        m_offlineSaid = true;
        Warn(
            "Server: no backend address; offline: nothing is sent, and requests kept for later "
            "runs stay in the cache file");
    }

    bool sent = false;
    bool inProgress = false;
    const double now = Now();
    const auto due = [&](const QueueItem& item) {
        if (!IsSendable(item.status) || item.notBefore > now) return false;
        // Without a base address a backend call would name no host at all; under a saved
        // freeze not confirmed yet, only what the freeze lets through goes.
        const bool held =
            (IsOffline() && IsRovikRequest(*item.request)) ||
            (m_freezeUnconfirmed && GetRequestsFrozen() && !item.request->ignoreFrozenRequestsFlag);
        return !held;
    };
    // Most passes have nothing to send while answers are awaited; they only look (a tick comes
    // every few frames in a fast headless run, over the whole queue).
    const bool anyDue =
        std::any_of(m_queueOrder.begin(), m_queueOrder.end(),
                    [&](const std::shared_ptr<QueueItem>& item) { return due(*item); });
    if (anyDue) {
        // Sending may queue more (a callback run on the spot): walk what is queued now.
        const std::vector<std::shared_ptr<QueueItem>> entries = m_queueOrder;
        for (const std::shared_ptr<QueueItem>& item : entries) {
            if (due(*item)) {
                try {
                    sent = true;
                    AuthRequest(item);
                } catch (const std::exception& e) {
                    Warn(fmt::format("Server: sending a request to {} failed: {}",
                                     item->request->endpoint, e.what()));
                } catch (...) {
                    Warn("Server: sending a request to " + item->request->endpoint + " failed");
                }
            }
            if (item->status == QueueStatus::IN_PROGRESS) inProgress = true;
        }
    } else {
        inProgress = std::any_of(m_queueOrder.begin(), m_queueOrder.end(),
                                 [](const std::shared_ptr<QueueItem>& item) {
                                     return item->status == QueueStatus::IN_PROGRESS;
                                 });
    }
    if (sent || inProgress) return;
    // A quiet pass: what is done goes; entries waiting out a back-off stay.
    std::erase_if(m_queueOrder, [this](const std::shared_ptr<QueueItem>& item) {
        if (IsActive(item->status)) return false;
        m_requestQueue.erase(item->cacheKey);
        return true;
    });
}

void Server::RetryQueueItem(const std::shared_ptr<QueueItem>& item, bool forceRetry) {
    // Stopped for the run: another try would wait for ever.
    if (m_stoppedStatus != 0) {
        FailForTheRun(item);
        return;
    }
    if (forceRetry || item->numRetries < MAX_RETRIES || item->dependantObject) {
        item->status = QueueStatus::REPEAT;
        ++item->numRetries;
        return;
    }
    QueueItemError(item, ErrorTable(NETWORK_LOSS, NETWORK_LOSS_TEXT));
}

void Server::RetryLater(const std::shared_ptr<QueueItem>& item) {
    RetryQueueItem(item, true);
    const double delay =
        Scaled(std::min(RETRY_BACKOFF_SECONDS * std::pow(2.0, std::min(item->forcedRetries, 30)),
                        RETRY_BACKOFF_MAX_SECONDS));
    ++item->forcedRetries;
    item->notBefore = Now() + delay;
}

void Server::QueueItemError(const std::shared_ptr<QueueItem>& item, const JsonTable& error) {
    item->status = QueueStatus::ERROR;
    NoteSavedRequestChange(*item);
    CallErrors(item->callbacks, error);
}

void Server::TimeOutItem(const std::shared_ptr<QueueItem>& item) {
    item->status = QueueStatus::TIMEOUT;
    NoteSavedRequestChange(*item);
    Log("Server: a request to " + item->request->endpoint + " reached its deadline");
    CallErrors(item->callbacks, ErrorTable(REQUEST_TIMEOUT, REQUEST_TIMEOUT_TEXT));
}

void Server::StopForTheRun(int status, std::string_view text) {
    PauseQueue();
    if (m_stoppedStatus != 0) return;
    m_stoppedStatus = status;
    m_stoppedText = std::string(text);
    // What waits would wait for ever, growing the queue and the cache file with it.
    const std::vector<std::shared_ptr<QueueItem>> entries = m_queueOrder;
    for (const std::shared_ptr<QueueItem>& item : entries) {
        if (IsSendable(item->status)) FailForTheRun(item);
    }
}

void Server::FailForTheRun(const std::shared_ptr<QueueItem>& item) {
    const JsonTable error = ErrorTable(m_stoppedStatus, m_stoppedText);
    const std::vector<QueueCallbacks> callbacks = std::move(item->callbacks);
    item->callbacks.clear();
    if (item->request->retryRequestFromDisk) {
        // Kept for a later run, in the cache file; its callers have heard.
        item->status = QueueStatus::NEW_REQUEST;
        NoteSavedRequestChange(*item);
    } else {
        item->status = QueueStatus::ERROR;
    }
    CallErrors(callbacks, error);
}

void Server::FinishItem(const std::shared_ptr<QueueItem>& item, ResponseObjectHandler& answer) {
    item->status = QueueStatus::FINISHED;
    NoteSavedRequestChange(*item);
    for (const QueueCallbacks& callback : item->callbacks) {
        if (callback.finished) Guarded("finished", [&] { callback.finished(answer); });
    }
}

void Server::ArmDeadline(const std::shared_ptr<QueueItem>& item, double deadline,
                         std::weak_ptr<HTTP::Request> httpRequest) {
    m_deadlines.emplace(deadline, Deadline{item, item->sendCount, std::move(httpRequest)});
    if (!m_deadlineWatch) m_deadlineWatch = Run(WatchDeadlines());
}

Engine::Routine Server::WatchDeadlines() {
    while (!m_deadlines.empty()) {
        auto due = Engine::WaitUntil{
            [this] { return m_deadlines.empty() || Now() >= m_deadlines.begin()->first; }};
        co_await due;
        // A time-out's callbacks may arm new deadlines: the nearest is looked up each time.
        while (!m_deadlines.empty() && Now() >= m_deadlines.begin()->first) {
            const Deadline deadline = std::move(m_deadlines.begin()->second);
            m_deadlines.erase(m_deadlines.begin());
            const std::shared_ptr<QueueItem> item = deadline.item.lock();
            // The answer came first, or the entry was sent again since: nothing to time out.
            if (!item || item->status != QueueStatus::IN_PROGRESS ||
                item->sendCount != deadline.send) {
                continue;
            }
            TimeOutItem(item);
            // The exchange goes too: an answer that still came could not be told from a new one.
            if (std::shared_ptr<HTTP::Request> exchange = deadline.exchange.lock()) {
                if (exchange->webRequest) exchange->webRequest->Cancel();
            }
        }
    }
}

void Server::RefuseHeldForFreeze() {
    const std::vector<std::shared_ptr<QueueItem>> entries = m_queueOrder;
    for (const std::shared_ptr<QueueItem>& item : entries) {
        if (IsSendable(item->status) && !item->request->ignoreFrozenRequestsFlag)
            QueueItemError(item, ErrorTable(REQUESTS_FROZEN, REQUESTS_FROZEN_TEXT));
    }
}

void Server::ArmFreezeRecheck() {
    if (m_freezeRecheck) return;
    ZBCore::Utils::CoroutineHelper* runner = ZBCore::Utils::CoroutineHelper::Instance();
    if (!runner) return;
    m_freezeRecheck = runner->Run(FreezeRecheck());
}

Engine::Routine Server::FreezeRecheck() {
    double wait = FREEZE_RECHECK_SECONDS;
    while (GetRequestsFrozen()) {
        const double due = Now() + Scaled(wait);
        auto later =
            Engine::WaitUntil{[this, due] { return Now() >= due || !GetRequestsFrozen(); }};
        co_await later;
        if (!GetRequestsFrozen()) break;
        wait = std::min(wait * 2, FREEZE_RECHECK_MAX_SECONDS);
        const std::string playerId = m_authDetails.authPlayerId;
        if (playerId.empty()) continue;
        // The player's fetch is exempt from the freeze, and its answer sets the flag anew.
        Log("Server: requests are frozen; asking the backend again");
        UsersOptions options;
        options.m_playerIDs = {playerId};
        PlayersRequest::GetUsers(*this, playerId, options, {}, {}, {});
    }
}

// ---- cache owner --------------------------------------------------------------------------------

void Server::ReportCacheWriteFailure(std::string_view logLine, std::string_view exceptionMessage) {
    ZBCore::Debugger::Error(logLine, SharedSystems::SERVER_CACHE);
    ZBCore::Debugger::Error(std::string("Exception: ") + std::string(exceptionMessage),
                            SharedSystems::SERVER_CACHE);
}

std::string Server::GetVendorId() const {
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    return ZBCore::Utils::VendorID::Get(core ? core->saveDataManager() : nullptr,
                                        Platform::Device::DeviceUniqueIdentifier());
}

}  // namespace ZBServer
