#pragma once

#include "core/SaveData/BucketBase.h"
#include "platform/engine/JsonUtility.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBCore::SaveData {

// Every saved value of the services layer and the game, by value key and optional sub-key (the
// full key is the key followed by the sub-key). The manager finds the bucket that registered the
// key; callers never name a bucket. Save access never fails: a key no bucket owns, or a value of
// another kind than asked for, gives the caller's default (the second with a log line).
//
// Life cycle (driven by the start-up object):
//   1. Initialise(del): the services layer's buckets, then the project's (del may be null),
//      every key registered, every bucket loaded from the preferences store.
//   2. Reads and writes work on memory only.
//   3. DoOnApplicationPause(true) and DoOnApplicationQuit write every changed bucket and flush
//      the preferences store; a resume writes nothing. Save does the same on request.
//
// Main thread only.
class SaveDataManager {
public:
    // The project's save-data interface: appends the project's own buckets.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void CreateProjectBuckets(
            std::vector<std::unique_ptr<BucketBase>>& bucketsToAdd) = 0;
    };

    SaveDataManager();
    virtual ~SaveDataManager();
    SaveDataManager(const SaveDataManager&) = delete;
    SaveDataManager& operator=(const SaveDataManager&) = delete;

    void Initialise(IDelegate* del);

    // Reads. A key its bucket does not hold falls back to a preferences-store entry under the
    // plain key (without the sub-key), if one exists (not for GetLong).
    std::int32_t GetInt(std::string_view key, std::string_view subKey = {},
                        std::int32_t defaultValue = 0) const;
    // True only for a held 1.
    bool GetBool(std::string_view key, std::string_view subKey = {},
                 bool defaultValue = false) const;
    // Any held number, or a text holding one.
    float GetFloat(std::string_view key, std::string_view subKey = {},
                   float defaultValue = 0.0f) const;
    // A held decimal text (0 when it does not parse); the default for anything else.
    std::int64_t GetLong(std::string_view key, std::string_view subKey = {},
                         std::int64_t defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view subKey = {},
                          std::string_view defaultValue = {}) const;
    // A list kept as {"savedList": [...]}; empty when absent or unreadable.
    template <class T>
    std::vector<T> GetList(std::string_view key, std::string_view subKey = {}) const;
    // A dictionary kept as {"key": [...], "value": [...]}: the pairs up to the first that is
    // missing, unreadable or repeated.
    template <class K, class V>
    std::map<K, V> GetDictionary(std::string_view key, std::string_view subKey = {}) const;

    // Writes, to memory. A key no bucket owns is dropped silently.
    void SetInt(std::string_view key, std::string_view subKey, std::int32_t value);
    void SetBool(std::string_view key, std::string_view subKey, bool value);  // 1 or 0
    // A non-finite value is refused and logged; the held value stays.
    void SetFloat(std::string_view key, std::string_view subKey, float value);
    void SetLong(std::string_view key, std::string_view subKey, std::int64_t value);  // as text
    void SetString(std::string_view key, std::string_view subKey, std::string_view value);
    void SetValue(std::string_view key, std::string_view subKey, JsonValue value);
    template <class T>
    void SetList(std::string_view key, std::string_view subKey, const std::vector<T>& value);
    template <class K, class V>
    void SetDictionary(std::string_view key, std::string_view subKey, const std::map<K, V>& value);

    void DeleteKey(std::string_view key, std::string_view subKey);
    // Also removes a preferences-store entry under the plain key.
    void DeleteKey(std::string_view key);
    // Empties every bucket and removes every record; the next save writes empty records.
    void DeleteAll();

    // Writes every changed bucket, in creation order.
    void SaveToDisk();
    // SaveToDisk, then flushes the preferences store.
    void Save();
    void DoOnApplicationPause(bool pause);
    void DoOnApplicationQuit();

    // Adds a bucket; one whose store key is taken is ignored, or, with allowReplaceBucket,
    // replaces the old one (which is destroyed) and takes over its keys.
    void AddBucket(std::unique_ptr<BucketBase> bucket, bool allowReplaceBucket = false);
    BucketBase* GetBucketForKey(std::string_view paramKey) const;
    BucketBase* GetBucketForStoreKey(std::string_view storeKey) const;
    const std::vector<std::unique_ptr<BucketBase>>& GetBuckets() const { return m_buckets; }
    std::string CutLegacyKey(std::string_view fullKey);
    virtual bool WantsServerTransfer() const { return false; }
    void MoveStuffFromDefaultBucket() {}

    static std::string FullKey(std::string_view key, std::string_view subKey);

