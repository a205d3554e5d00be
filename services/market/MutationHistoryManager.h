#pragma once

#include "server/Requests/RequestQueueing.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class JsonTable;

namespace ZBServer {
class IServerCache;
class Player;
class ResponseObjectHandler;
}  // namespace ZBServer

namespace ZBMarket {

// The store's journal of balance and item-count changes made on the device. The backend owns
// the balances, but the game changes them at once, online or not: each change is a numbered
// record in the preferences store, counted into every balance until the backend acknowledges
// its index, and uploaded in batches to "partial-online-data" until it is.
//
// Exactly once, across kills and faults: every step (a record with the next-index counter; an
// acknowledgement with its deletions) is saved to disk before an upload carrying it is queued,
// a record that went out is never changed again, and only records that went out are deleted by
// an acknowledgement. Uploads that fail are tried again every RETRY_INTERVAL ms while records
// wait and none is in flight, and at once when the backend creates the player. An upload's
// answer reaches the backend cache file before its acknowledgement is saved; a start-up takes
// the acknowledgement the cache file holds, so a kill between the two counts nothing twice.
//
// Every record stays within what the backend takes (descriptions and codes of bounded length,
// merges stopped before the bound). Should the backend still refuse an upload as malformed
// (400), smaller uploads find the record it refuses; that record is set aside (kept under
// REFUSED + index, logged, no longer counted in any balance, which then is the backend's own)
// once the backend is seen to take other records, so it never holds back the ones after it.
//
// Main thread only.
class MutationHistoryManager {
public:
    enum ObjectType : std::int32_t { BANK = 0, INVENTORY = 1 };

    // One journal record.
    struct Mutation {
        std::int32_t mutationIndex = 0;
        std::int32_t amount = 0;
        std::string type;
        // Bank records: the caller's text ("none" without one), merged ones joined by ';'.
        std::optional<std::string> description;
        ObjectType objectType = BANK;
        std::string objectKey;

        friend bool operator==(const Mutation&, const Mutation&) = default;
    };

    static constexpr const char* MUTATION_INDEX = "transhist_transaction_id";
    static constexpr const char* LAST_MUTATION_INDEX = "last_transhist_transaction_id";
    static constexpr const char* TRANSACTION = "transhist_transaction_";
    static constexpr const char* TYPE_TRANSACTION = "transaction";
    // A record the backend refused for good, set aside with its stored form.
    static constexpr const char* REFUSED = "transhist_refused_";
    static constexpr std::int64_t DEFAULT_TIMEOUT = 10000;  // ms
    static constexpr std::int32_t DEFAULT_POSITIVE_MUTATIONS_COUNT = 10;
    // The backend takes at most this many records an upload.
    static constexpr std::size_t MAX_MUTATIONS_PER_UPLOAD = 1000;
    static constexpr std::int64_t RETRY_INTERVAL = 10000;  // ms of real time

    // Both give milliseconds: `epochClock` the date (upload time stamps), `realClock` any
    // monotonic origin (the retry timer). Empty ones use the device's clocks.
    using Clock = std::function<std::int64_t()>;
    // The backend cache the upload answers go into; null when there is none.
    using CacheSource = std::function<ZBServer::IServerCache*()>;
    explicit MutationHistoryManager(Clock epochClock = {}, Clock realClock = {});
    ~MutationHistoryManager();
    MutationHistoryManager(const MutationHistoryManager&) = delete;
    MutationHistoryManager& operator=(const MutationHistoryManager&) = delete;

    // Reads the settings, loads the waiting records, takes the acknowledgement the backend
    // cache holds and tries a forced upload.
    void Initialise();
    // The backend client's cache by default.
    void SetCacheSource(CacheSource source) { m_cacheSource = std::move(source); }
    // Reads the counters and the waiting records from the preferences (Initialise does).
    void Load();
    // The retry timer; called once a frame.
    void Update();

    // An amount of 0, an empty key or one the backend would refuse (longer than
    // PartialOnlineData::MAX_CODE_LENGTH, or not UTF-8) records nothing and gives false. A
    // description is kept to PartialOnlineData::MAX_DESCRIPTION_LENGTH bytes.
    bool DoBankTransaction(const std::string& currencyCode, std::int32_t amount,
                           const std::string& description);
    bool DoInventoryTransaction(const std::string& itemCode, std::int32_t amount);
    bool AddMutation(ObjectType objectType, const std::string& changeType, const std::string& key,
                     std::int32_t amount, const std::optional<std::string>& description);

    // Changes recorded from BeginTogether to CommitTogether (a purchase: its cost and its
    // items) reach the disk in one save, with whatever else the preferences hold by then, so
    // a kill keeps all of them or none; they merge with no other record and go out in one
    // upload. Calls nest; the outermost commit saves. CommitTogether is false when the save
    // failed (the records stay in memory and go with the next save).
    void BeginTogether();
    bool CommitTogether();

