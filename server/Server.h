#pragma once

#include "core/Services/IServer.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "server/AuthDetails.h"
#include "server/IServerCacheOwner.h"
#include "server/QueueItem.h"
#include "server/ServerCache.h"
#include "server/ServerInterface.h"
#include "server/ServerObjectFactory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace HTTP {
class Request;
}

namespace ZBServer {

// The backend client: every call to the maker's backend goes through its request queue.
//
// A request is keyed by an HMAC of its method, address and arguments; a cached answer younger
// than the caller's cache time-out answers it at once and nothing is sent, an older one goes to
// the cache callbacks and the request is still sent; a request whose key is queued and still
// active joins that entry. Every 0.5 s of real time (unscaled) the tick sends the entries that
// are due, each with the signed payload of its environment; answers come back through the HTTP
// dispatcher, are decoded (a large one on a worker thread) and reach the callbacks on the main
// thread.
// Special statuses pause the queue (202 for 30 s, 428 and 503 with a growing back-off, 423 and
// 426 for the rest of the run), switch environment (421) or retry; an entry that got no answer
// is sent again after a growing back-off. A hold stops new sends only: an answer already on its
// way is delivered. 423 and 426 fail the entries that wait (a request kept for later runs stays
// queued, to go in a later run, at most MAX_KEPT_WHILE_STOPPED of them).
//
// Every call has a deadline (its caller's response time-out, else
// ServerBuildSettings::RequestDeadline): the transfer is cut off then and the entry fails once
// with REQUEST_TIMEOUT. Backend calls never follow a redirect. A signed call carries the time of
// its send on the backend's clock (device time plus the offset the backend's answers give), so
// the backend can refuse old ones. A POST or PUT gets an id of its own when queued, kept across
// its sends and restarts, so the backend applies it once. Without a backend address nothing is
// sent: entries wait, and the client says once that it is offline.
//
// Requests kept for later runs (retryRequestFromDisk) reach the cache file when one is queued
// or done (at most one write a second, before the tick sends anything), at pause and at quit.
// While the backend freezes requests, the player is fetched again after a growing wait (the
// fetch is exempt from the freeze), so the freeze can lift within the run. A freeze saved by an
// earlier run holds requests (queued, not sent) until this run's first answer says whether it
// still stands; only then are they refused or sent.
//
// Time-outs, holds and back-offs run on the wall clock (SetClock in tests), never on the
// headless host's sum of steps. Main thread only; only the decoding of large answers runs on
// workers.
//
// Life cycle: constructed, then Initialise once (environment, authentication details, record
// types, the tick, the cache); lives for the process. Destroying it stops its routines.
class Server final : public ZBCore::Services::IServer, public IServerCacheOwner {
public:
    enum ServerEnviromentID : std::int32_t { UNKNOWN = 0, STAGING = 1, UAT = 2, LIVE = 3, NUM = 4 };
    static constexpr const char* ENVIRONMENT_KEY = "currentServerEnviroment";

    // HTTP statuses the client knows.
    static constexpr int REQUEST_SUCCESS = 200;
    static constexpr int CREATE_SUCCESS = 201;
    static constexpr int PROCESSING = 202;
    static constexpr int UPDATE_SUCCESS = 203;
    static constexpr int AUTH_SUCCESS = 205;
    static constexpr int UNAUTHORIZED = 401;
    static constexpr int FORBIDDEN = 403;
    static constexpr int NOT_FOUND = 404;
    static constexpr int CONFLICT = 409;
    static constexpr int LIVE_REDIRECT_ERROR = 421;
    static constexpr int LOCKED = 423;
    static constexpr int FAILED_DEPENDENCY = 424;
    static constexpr int VERSION_ERROR = 426;
    static constexpr int SOFT_SERVER_MAINTENANCE = 428;
    static constexpr int MAINTENANCE_ERROR = 503;
    // Too many calls from this address: the queue holds for the answer's "Retry-After"
    // seconds (TOO_MANY_HOLD_SECONDS without one), at most TOO_MANY_HOLD_MAX_SECONDS.
    static constexpr int TOO_MANY_REQUESTS = 429;
    static constexpr double TOO_MANY_HOLD_SECONDS = 30;
    static constexpr double TOO_MANY_HOLD_MAX_SECONDS = 3600;
    static constexpr int NOTHING = 0;
    // An answer body up to this size is decoded on the spot: that takes microseconds, less
    // than handing it to a worker and waiting a frame for it. Larger ones (the settings, the
    // catalogue) go to a worker thread, so they never stall a frame.
    static constexpr std::size_t INLINE_DECODE_BYTES = 16 * 1024;

