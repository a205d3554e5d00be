#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace ZBAnalytics::Analytics {

// The typed analytics' local store: every exported record is written to an SQLite file in the
// data folder ("analytics_store.sqlite") when it is logged, and stays there until the upload
// that carries it is answered, so neither a failed upload nor a killed process loses it.
//
// Records wait until a flush cuts them into batches (at most BATCH_MAX_RECORDS records and
// BATCH_MAX_BYTES of body each); a batch's body is stored as it will be sent and sent again as
// stored, so the receiving end can recognise a repeat. The store is bounded (MAX_RECORDS
// records, MAX_BYTES of text): past that the oldest records go first, and the count dropped is
// written as one log line when the store next reports (ReportDropped).
//
// A batch the endpoint refused for good is set aside (SetBatchAside): its body moves to a table
// of its own, where it may still be read by hand, and it is never sent again; the newest
// MAX_SET_ASIDE of them are kept.
//
// Records of the older store (the core save's "item_count" and "item_json") are taken in once,
// at Initialise, and cleared there. A damaged file is set aside with one log line and a new
// one started. Main thread.
class AnalyticProviderLocalStorage {
public:
    static constexpr const char* FILE_NAME = "analytics_store.sqlite";
    static constexpr std::size_t MAX_RECORDS = 10000;
    static constexpr std::size_t MAX_BYTES = 8u * 1024u * 1024u;
    static constexpr std::size_t BATCH_MAX_RECORDS = 1000;
    static constexpr std::size_t BATCH_MAX_BYTES = 2u * 1024u * 1024u;
    static constexpr std::size_t MAX_SET_ASIDE = 16;

    struct Batch {
        std::int64_t id = 0;
        std::string body;
        std::size_t records = 0;
    };

    AnalyticProviderLocalStorage() = default;
    ~AnalyticProviderLocalStorage();
    AnalyticProviderLocalStorage(const AnalyticProviderLocalStorage&) = delete;
    AnalyticProviderLocalStorage& operator=(const AnalyticProviderLocalStorage&) = delete;

    // Opens (or makes) the store; without a file name, the one in the data folder. False when
    // no store could be opened: then nothing is kept across runs.
    bool Initialise(const std::filesystem::path& file = {});
    bool IsOpen() const { return m_db != nullptr; }
    void Close();

    // Keeps one record (its compact JSON); false when it could not be written.
    bool AddRecord(const std::string& json);
    // Records not yet in a batch.
    std::size_t WaitingRecords() const { return m_waiting; }
    // Every record kept, in batches or not, and their text's size.
    std::size_t RecordCount() const { return m_records; }
    std::size_t ByteCount() const { return m_bytes; }

    // Cuts every waiting record into batches, filling a null or empty "game_player_id" with
    // `playerId` (when it is not empty); returns the new batches.
    std::vector<Batch> CutBatches(const std::string& playerId);
    // Every stored batch, oldest first.
    std::vector<Batch> StoredBatches() const;
    // The batch was delivered.
    void DeleteBatch(std::int64_t id);
    // The batch was refused for good with `code`: out of the records and batches, into the set
    // aside ones. False when the store could not be changed.
    bool SetBatchAside(std::int64_t id, int code);
    // Batches set aside and kept.
    std::size_t SetAsideCount() const;
    // Drops the waiting records (no upload will ever carry them).
    void DiscardWaitingRecords();

    // Writes one line with the count of records dropped for the bound since the last report.
    void ReportDropped();
    std::size_t DroppedSinceReport() const { return m_dropped; }

    // "game_player_id" null or empty in `json` becomes `playerId`.
    static std::string FillPlayerId(std::string json, const std::string& playerId);

private:
    bool Open(const std::filesystem::path& file);
    bool Exec(const char* sql);
    void Recount();
    void EnforceBound();
    void TakeLegacyRecords();
    void Fail(const char* what);

    sqlite3* m_db = nullptr;
    std::size_t m_records = 0;
    std::size_t m_waiting = 0;
    std::size_t m_bytes = 0;
    std::size_t m_dropped = 0;
};

}  // namespace ZBAnalytics::Analytics