    // Sums of the key's waiting amounts, limited to 32 bits. The first two are cached.
    std::int32_t GetBankMutation(const std::string& currencyCode);
    std::int32_t GetInventoryMutation(const std::string& itemCode);
    std::int32_t GetInventoryItemBalance(const std::string& itemCode) const;
    // The exact sum, cached for the key.
    std::int64_t CalculateMutation(const std::string& key, ObjectType objectType);

    std::int32_t GetMutationCap(const std::string& key, ObjectType objectType) const;
    void SetMutationCap(const std::string& key, ObjectType objectType, std::int32_t cap);

    void RequestSendToServer(bool force);
    // Drops the acknowledged records that went out; see the class comment.
    void ClearQueue(std::int32_t acknowledgedIndex);

    // ---- state, for the store's report and tests
    // Every waiting record, by index.
    std::vector<Mutation> GetPendingMutations() const;
    std::int32_t GetCurrentMutationIndex() const { return m_currentMutationIndex; }
    std::int32_t GetLastMutationIndexSent() const { return m_lastMutationIndexSent; }
    int GetUploadsInFlight() const { return m_uploadsInFlight; }
    bool GetCanSendToServer() const { return m_canSendToServer; }
    // Records per upload now (smaller while a refused record is being found).
    std::size_t GetUploadLimit() const { return m_uploadLimit; }

    // The stored form: the six keys in order, no white space.
    static std::string WriteMutation(const Mutation& mutation);
    // The stored form or any JSON object with those keys (missing ones read as 0 or empty);
    // nothing when the text is not an object.
    static std::optional<Mutation> ReadMutation(std::string_view text);
    static std::string TransactionKey(std::int32_t index);

private:
    using Tree = std::map<std::string, std::vector<Mutation>, std::less<>>;

    // False (logged) when no index is left.
    bool AddRecord(ObjectType objectType, const std::string& changeType, const std::string& key,
                   std::int32_t amount, const std::optional<std::string>& description);
    void ApplyUploadRule(std::int32_t amount);
    void HandleNewPlayer(const std::shared_ptr<ZBServer::Player>& player);
    void OnUploadAnswer(ZBServer::ResponseObjectHandler& answer, std::int32_t highestInBatch,
                        bool moreWaiting);
    void OnUploadError(const JsonTable& error, const std::vector<std::int32_t>& indices);
    // The acknowledgement of the last upload answer the cache file kept.
    void AcknowledgeFromCache();
    // Moves the record out of the journal into REFUSED + index.
    void SetAside(const Mutation& record, std::string_view why);
    // Moves the records that never went out to just above `index`.
    void RenumberUnsentAbove(std::int32_t index);
    Mutation* LastMutation();
    bool HasPending() const;
    bool Online() const;
    static bool Save();

    std::map<std::string, std::int32_t, std::less<>> m_bankCapTree;
    std::map<std::string, std::int32_t, std::less<>> m_inventoryCapTree;
    Tree m_bankMutationTree;
    Tree m_inventoryMutationTree;
    // The record merges go into, by object type, key and index (it is the last of its list).
    ObjectType m_lastMutationType = BANK;
    std::string m_lastMutationKey;
    std::int32_t m_lastMutationIndex = 0;
    bool m_lastMutationIsValid = false;
    std::map<std::string, std::int64_t, std::less<>> m_bankMutationValue;
    std::map<std::string, std::int64_t, std::less<>> m_inventoryMutationValue;
    std::int32_t m_lastMutationIndexSent = 0;
    std::int32_t m_currentMutationIndex = 1;
    std::int64_t m_timeStamp = 0;
    bool m_canSendToServer = false;
    std::int32_t m_positiveMutationCount = 0;
    std::int64_t m_timeOutMax = DEFAULT_TIMEOUT;
    std::int32_t m_mutationCountMax = DEFAULT_POSITIVE_MUTATIONS_COUNT;

    // The highest index any upload of this run carried: records up to it went out.
    std::int32_t m_highestIndexUploaded = 0;
    int m_togetherDepth = 0;
    std::vector<Mutation> m_togetherRecords;  // recorded together, not yet written
    std::size_t m_uploadLimit = MAX_MUTATIONS_PER_UPLOAD;
    // Refused alone while the backend took nothing else: left out of uploads until the backend
    // takes one (or until every waiting record is here, which says the fault is not theirs).
    std::set<std::int32_t> m_refused;
    bool m_uploadAccepted = false;  // the backend took an upload in this run
    int m_uploadsInFlight = 0;
    std::int64_t m_nextRetryAt = 0;
    bool m_subscribed = false;
    Clock m_epochClock;
    Clock m_realClock;
    CacheSource m_cacheSource;
    ZBServer::Requests::CallbackGuard m_guard;
};

}  // namespace ZBMarket