    // Codes of the client's own error tables.
    static constexpr int MAX_RETRIES = 2;
    static constexpr int REQUEST_TIMEOUT = -100;      // "Max specified timeout reached"
    static constexpr int NETWORK_LOSS = -101;         // "Max retries exceeded"
    static constexpr int NO_CODE_RETURNED = -1;       // also: an answer without status or resources
    static constexpr int REQUESTS_FROZEN = -102;      // refused, or answered, while frozen
    static constexpr int NO_PLAYER = -103;            // refused for want of a player id
    static constexpr int UNENCODABLE_REQUEST = -104;  // arguments or body cannot be encoded
    static constexpr int PLAYER_NOT_CREATED = -105;   // a creation answer without a player
    static constexpr const char* REQUEST_TIMEOUT_TEXT = "Max specified timeout reached";
    static constexpr const char* NETWORK_LOSS_TEXT = "Max retries exceeded";
    static constexpr const char* REQUESTS_FROZEN_TEXT = "Requests frozen";
    static constexpr const char* NO_PLAYER_TEXT = "No player";
    static constexpr const char* UNENCODABLE_REQUEST_TEXT = "Request cannot be encoded";
    static constexpr const char* PLAYER_NOT_CREATED_TEXT = "No player in the creation answer";

    static constexpr float QUEUE_REFRESH_TIME = 0.5f;  // seconds of real time
    // 202: the queue holds this long.
    static constexpr double PROCESSING_HOLD_SECONDS = 30;
    // 428 and 503: the queue holds this long, twice as long after each further one, at most
    // the maximum; a success answer starts it over.
    static constexpr double MAINTENANCE_HOLD_SECONDS = 30;
    static constexpr double MAINTENANCE_HOLD_MAX_SECONDS = 600;
    // An entry retried by force (no answer at all, or a redirect) waits this long before it is
    // sent again, twice as long after each further one, at most the maximum.
    static constexpr double RETRY_BACKOFF_SECONDS = 1;
    static constexpr double RETRY_BACKOFF_MAX_SECONDS = 60;
    // While frozen: the first re-check after this long, twice as long after each further one.
    static constexpr double FREEZE_RECHECK_SECONDS = 30;
    static constexpr double FREEZE_RECHECK_MAX_SECONDS = 600;
    // Requests kept for later runs that a client stopped by 423 or 426 still keeps.
    static constexpr std::size_t MAX_KEPT_WHILE_STOPPED = 64;
    // Real seconds between two writes of the cache file for the requests kept for later runs.
    static constexpr double SAVED_REQUESTS_WRITE_INTERVAL = 1;

    static constexpr const char* GAME_ID = "dunmar";
    static constexpr const char* GAME_EDITION_ID = "android";

    // Seconds on a monotonic clock, any origin.
    using Clock = std::function<double()>;
    // Shows the force-upgrade pop-up from the host's template (HTTP 426) in place of the
    // built-in PopupForceUpgrade (tests).
    using ForceUpgradeHandler = std::function<void(const Engine::TemplateRef& popUp)>;
    // Sees each finished HTTP exchange before its answer is handled (tests).
    using ResponseInterceptor = std::function<void(HTTP::Request& request)>;
    using RequestQueue = std::unordered_map<std::string, std::shared_ptr<QueueItem>>;

    Server();
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Keeps the host's delegate, creates the cache, reads the environment (none stored: live,
    // written back), loads the authentication details (a new install when there is no install
    // id), registers the record types, starts the tick, initialises the cache and installs the
    // new-user hook.
    void Initialise(Engine::Ref<ServerInterface> del);

