#pragma once

#include "core/json/JsonValue.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ZBCore::SaveData {

class SaveDataManager;
class BucketBase;

// Value key to the bucket that registered it.
using KeyBucketDict = std::map<std::string, BucketBase*, std::less<>>;

// One group of saved values, kept in memory as one table and stored as one record in the
// preferences store under the bucket's store key. Each concrete bucket owns a fixed set of value
// keys (keys ending in "_" are prefixes that take a sub-key); the save-data manager routes every
// read and write to the bucket that registered the key.
//
// The record is the compact JSON text of {"version": <application version>, "compressed": true,
// "data": <Base64 of the gzipped compact JSON of the table>}. A record holding any other object
// is read as the table itself (the older plain form) and stays so until the bucket next changes.
// A record that cannot be read leaves the bucket empty and is itself left as it is until then.
//
// Life cycle: constructed by the manager (or the project's save-data interface), AddKeys once,
// LoadFromDisk once at start-up, then SaveToDisk on every save; only a changed bucket writes.
class BucketBase {
public:
    static constexpr const char* KEY_VERSION = "version";
    static constexpr const char* KEY_DATA = "data";
    static constexpr const char* KEY_COMPRESSED = "compressed";

    BucketBase();
    virtual ~BucketBase();
    BucketBase(const BucketBase&) = delete;
    BucketBase& operator=(const BucketBase&) = delete;

    // Registers the bucket's value keys (RegisterKey for each).
    virtual void AddKeys(KeyBucketDict& keyBucketDict) = 0;
    virtual void RemoveAnyOldKeys(SaveDataManager& saveDataManager);
    virtual void TransferAnyKeysToAnotherBucket(SaveDataManager& saveDataManager);
    // The store key.
    virtual std::string_view GetBucketKey() const = 0;
    virtual void ProcessDataFromDisk();
    virtual void HandleLegacyServerData(const JsonTable& data);
    virtual void HandleBucketServerData(const JsonTable& data);
    // A shorter key for an old full key; nothing in every bucket of this system.
    virtual std::optional<std::string> CutLegacyKey(std::string_view fullKey);
    // Takes the server's 32-bit integer under param + append when both sides hold the key and
    // the server's is greater.
    virtual void CompareKeysGreater(const JsonTable& serverData, std::string_view param,
                                    std::string_view append = {});

    const JsonTable& GetData() const { return m_data; }
    // The record table; nothing when the table cannot be written or compressed.
    std::optional<JsonTable> GetCompressedData() const;
    // Replaces or adds the entry and marks the bucket changed, also when the value is the same.
    // A non-finite number is refused (logged): it would make the record unreadable.
    bool SetValue(std::string_view key, JsonValue value);
    // The value under the full key, or null when absent.
    const JsonValue* GetValue(std::string_view key) const;
    // Marks the bucket changed only when something was removed.
    void DeleteKey(std::string_view key);
    // Empties the table, removes the record from the store and marks the bucket changed.
    void DeleteAll();
    // Writes the record when the bucket changed since the last write.
    void SaveToDisk();
    void LoadFromDisk();
    // Fills in the entries of a server copy (a record or a plain table) that the local table
    // lacks, except m_keysToIgnoreOnServerLoad, then HandleBucketServerData.
    void HandleServerData(const JsonValue& data);
    void SetRecievedServerDataFlag(bool recieved) { m_recievedRecentServerData = recieved; }
    bool GetRecievedServerDataFlag() const { return m_recievedRecentServerData; }

    bool NeedsSaveToDisk() const { return m_needsSaveToDisk; }

    // A stored record's text to the bucket's table: the compressed form is unwrapped, any other
    // object is the table. False, with the reason in `why`, when the text is not JSON or not an
    // object, or its data is damaged.
    static bool DecodeRecord(std::string_view text, JsonTable& out, std::string& why);
    // A decoded record to the table (the compressed form unwrapped).
    static bool BuildDecompressedData(const JsonValue& record, JsonTable& out, std::string& why);

protected:
    // Maps `key` to this bucket. A key another bucket registered stays with that bucket: the
    // clash is logged and start-up goes on.
    void RegisterKey(KeyBucketDict& keyBucketDict, std::string_view key);

    JsonTable m_data;
    // Keys a bucket would drop from its table; no bucket of this system makes or fills it.
    std::optional<std::set<std::string, std::less<>>> m_keysToRemove;
    std::set<std::string, std::less<>> m_keysToIgnoreOnServerLoad;
    bool m_needsSaveToDisk = false;
    bool m_recievedRecentServerData = false;
};

}  // namespace ZBCore::SaveData
