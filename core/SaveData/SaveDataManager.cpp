/*
 * Routes each read and write of a saved value to the bucket that owns its key. Initialise builds
 * the buckets, registers their keys and loads them; that order matters, because later steps look
 * buckets up by key. A read or write then finds the bucket by the plain key and the value by the
 * full key. Two dictionaries, by value key and by store key, hold raw pointers into m_buckets,
 * which owns the buckets, so the three must change together. Writes stay in memory until Save
 * runs.
 */
#include "core/SaveData/SaveDataManager.h"

#include "core/Debugger.h"
#include "core/SaveData/Buckets/BucketAds.h"
#include "core/SaveData/Buckets/BucketAnalytics.h"
#include "core/SaveData/Buckets/BucketAnalyticsProviderLocalStorage.h"
#include "core/SaveData/Buckets/BucketAttribution.h"
#include "core/SaveData/Buckets/BucketAudio.h"
#include "core/SaveData/Buckets/BucketClientAB.h"
#include "core/SaveData/Buckets/BucketCore.h"
#include "core/SaveData/Buckets/BucketCrossPromotion.h"
#include "core/SaveData/Buckets/BucketDebug.h"
#include "core/SaveData/Buckets/BucketDevice.h"
#include "core/SaveData/Buckets/BucketGDPR.h"
#include "core/SaveData/Buckets/BucketGameCore.h"
#include "core/SaveData/Buckets/BucketHaptic.h"
#include "core/SaveData/Buckets/BucketProducts.h"
#include "core/SaveData/Buckets/BucketRating.h"
#include "core/SaveData/Buckets/BucketSpecialOffer.h"
#include "core/SaveData/Buckets/BucketUseStats.h"
#include "core/SaveData/Buckets/BucketXPromo.h"
#include "platform/device/Prefs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace ZBCore::SaveData {

using Platform::Prefs;