    // ---- the queue
    // Queues `request` (see the class comment) and returns its key ("" when its arguments cannot
    // be encoded). A request that cannot go (no player id and not forced; frozen and not exempt;
    // not encodable) reaches its error callback with NO_PLAYER, REQUESTS_FROZEN or
    // UNENCODABLE_REQUEST. Every callback is guarded: one that throws is logged and the rest run.
    std::string QueueRequest(std::shared_ptr<Request> request, const std::string& groupId,
                             ErrorCallback errorCallback, FinishedCallback finishedCallback,
                             CacheCallback cacheCallback, std::int64_t cacheTimeout,
                             float responseTimeout) override;
    // One pass of the tick: sends every entry that is due; after a pass that sent nothing with
    // nothing in progress, drops the finished and failed entries.
    void CheckQueue();
    void FlushQueue() { CheckQueue(); }
    void StartQueue();
    void PauseQueue() { m_queuePaused = true; }
    void UnPauseQueue() { m_queuePaused = false; }
    // Paused, or held by a status (202, 428, 503) until its time is up.
    bool IsQueuePaused() const;
    // Sent again on a later tick; unforced retries fail with NETWORK_LOSS after MAX_RETRIES.
    void RetryQueueItem(const std::shared_ptr<QueueItem>& item, bool forceRetry);
    // ERROR, and every error callback with `error`.
    void QueueItemError(const std::shared_ptr<QueueItem>& item, const JsonTable& error);
    bool KeyExistsAndIsActive(const std::string& key) const;
    // HMAC-SHA256 keyed with the entry's path (its whole address for an override address) over
    // its method and argument text ("" when the arguments cannot be encoded). The base address is
    // left out, so answers kept under one address serve, and are replaced, under another.
    std::string CreateQueueKey(const QueueItem& item) const;

    // ---- transport
    void SetURLForEnviroment();
    // No base address: nothing is sent (`police --backend off`).
    bool IsOffline() const { return m_baseURI.empty(); }
    // The creation's request text as it will go out: the signed payload (unsigned before the
    // player exists) for the request's address, with its own payload entries, as JSON. The
    // request gets its id first. Nothing when it cannot be encoded.
    std::optional<std::string> BuildRequestText(Request& request);
    bool IsCurrentEnvironmentLive() const override { return m_currentEnviroment == LIVE; }
    // Base address + CreateAuthPath.
    std::string CreateAuthURLPrefix(std::string_view endpoint, std::string_view uriObject,
                                    std::string_view action) const;
    // Endpoint [+ "/" + escaped object id] [+ "/" + action].
    static std::string CreateAuthPath(std::string_view endpoint, std::string_view uriObject,
                                      std::string_view action);
    // The signed payload for one send to `uri`, signed over the exact "request_data" text.
    // Nothing when the request data cannot be encoded.
    std::optional<JsonTable> CreateAuthPayload(Request& request, const std::string& uri);
    // The GET query: form-escaped key=value pairs in the payload's order, joined by "&".
    static std::string SerializePayload(const JsonTable& payload);
    // Sends one entry (the tick calls it).
    void AuthRequest(const std::shared_ptr<QueueItem>& item);
    // True when the answer was a special status (or no answer at all) and has been handled.
    bool CheckServerKnownErrors(HTTP::Request& httpRequest, const std::shared_ptr<QueueItem>& item);
    void ProcessProcessing();
    void ProcessRedirect();
    void ProcessUpdateAvailable();
    // `retryAfter`: the answer's "Retry-After" seconds, 0 without one.
    void ProcessServerMaintenance(double retryAfter = 0);
    void ProcessTooManyRequests(double retryAfter);
    void ProcessUserLocked() { PauseQueue(); }
    // 423 or 426: paused for the run; the waiting entries fail with `status`.
    void StopForTheRun(int status, std::string_view text);
    // 0, or the status that stopped the client for the run.
    int StoppedStatus() const { return m_stoppedStatus; }
    // Sets and returns the freeze flag: the table holds "freeze_requests" with a true value.
    // A freeze starts the re-check.
    bool ShouldFreezeRequests(const JsonValue* extraData);
    // The freeze re-check is waiting for its next fetch of the player.
    bool IsFreezeRecheckArmed() const { return static_cast<bool>(m_freezeRecheck); }
    static bool CheckStatusCodeSuccess(int code);
    static bool IsRovikRequest(const Request& request) { return request.urlOverride.empty(); }