protected:
    virtual void CreateBuckets();
    virtual void TransferAnyDataBetweenBuckets();

private:
    void CreateBucketDictionary();
    void LoadFromDisk();
    void RemoveAnyOldKeys();
    void WrongKind(std::string_view fullKey, const char* wanted, const JsonValue& held) const;

    IDelegate* m_delegate = nullptr;
    KeyBucketDict m_keyBucketDict;
    std::map<std::string, BucketBase*, std::less<>> m_storageKeyBucketDict;
    std::vector<std::unique_ptr<BucketBase>> m_buckets;
    bool m_keysRegistered = false;
};

// -------------------------------------------------------------------------------------------------
// Lists and dictionaries are written by the engine's JSON utility into a text value.

template <class T>
std::vector<T> SaveDataManager::GetList(std::string_view key, std::string_view subKey) const {
    const std::string text = GetString(key, subKey, "");
    if (text.empty()) return {};
    const std::optional<nlohmann::json> holder = Engine::JsonUtility::FromJson(text);
    if (!holder || !holder->is_object()) return {};
    const auto list = holder->find("savedList");
    if (list == holder->end() || !list->is_array()) return {};
    try {
        return list->template get<std::vector<T>>();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

template <class K, class V>
std::map<K, V> SaveDataManager::GetDictionary(std::string_view key, std::string_view subKey) const {
    std::map<K, V> out;
    const std::string text = GetString(key, subKey, "");
    const std::optional<nlohmann::json> holder = Engine::JsonUtility::FromJson(text);
    if (!holder || !holder->is_object()) return out;
    const auto keys = holder->find("key");
    const auto values = holder->find("value");
    if (keys == holder->end() || values == holder->end() || !keys->is_array() ||
        !values->is_array()) {
        return out;
    }
    try {
        for (std::size_t i = 0; i < keys->size() && i < values->size(); ++i) {
            if (!out.emplace((*keys)[i].template get<K>(), (*values)[i].template get<V>()).second) {
                break;
            }
        }
    } catch (const nlohmann::json::exception&) {
    }
    return out;
}

template <class T>
void SaveDataManager::SetList(std::string_view key, std::string_view subKey,
                              const std::vector<T>& value) {
    try {
        nlohmann::json holder = nlohmann::json::object();
        holder["savedList"] = value;
        const std::optional<std::string> text = Engine::JsonUtility::ToJson(holder);
        if (text) SetString(key, subKey, *text);
    } catch (const nlohmann::json::exception&) {
    }
}

template <class K, class V>
void SaveDataManager::SetDictionary(std::string_view key, std::string_view subKey,
                                    const std::map<K, V>& value) {
    try {
        nlohmann::json keys = nlohmann::json::array();
        nlohmann::json values = nlohmann::json::array();
        for (const auto& [k, v] : value) {
            keys.push_back(k);
            values.push_back(v);
        }
        nlohmann::json holder = nlohmann::json::object();
        holder["key"] = std::move(keys);
        holder["value"] = std::move(values);
        const std::optional<std::string> text = Engine::JsonUtility::ToJson(holder);
        if (text) SetString(key, subKey, *text);
    } catch (const nlohmann::json::exception&) {
    }
}

}  // namespace ZBCore::SaveData
