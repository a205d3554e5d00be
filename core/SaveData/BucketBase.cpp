/*
 * Keeps a bucket's values in one in-memory table and moves them to and from the preferences store
 * as JSON text. Changes set m_needsSaveToDisk, and SaveToDisk does nothing without it. Loading and
 * server copies share BuildDecompressedData for unwrapping, but a load replaces the table while a
 * server copy only fills its gaps. ProcessDataFromDisk and HandleBucketServerData are hooks that
 * run after those two steps.
 */
#include "core/SaveData/BucketBase.h"

#include "core/Debugger.h"
#include "core/Utils/Application.h"
#include "core/Utils/Compression.h"
#include "core/json/JsonSerializer.h"
#include "platform/device/Prefs.h"

#include <fmt/format.h>

#include <cmath>

namespace ZBCore::SaveData {

using Utils::JsonSerializer;

namespace {

void LogSave(std::string_view message) {
    Debugger::Warning(message, SharedSystems::SAVE_DATA);
}

}  // namespace

BucketBase::BucketBase() = default;
BucketBase::~BucketBase() = default;

void BucketBase::RemoveAnyOldKeys(SaveDataManager&) {}
void BucketBase::TransferAnyKeysToAnotherBucket(SaveDataManager&) {}
void BucketBase::ProcessDataFromDisk() {}
void BucketBase::HandleLegacyServerData(const JsonTable&) {}
void BucketBase::HandleBucketServerData(const JsonTable&) {}

std::optional<std::string> BucketBase::CutLegacyKey(std::string_view) {
    return std::nullopt;
}

void BucketBase::CompareKeysGreater(const JsonTable& serverData, std::string_view param,
                                    std::string_view append) {
    const std::string key = std::string(param) + std::string(append);
    const JsonValue* server = serverData.Find(key);
    const JsonValue* local = m_data.Find(key);
    if (server == nullptr || local == nullptr || !server->IsInt32() || !local->IsInt32()) return;
    // Equal values are left alone and do not mark the bucket changed: server 7 against local 5
    // stores 7, server 5 against local 7 does nothing.
    if (server->AsInt32() > local->AsInt32()) SetValue(key, *server);
}

void BucketBase::RegisterKey(KeyBucketDict& keyBucketDict, std::string_view key) {
    // try_emplace leaves an existing entry untouched, so the first bucket to register keeps the
    // key; the same bucket registering it twice passes silently.
    const auto [it, added] = keyBucketDict.try_emplace(std::string(key), this);
    if (!added && it->second != this) {
        Debugger::Error(fmt::format("Save key \"{}\" of {} is already owned by {}; it stays there",
                                    key, GetBucketKey(), it->second->GetBucketKey()),
                        SharedSystems::SAVE_DATA);
    }
}

std::optional<JsonTable> BucketBase::GetCompressedData() const {
    const std::optional<std::string> tableText = JsonSerializer::JsonEncode(m_data);
    if (!tableText) return std::nullopt;
    std::optional<std::string> data = Utils::Compression::CompressStringGZip(*tableText);
    if (!data) return std::nullopt;
    JsonTable record;
    // Written for information only as far as loading goes: BuildDecompressedData looks at the
    // other two fields.
    record.Set(KEY_VERSION, Utils::Application::GetApplicationVersion());
    record.Set(KEY_COMPRESSED, true);
    record.Set(KEY_DATA, std::move(*data));
    return record;
}

bool BucketBase::SetValue(std::string_view key, JsonValue value) {
    // A refusal leaves both the old value and the changed flag as they were.
    if (value.IsDouble() && !std::isfinite(value.AsDouble())) {
        LogSave(fmt::format("{}: refused the non-finite number {} for \"{}\"", GetBucketKey(),
                            value.AsDouble(), key));
        return false;
    }
    m_data.Set(key, std::move(value));
    m_needsSaveToDisk = true;
    return true;
}

const JsonValue* BucketBase::GetValue(std::string_view key) const {
    return m_data.Find(key);
}

void BucketBase::DeleteKey(std::string_view key) {
    if (m_data.Remove(key)) m_needsSaveToDisk = true;
}

void BucketBase::DeleteAll() {
    m_data.Clear();
    Platform::Prefs::DeleteKey(GetBucketKey());
    // The store entry is already gone, so this makes the next SaveToDisk write a record of the
    // empty table.
    m_needsSaveToDisk = true;
}

void BucketBase::SaveToDisk() {
    if (!m_needsSaveToDisk) return;
    std::optional<std::string> text;
    if (std::optional<JsonTable> record = GetCompressedData()) {
        text = JsonSerializer::JsonEncode(*record);
    }
    if (!text) {
        LogSave(fmt::format("{}: could not build the compressed record; writing the plain table",
                            GetBucketKey()));
        // The plain table can still be loaded, because BuildDecompressedData takes an object
        // without a true "compressed" flag as the table itself.
        text = JsonSerializer::JsonEncode(m_data);
    }
    if (!text) {
        // Nothing sensible to write: keep what is stored and keep the change pending.
        Debugger::Error(fmt::format("{}: the table cannot be written", GetBucketKey()),
                        SharedSystems::SAVE_DATA);
        return;
    }
    Platform::Prefs::SetString(GetBucketKey(), *text);
    m_needsSaveToDisk = false;
}

void BucketBase::LoadFromDisk() {
    const std::string text = Platform::Prefs::GetString(GetBucketKey());
    // An empty text counts as no record: the table stays as it is and nothing is logged.
    if (!text.empty()) {
        JsonTable table;
        std::string why;
        if (DecodeRecord(text, table, why)) {
            // Assigned directly rather than through SetValue, so loading does not mark the bucket
            // changed.
            m_data = std::move(table);
        } else {
            // Start-up goes on with an empty bucket; the record stays as it is until this
            // bucket next changes, so nothing else is lost.
            m_data.Clear();
            Debugger::Error(
                fmt::format("{}: stored record ignored ({}); starting empty", GetBucketKey(), why),
                SharedSystems::SAVE_DATA);
        }
    }
    // Runs after a good load, a rejected record and a missing one alike, so overrides must cope
    // with an empty table.
    ProcessDataFromDisk();
}

bool BucketBase::DecodeRecord(std::string_view text, JsonTable& out, std::string& why) {
    bool success = false;
    const JsonValue record = JsonSerializer::JsonDecode(text, success);
    if (!success) {
        why = "not JSON";
        return false;
    }
    return BuildDecompressedData(record, out, why);
}

bool BucketBase::BuildDecompressedData(const JsonValue& record, JsonTable& out, std::string& why) {
    const JsonTable* table = record.AsTable();
    if (table == nullptr) {
        why = "not a JSON object";
        return false;
    }
    const JsonValue* compressed = table->Find(KEY_COMPRESSED);
    // A flag that is absent, not a bool or false means the plain form: {"coins": 5} is copied out
    // whole.
    if (compressed == nullptr || !compressed->IsBool() || !compressed->AsBool()) {
        out = *table;
        return true;
    }
    const JsonValue* data = table->Find(KEY_DATA);
    if (data == nullptr || !data->IsString()) {
        why = "compressed record without a data text";
        return false;
    }
    const std::optional<std::string> inner =
        Utils::Compression::DecompressStringGZip(data->AsString());
    if (!inner) {
        why = "data is not Base64 of a gzip stream";
        return false;
    }
    bool success = false;
    JsonValue value = JsonSerializer::JsonDecode(*inner, success);
    if (!success || !value.IsTable()) {
        why = success ? "data is not a JSON object" : "data is not JSON";
        return false;
    }
    // `out` is written only on the two successful paths, so a failure leaves the caller's table
    // untouched.
    out = std::move(*value.AsTable());
    return true;
}

void BucketBase::HandleServerData(const JsonValue& data) {
    JsonTable server;
    std::string why;
    if (!BuildDecompressedData(data, server, why)) {
        LogSave(fmt::format("{}: server copy ignored ({})", GetBucketKey(), why));
        return;
    }
    for (const auto& [key, value] : server) {
        // Local values win: with local {"a": 1} and server {"a": 9, "b": 2}, "a" stays 1 and "b"
        // is added, which marks the bucket for saving.
        if (m_data.Contains(key) || m_keysToIgnoreOnServerLoad.contains(key)) continue;
        SetValue(key, value);
    }
    // The hook gets the full server table, including keys skipped above, so a bucket can still
    // settle those itself, for instance with CompareKeysGreater.
    HandleBucketServerData(server);
}

}  // namespace ZBCore::SaveData