namespace {

// Decimal text to a 64-bit integer, blanks around it allowed; 0 when it does not parse.
std::int64_t ParseLong(std::string_view text) {
    // from_chars does not skip leading blanks, so they are cut first. The cast matters because
    // isspace is undefined for negative char values.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    // from_chars accepts a leading minus but not a plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the whole text to be used makes "12abc" give 0 rather than 12. Empty text and
    // numbers beyond 64 bits also end here.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return 0;
    return value;
}

// Returns nothing, rather than 0, for bad text, so that GetFloat can tell a stored "0" from text
// that is no number.
std::optional<float> ParseFloatText(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0.0f;
    // Accepts fixed and exponent forms whatever the locale: "1.5" gives 1.5 and "2e3" gives 2000.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

SaveDataManager::SaveDataManager() = default;
SaveDataManager::~SaveDataManager() = default;

// Joins the two with no separator: "agreed_" and "42" give "agreed_42". An empty sub-key leaves
// the key as it is.
std::string SaveDataManager::FullKey(std::string_view key, std::string_view subKey) {
    std::string full(key);
    full += subKey;
    return full;
}

// Can be called again: everything is cleared before rebuilding, since both dictionaries would
// otherwise point at destroyed buckets. The delegate is not owned, and it must be set before
// CreateBuckets, which asks it for the project's buckets.
void SaveDataManager::Initialise(IDelegate* del) {
    m_delegate = del;
    m_buckets.clear();
    m_keyBucketDict.clear();
    m_storageKeyBucketDict.clear();
    m_keysRegistered = false;
    CreateBuckets();
    CreateBucketDictionary();
    LoadFromDisk();
}

void SaveDataManager::CreateBuckets() {
    AddBucket(std::make_unique<BucketDevice>());
    AddBucket(std::make_unique<BucketUseStats>());
    AddBucket(std::make_unique<BucketDebug>());
    AddBucket(std::make_unique<BucketGameCore>());
    AddBucket(std::make_unique<BucketCore>());
    AddBucket(std::make_unique<BucketAds>());
    AddBucket(std::make_unique<BucketGDPR>());
    AddBucket(std::make_unique<BucketProducts>());
    AddBucket(std::make_unique<BucketSpecialOffer>());
    AddBucket(std::make_unique<BucketCrossPromotion>());
    AddBucket(std::make_unique<BucketXPromo>());
    AddBucket(std::make_unique<BucketAudio>());
    AddBucket(std::make_unique<BucketRating>());
    AddBucket(std::make_unique<BucketHaptic>());
    AddBucket(std::make_unique<BucketClientAB>());
    AddBucket(std::make_unique<BucketAnalyticsProviderLocalStorage>());
    AddBucket(std::make_unique<BucketAnalytics>());
    AddBucket(std::make_unique<BucketAttribution>());
    // Project buckets come after the built-in ones, and AddBucket runs without replacement here,
    // so a project bucket that reuses a built-in store key is ignored with a warning.
    if (m_delegate != nullptr) {
        std::vector<std::unique_ptr<BucketBase>> projectBuckets;
        m_delegate->CreateProjectBuckets(projectBuckets);
        for (auto& bucket : projectBuckets) {
            if (bucket) AddBucket(std::move(bucket));
        }
    }
}

void SaveDataManager::CreateBucketDictionary() {
    for (const auto& bucket : m_buckets)
        bucket->AddKeys(m_keyBucketDict);
    // From now on AddBucket registers the keys of a replacement bucket itself, as this pass is
    // over.
    m_keysRegistered = true;
}

void SaveDataManager::LoadFromDisk() {
    for (const auto& bucket : m_buckets)
        bucket->LoadFromDisk();
    // Transfers wait until all buckets are loaded, because a value may move into a bucket later in
    // the list. Old keys are removed last, so a transfer can still read them.
    TransferAnyDataBetweenBuckets();
    RemoveAnyOldKeys();
}

void SaveDataManager::TransferAnyDataBetweenBuckets() {
    for (const auto& bucket : m_buckets)
        bucket->TransferAnyKeysToAnotherBucket(*this);
}

void SaveDataManager::RemoveAnyOldKeys() {
    for (const auto& bucket : m_buckets)
        bucket->RemoveAnyOldKeys(*this);
}

void SaveDataManager::AddBucket(std::unique_ptr<BucketBase> bucket, bool allowReplaceBucket) {
    if (!bucket) return;
    // An owned copy, so the text does not depend on a bucket that may be moved or destroyed below.
    const std::string storeKey(bucket->GetBucketKey());
    const auto taken = m_storageKeyBucketDict.find(storeKey);
    if (taken == m_storageKeyBucketDict.end()) {
        // Moving the unique_ptr in the next step does not move the bucket itself, so this raw
        // pointer stays valid.
        m_storageKeyBucketDict.emplace(storeKey, bucket.get());
        m_buckets.push_back(std::move(bucket));
        return;
    }
    if (!allowReplaceBucket) {
        Debugger::Warning(
            fmt::format("A second bucket with the store key \"{}\" is ignored", storeKey),
            SharedSystems::SAVE_DATA);
        return;
    }
    BucketBase* old = taken->second;
    // Keys must not point at the bucket about to go; the new one takes them over.
    bool hadKeys = false;
    // erase returns the next entry, so the iterator advances in only one of the two branches.
    for (auto it = m_keyBucketDict.begin(); it != m_keyBucketDict.end();) {
        if (it->second == old) {
            hadKeys = true;
            it = m_keyBucketDict.erase(it);
        } else {
            ++it;
        }
    }
    // Destroys the old bucket; from here on the pointer "old" must not be used.
    std::erase_if(m_buckets, [old](const auto& b) { return b.get() == old; });
    taken->second = bucket.get();
    BucketBase* added = bucket.get();
    // The replacement goes to the end of the list, so it is loaded and saved last rather than in
    // the old bucket's place.
    m_buckets.push_back(std::move(bucket));
    // If neither holds, registration has not run yet, and CreateBucketDictionary will add these
    // keys along with the rest.
    if (m_keysRegistered || hadKeys) added->AddKeys(m_keyBucketDict);
}

// Takes the plain key, without a sub-key; passing a full key such as "agreed_42" would miss the
// entry "agreed_".
BucketBase* SaveDataManager::GetBucketForKey(std::string_view paramKey) const {
    const auto it = m_keyBucketDict.find(paramKey);
    return it == m_keyBucketDict.end() ? nullptr : it->second;
}

BucketBase* SaveDataManager::GetBucketForStoreKey(std::string_view storeKey) const {
    const auto it = m_storageKeyBucketDict.find(storeKey);
    return it == m_storageKeyBucketDict.end() ? nullptr : it->second;
}

// Asks the buckets in creation order, and the first non-empty answer wins. When none has one, the
// full key comes back unchanged.
std::string SaveDataManager::CutLegacyKey(std::string_view fullKey) {
    for (const auto& bucket : m_buckets) {
        std::optional<std::string> cut = bucket->CutLegacyKey(fullKey);
        if (cut && !cut->empty()) return *cut;
    }
    return std::string(fullKey);
}

void SaveDataManager::WrongKind(std::string_view fullKey, const char* wanted,
                                const JsonValue& held) const {
    Debugger::Error(fmt::format("Save key \"{}\" read as {} but holds {}; using the default",
                                fullKey, wanted, ToString(held.Kind())),
                    SharedSystems::SAVE_DATA);
}

std::int32_t SaveDataManager::GetInt(std::string_view key, std::string_view subKey,
                                     std::int32_t defaultValue) const {
    const BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr) return defaultValue;
    const std::string fullKey = FullKey(key, subKey);
    if (const JsonValue* held = bucket->GetValue(fullKey)) {
        // Strict on kind: a held 64-bit number, double or text is not converted. A wrong kind also
        // ends the search, so the preferences entry is not tried.
        if (held->IsInt32()) return held->AsInt32();
        WrongKind(fullKey, "an int", *held);
        return defaultValue;
    }
    if (Prefs::HasKey(key)) return Prefs::GetInt(key, defaultValue);
    return defaultValue;
}

bool SaveDataManager::GetBool(std::string_view key, std::string_view subKey,
                              bool defaultValue) const {
    // The default travels as 1 or 0 through GetInt, so a missing value or one of the wrong kind
    // gives it back. A held 2 reads as false.
    return GetInt(key, subKey, defaultValue ? 1 : 0) == 1;
}

float SaveDataManager::GetFloat(std::string_view key, std::string_view subKey,
                                float defaultValue) const {
    const BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr) return defaultValue;
    const std::string fullKey = FullKey(key, subKey);
    if (const JsonValue* held = bucket->GetValue(fullKey)) {
        // More lenient than GetInt. Large integers lose precision, since a float is exact only up
        // to 2^24: 16777217 becomes 16777216. A held null gives 0, not the default.
        switch (held->Kind()) {
            case JsonKind::Int32:
                return static_cast<float>(held->AsInt32());
            case JsonKind::Int64:
                return static_cast<float>(held->AsInt64());
            case JsonKind::Double:
                return static_cast<float>(held->AsDouble());
            case JsonKind::Bool:
                return held->AsBool() ? 1.0f : 0.0f;
            case JsonKind::Null:
                return 0.0f;
            case JsonKind::String:
                if (const std::optional<float> parsed = ParseFloatText(held->AsString())) {
                    return *parsed;
                }
                // Text that is no number leaves the switch and is logged below like any other
                // wrong kind.
                break;
            default:
                break;
        }
        WrongKind(fullKey, "a float", *held);
        return defaultValue;
    }
    if (Prefs::HasKey(key)) return Prefs::GetFloat(key, defaultValue);
    return defaultValue;
}