    // ---- authentication
    // A new install id (HMAC of the time over 128 bits from a cryptographic random source), the
    // edition id, saved.
    void NewInstall();
    // The new-user hook: keeps the new player's id and creation key from its creation answer.
    void SaveNewPlayerCreatedAuthDetails(ResponseObjectHandler& answer);
    void AssignAuthGameEditionIDFromCoreConfig() {
        m_authDetails.authGameEditionId = GAME_EDITION_ID;
    }
    AuthDetails& GetAuthDetails() { return m_authDetails; }
    const AuthDetails& GetAuthDetails() const { return m_authDetails; }
    std::string GetAuthPlayerId() const override { return m_authDetails.authPlayerId; }
    std::string GetAuthInstallId() const override { return m_authDetails.authInstallId; }
    std::string GetAuthGameEditionId() const override { return m_authDetails.authGameEditionId; }
    bool GetRequestsFrozen() const { return m_authDetails.freezeRequests; }
    // The freeze flag came from an earlier run and no answer of this run has confirmed it.
    bool IsFreezeUnconfirmed() const { return m_freezeUnconfirmed; }

    // ---- cache
    // Loads the cache, or cleans it after a version change (then the edition version is stored).
    void InitialiseCache();
    void WriteOutCache(bool threaded) override;
    ServerCache& GetServerCache() { return *m_cache; }
    // The cached record (its raw table applied on first access); null when absent or not a T.
    ServerCache::DocumentPtr GetObjectFromCache(std::string_view id) const {
        return m_cache ? m_cache->GetObjectFromCache(id) : nullptr;
    }
    template <class T>
    std::shared_ptr<T> GetObjectFromCache(std::string_view id) const {
        return std::dynamic_pointer_cast<T>(GetObjectFromCache(id));
    }
    bool RemoveServerObject(const ServerCache::Document& document) {
        return m_cache && m_cache->RemoveServerObject(document);
    }
    void SetCacheItemImportant(std::string_view id, bool important) {
        if (m_cache) m_cache->SetCacheItemImportant(id, important);
    }
    void ClearCache() {
        if (m_cache) m_cache->Clear();
    }
    void NukeLocalCache() {
        if (m_cache) m_cache->NukeLocalCache();
    }
    template <class T>
    void RegisterProjectServerObject(const std::string& name) {
        ServerObjectFactory::RegisterType<T>(name);
    }

    // ---- other
    void DoOnApplicationPause(bool paused) override;
    // Writes the cache file when requests kept for later runs changed since the last write.
    void DoOnApplicationQuit() override;
    // Requests kept for later runs changed since the cache file was last written.
    bool SavedRequestsChanged() const { return m_savedRequestsChanged; }
    const RequestQueue& GetRequestQueue() const { return m_requestQueue; }
    std::shared_ptr<QueueItem> GetQueueItem(const std::string& key) const;
    std::int64_t GetUTCOffset() const override { return m_lastServerTimeOffset; }
    std::int64_t GetServerAdjustedEpochTimeMills() const;
    bool IsNewVersion() const { return m_isNewVersion; }
    ServerEnviromentID CurrentEnviroment() const { return m_currentEnviroment; }
    const std::string& BaseURI() const { return m_baseURI; }
    bool HasInternet() const { return m_hasInternet; }

    // ---- seams
    void SetClock(Clock clock);
    double Now() const { return m_clock(); }
    // Empty: the host's template is shown as PopupForceUpgrade.
    static void SetForceUpgradeHandler(ForceUpgradeHandler handler);
    void SetResponseInterceptor(ResponseInterceptor interceptor) {
        m_responseInterceptor = std::move(interceptor);
    }

    // ---- IServerCacheOwner
    void ForEachQueueItem(const std::function<void(const QueueEntry&)>& visit) const override;
    void QueueSavedRequest(Request request) override;
    void ReportCacheWriteFailure(std::string_view logLine,
                                 std::string_view exceptionMessage) override;
    std::string GetVendorId() const override;
    std::string GetPlayerId() const override { return m_authDetails.authPlayerId; }

private:
    using Lifetime = std::shared_ptr<int>;

