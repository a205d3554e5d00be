#pragma once

#include "core/json/JsonValue.h"
#include "platform/engine/Ref.h"
#include "services/analytics/AnalyticProviderLocalStorage.h"
#include "services/analytics/BaseProvider.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}

namespace ZBServer {
class ResponseObjectHandler;
}

namespace ZBAnalytics::Analytics {

// The batch uploader: every exported record is written to the local store when it is logged;
// a flush (countToSend records cached, a pause, a quit) cuts the waiting records into batches
// and POSTs each body, the records' compact JSON objects back to back, through the backend
// client's queue to the ingestion endpoint ("firehoseSettings" `apiEndPoint`, else the built-in
// test endpoint). A batch leaves the store only on a success status whose body is the receipt
// {"received": N} with N its own record count. After no answer (status 0), 408, 429, a 5xx or a
// time-out it is sent again as stored, after the queue's growing forced-retry back-off. A refusal
// of the body itself (400, 413, 415, 422) would come again at every start: the batch is set
// aside in the store with an error line and never sent again. After any other answer (a
// success without the receipt, a redirect, another refusal, a client stopped for the run) it
// stays in the store for the next start. Batches left from an earlier run go first,
// at start-up; a repeat is the same body, so the receiving end can tell it.
//
// A record made outside the backend's live environment is not kept, as no upload is meant for
// it; one made in it is sent even when the client has left the live environment since. A record
// whose JSON is over MAX_RECORD_BYTES would get its whole batch refused: it is dropped when
// logged, with a log line. Main thread.
class FirehoseProvider final : public BaseProvider {
public:
    static constexpr const char* QA_API_END_POINT_PATH = "zembra-uat-events";
    static constexpr std::size_t MAX_RECORD_BYTES = 64u * 1024u;
    static constexpr const char* OBJECT_NAME = "FirehoseProvider";
    // The receipt's member: the count of records the endpoint took from the body.
    static constexpr const char* RECEIPT_KEY = "received";
    // Seconds on a monotonic clock, any origin.
    using Clock = std::function<double()>;

    // `storeFile` empty: the store in the data folder.
    explicit FirehoseProvider(const std::filesystem::path& storeFile = {});
    ~FirehoseProvider() override;
    FirehoseProvider(const FirehoseProvider&) = delete;
    FirehoseProvider& operator=(const FirehoseProvider&) = delete;

    void StartSession() override {}
    void FlushSession() override { FlushCache(); }
    void LogEventInternal(BaseSchema& record) override;
    void AppSuspendHasBegun(bool suspend) override;

    // The built-in test endpoint: the analytics test host of the build settings and the path.
    static std::string QA_API_END_POINT();
    std::string GetAPIEndPoint();
    void FlushCache();
    // Sends what is due again: called every frame by the provider's scene object.
    void Tick();

    // Whether the last record logged reached the local store.
    bool LastRecordStored() const { return m_lastRecordStored; }
    std::size_t CachedCount() const;
    // Batches sent or waiting to be sent again, not yet answered.
    std::size_t UnansweredBatches() const { return m_batches.size(); }
    AnalyticProviderLocalStorage& LocalStorage() { return m_localStorage; }

    static void SetClockForTests(Clock clock);
    // Drops the settings read so far: the next use reads the document again (tests; a new
    // document does it too).
    void ForgetSettings() { m_settings.reset(); }

private:
    // The "firehoseSettings" values in use.
    struct Settings {
        bool present = false;
        std::int32_t countToSend = 0;
        std::string apiEndPoint;
    };
    static Settings ReadSettings();
    const Settings& CurrentSettings();

    struct Pending {
        std::string body;
        std::size_t records = 0;
        bool queued = false;
        // Not sent again in this run; the store keeps it for the next.
        bool laterRun = false;
        int retries = 0;
        double notBefore = 0;
    };

    void SendEventsToHTTP(std::vector<AnalyticProviderLocalStorage::Batch> batches);
    void AddEventToServer(const std::string& url, std::int64_t batchId);
    void EventSuccessCallback(std::int64_t batchId, const ZBServer::ResponseObjectHandler& answer);
    void EventErrorCallback(std::int64_t batchId, const JsonTable& error);
    static void KeepForLaterRun(Pending& pending);
    // The receipt's count in an answer body, if it is one.
    static std::optional<std::int64_t> ReceivedCount(std::string_view body);
    static bool IsLive();
    void Forget(std::int64_t batchId);
    std::vector<AnalyticProviderLocalStorage::Batch> CutMemoryBatches(const std::string& playerId);

    static bool IsRetryable(int code);
    static bool IsRefusedForGood(int code);
    static double Now();

    AnalyticProviderLocalStorage m_localStorage;
    // Waiting records when the store could not be opened (kept for this run only).
    std::vector<std::string> m_eventCache;
    std::int64_t m_nextMemoryBatch = -1;
    std::map<std::int64_t, Pending> m_batches;
    int m_order = 0;
    bool m_suspendHasBegun = false;
    bool m_lastRecordStored = false;
    bool m_saidNoEndpoint = false;
    bool m_saidNotLive = false;
    std::optional<Settings> m_settings;
    Engine::Ref<Engine::GameObject> m_object;
    // Answers that come after the provider went find it gone.
    std::shared_ptr<FirehoseProvider*> m_self;
    static inline Clock s_clock;
};

}  // namespace ZBAnalytics::Analytics