std::int64_t SaveDataManager::GetLong(std::string_view key, std::string_view subKey,
                                      std::int64_t defaultValue) const {
    const BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr) return defaultValue;
    const JsonValue* held = bucket->GetValue(FullKey(key, subKey));
    // Only text counts, matching SetLong. Unlike the other getters, a wrong kind gives the default
    // without a log line.
    if (held == nullptr || !held->IsString()) return defaultValue;
    return ParseLong(held->AsString());
}

std::string SaveDataManager::GetString(std::string_view key, std::string_view subKey,
                                       std::string_view defaultValue) const {
    const BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr) return std::string(defaultValue);
    const std::string fullKey = FullKey(key, subKey);
    if (const JsonValue* held = bucket->GetValue(fullKey)) {
        if (held->IsString()) return std::string(held->AsString());
        WrongKind(fullKey, "a string", *held);
        return std::string(defaultValue);
    }
    if (Prefs::HasKey(key)) return Prefs::GetString(key, defaultValue);
    return std::string(defaultValue);
}

// The common path of the typed setters: the plain key picks the bucket, and the full key names the
// value inside it.
void SaveDataManager::SetValue(std::string_view key, std::string_view subKey, JsonValue value) {
    BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr) return;
    bucket->SetValue(FullKey(key, subKey), std::move(value));
}

void SaveDataManager::SetInt(std::string_view key, std::string_view subKey, std::int32_t value) {
    SetValue(key, subKey, JsonValue(value));
}

void SaveDataManager::SetBool(std::string_view key, std::string_view subKey, bool value) {
    // Stored as an integer because GetBool reads through GetInt, which would reject a JSON bool.
    SetValue(key, subKey, JsonValue(std::int32_t{value ? 1 : 0}));
}

void SaveDataManager::SetFloat(std::string_view key, std::string_view subKey, float value) {
    SetValue(key, subKey, JsonValue(value));
}

void SaveDataManager::SetLong(std::string_view key, std::string_view subKey, std::int64_t value) {
    // 5000000000 does not fit 32 bits and is held as the text "5000000000", which ParseLong turns
    // back into the same number.
    SetValue(key, subKey, JsonValue(std::to_string(value)));
}

void SaveDataManager::SetString(std::string_view key, std::string_view subKey,
                                std::string_view value) {
    SetValue(key, subKey, JsonValue(value));
}

void SaveDataManager::DeleteKey(std::string_view key, std::string_view subKey) {
    BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr) return;
    bucket->DeleteKey(FullKey(key, subKey));
}

void SaveDataManager::DeleteKey(std::string_view key) {
    DeleteKey(key, {});
    // Without this, the next GetInt, GetFloat or GetString would fall back to the preferences
    // entry, and the deleted value would seem to return.
    if (Prefs::HasKey(key)) Prefs::DeleteKey(key);
}

// The buckets and their key registrations stay, so new values can be written straight afterwards.
void SaveDataManager::DeleteAll() {
    for (const auto& bucket : m_buckets)
        bucket->DeleteAll();
}

void SaveDataManager::SaveToDisk() {
    for (const auto& bucket : m_buckets)
        bucket->SaveToDisk();
}

void SaveDataManager::Save() {
    // The buckets must write first; flushing before them would leave their newest changes out of
    // the flush.
    SaveToDisk();
    Prefs::Save();
}

void SaveDataManager::DoOnApplicationPause(bool pause) {
    // Saving on pause matters because a mobile system may end a background app without a quit
    // call.
    if (pause) Save();
}

void SaveDataManager::DoOnApplicationQuit() {
    Save();
}

}  // namespace ZBCore::SaveData