    Engine::Routine QueueTick();
    Engine::Routine ProcessResponseRecieved(std::shared_ptr<HTTP::Request> httpRequest,
                                            std::shared_ptr<QueueItem> item);
    // Times out, at its deadline, a send still waiting for its answer: one routine looks at the
    // nearest deadline once a frame, however many sends are out.
    void ArmDeadline(const std::shared_ptr<QueueItem>& item, double deadline,
                     std::weak_ptr<HTTP::Request> httpRequest);
    Engine::Routine WatchDeadlines();
    Engine::Routine FreezeRecheck();
    void ArmFreezeRecheck();
    // Fails, as frozen, the waiting entries the freeze does not let through.
    void RefuseHeldForFreeze();
    // TIMEOUT, and every error callback with REQUEST_TIMEOUT.
    void TimeOutItem(const std::shared_ptr<QueueItem>& item);
    // Fails a waiting entry with the status that stopped the client; one kept for later runs
    // stays queued (without its callbacks, which have heard).
    void FailForTheRun(const std::shared_ptr<QueueItem>& item);
    void NoteSavedRequestChange(const QueueItem& item);
    void WriteSavedRequestsWhenDue();
    Engine::RoutineHandle Run(Engine::Routine routine);
    void StoreItem(const std::shared_ptr<QueueItem>& item);
    void FinishItem(const std::shared_ptr<QueueItem>& item, ResponseObjectHandler& answer);
    std::string KeyAddress(const QueueItem& item) const;
    // A retry by force after an answer that came to nothing: waits its back-off.
    void RetryLater(const std::shared_ptr<QueueItem>& item);
    void RegisterServerObjects();

    Engine::Ref<ServerInterface> m_delegate;
    std::unique_ptr<ServerCache> m_cache;
    std::vector<std::string> m_keptTypes;
    AuthDetails m_authDetails;
    ServerEnviromentID m_currentEnviroment = UNKNOWN;
    // What the preferences hold: a redirect away from live is kept for the run only.
    ServerEnviromentID m_storedEnviroment = UNKNOWN;
    std::string m_baseURI;

    RequestQueue m_requestQueue;
    std::vector<std::shared_ptr<QueueItem>> m_queueOrder;  // the walk's order
    bool m_queueActive = false;
    bool m_hasInternet = true;
    bool m_queuePaused = false;
    double m_holdUntil = 0;  // wall clock: held by a status until then
    double m_maintenanceHold = MAINTENANCE_HOLD_SECONDS;
    std::int64_t m_lastServerTimeOffset = 0;
    bool m_isNewVersion = false;
    bool m_forceUpgradeShown = false;  // the 426 pop-up, at most once a run
    int m_stoppedStatus = 0;           // 423 or 426 once the client stopped for the run
    std::string m_stoppedText;
    bool m_offlineSaid = false;
    bool m_savedRequestsChanged = false;
    double m_lastSavedWrite = -1e300;  // real seconds (steady clock)
    Engine::RoutineHandle m_freezeRecheck;
    bool m_freezeUnconfirmed = false;

    Clock m_clock;
    ResponseInterceptor m_responseInterceptor;
    std::vector<Engine::RoutineHandle> m_routines;
    std::size_t m_routinesPruneAt = 64;  // ended ones are dropped when the list reaches this
    struct Deadline {
        std::weak_ptr<QueueItem> item;
        std::uint32_t send = 0;
        std::weak_ptr<HTTP::Request> exchange;
    };
    // By deadline (Now() seconds); equal ones in the order they were armed.
    std::multimap<double, Deadline> m_deadlines;
    Engine::RoutineHandle m_deadlineWatch;
    Engine::RoutineHandle m_tick;
    static inline ForceUpgradeHandler s_forceUpgradeHandler;
    // HTTP completions may come after the client is gone; they hold this weakly.
    Lifetime m_lifetime = std::make_shared<int>(0);
};

}  // namespace ZBServer
