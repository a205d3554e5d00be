/*
 * Keeps a journal of currency and item changes that survives restarts and uploads them until the
 * backend acknowledges them. AddMutation gives a change a rising index, stores it in the
 * preferences and files it by code in the bank or inventory tree, whose sums correct the backend's
 * figures. RequestSendToServer sends the lowest waiting indices; OnUploadAnswer passes the
 * acknowledged index to ClearQueue, which drops what it covers, while OnUploadError narrows a
 * refused batch down to one record. The acknowledged, highest uploaded and next free indices tie
 * these steps together. Initialise must come first, and Update repeats failed uploads.
 */
#include "services/market/MutationHistoryManager.h"

#include "core/Utils/TimeUtils.h"
#include "core/Utils/Utf8.h"
#include "core/Zembra.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/device/Prefs.h"
#include "platform/engine/Time.h"
#include "server/JSON.h"
#include "server/Requests/Bank.h"
#include "server/Requests/Inventory.h"
#include "server/Requests/MutationHistoryData.h"
#include "server/Requests/PartialOnlineData.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerEvents.h"
#include "services/market/MarketEvents.h"
#include "settings/GameSettings.h"
#include "settings/SettingsSections.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace ZBMarket {

namespace {

constexpr const char* LOG = "market";
// Past this many indices between the acknowledged one and the next, the store is scanned for
// records instead of being asked index by index (a damaged counter must not stall start-up).
constexpr std::int64_t MAX_INDEX_WALK = 200000;

using ZBServer::Requests::PartialOnlineData;

// The backend's answer to an upload it cannot read.
constexpr std::int32_t BAD_REQUEST = 400;

// The text as the backend reads it (malformed bytes as U+FFFD), cut at a character boundary to
// at most `most` bytes.
std::string Bounded(std::string_view text, std::size_t most) {
    // Repair comes before the cut because U+FFFD takes three bytes, so replacing a single bad byte
    // can lengthen the text past the limit.
    std::string out = ZBCore::Utils::Utf8::IsValid(text)
                          ? std::string(text)
                          : ZBCore::Utils::Utf8::ReplaceMalformed(text);
    if (out.size() <= most) return out;
    std::size_t cut = most;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to where one starts.
    // For the bytes 61 C3 A9 and a limit of 2, the byte at 2 is a continuation, the cut moves to 1
    // and only the first letter stays.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
        --cut;
    out.resize(cut);
    return out;
}

std::optional<std::string> BoundedDescription(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return Bounded(*text, PartialOnlineData::MAX_DESCRIPTION_LENGTH);
}

// Gives null when there is no server access or the server is of another class;
// AcknowledgeFromCache then has nothing to read and leaves the journal as loaded.
ZBServer::IServerCache* BackendClientCache() {
    auto* access = ZBCore::Ziroduzi::Server();
    auto* server = access ? dynamic_cast<ZBServer::Server*>(access->server()) : nullptr;
    return server ? &server->GetServerCache() : nullptr;
}

// Sums are kept in 64 bits and narrowed only when handed out: two records of 2000000000 add up to
// 4000000000, which reads as 2147483647 instead of wrapping to a negative number.
std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Escapes what JSON requires inside a text and copies the remaining bytes as they are, so UTF-8
// characters stay readable in the stored record.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static constexpr char HEX[] = "0123456789abcdef";
                    out += "\\u00";
                    out += HEX[(c >> 4) & 0xF];
                    out += HEX[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// The writer's own form, read without the general decoder: `literal`, then a value.
class CanonicalReader {
public:
    explicit CanonicalReader(std::string_view text) : m_text(text) {}

    // Moves forward only on a match. The position never passes the end of the text, which keeps
    // substr from throwing.
    bool Literal(std::string_view literal) {
        if (m_text.substr(m_at, literal.size()) != literal) return false;
        m_at += literal.size();
        return true;
    }
    // A number outside 32 bits is an error here, not a clamped value; the record then goes to the
    // general decoder, which does clamp.
    bool Int(std::int32_t& value) {
        const char* begin = m_text.data() + m_at;
        const char* end = m_text.data() + m_text.size();
        auto [next, error] = std::from_chars(begin, end, value);
        if (error != std::errc() || next == begin) return false;
        m_at += static_cast<std::size_t>(next - begin);
        return true;
    }
    // Plain texts only; one with an escape goes to the general decoder.
    bool Text(std::string& value) {
        // A failure after the opening quote leaves the position moved. That does no harm, as
        // ReadCanonical gives up on the whole record at the first failed step.
        if (!Literal("\"")) return false;
        std::size_t close = m_at;
        while (close < m_text.size() && m_text[close] != '"' && m_text[close] != '\\')
            ++close;
        if (close >= m_text.size() || m_text[close] != '"') return false;
        value.assign(m_text.substr(m_at, close - m_at));
        m_at = close + 1;
        return true;
    }
    bool AtEnd() const { return m_at == m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// Into `m` (whose texts keep their buffers from one record to the next while loading).
bool ReadCanonical(std::string_view text, MutationHistoryManager::Mutation& m) {
    // Fields are filled in as they are read, so a false result can leave `m` half changed and its
    // contents must not be used.
    CanonicalReader r(text);
    std::int32_t objectType = 0;
    std::string& description = m.description.emplace();
    if (!(r.Literal("{\"mutationIndex\":") && r.Int(m.mutationIndex) && r.Literal(",\"amount\":") &&
          r.Int(m.amount) && r.Literal(",\"type\":") && r.Text(m.type) &&
          r.Literal(",\"description\":") && r.Text(description) && r.Literal(",\"objectType\":") &&
          r.Int(objectType) && r.Literal(",\"objectKey\":") && r.Text(m.objectKey) &&
          r.Literal("}") && r.AtEnd()))
        return false;
    // The number is checked before the cast, so a damaged record cannot produce an object type
    // that the tree selection would file wrongly.
    if (objectType != MutationHistoryManager::BANK &&
        objectType != MutationHistoryManager::INVENTORY)
        return false;
    m.objectType = static_cast<MutationHistoryManager::ObjectType>(objectType);
    // WriteMutation stores a missing description as an empty text, so an empty one is turned back
    // into a missing one.
    if (description.empty()) m.description.reset();
    return true;
}

}  // namespace

// The two clocks serve different waits: the epoch clock measures the time since the last upload
// for ApplyUploadRule, the real clock times the retries in Update. The default real clock turns
// seconds into milliseconds.
MutationHistoryManager::MutationHistoryManager(Clock epochClock, Clock realClock)
    : m_epochClock(epochClock ? std::move(epochClock) : Clock([] {
          return ZBCore::Utils::TimeUtils::GetEpochTimeMills();
      })),
      m_realClock(realClock ? std::move(realClock) : Clock([] {
          return static_cast<std::int64_t>(Engine::Time::wallClock() * 1000.0);
      })),
      m_cacheSource(&BackendClientCache) {}

MutationHistoryManager::~MutationHistoryManager() {
    // Only Initialise subscribes, so an object that never got that far has nothing to remove. A
    // subscription left behind would call a destroyed journal.
    if (m_subscribed)
        ZBServer::ServerEvents::NewPlayer.Unsubscribe(this,
                                                      &MutationHistoryManager::HandleNewPlayer);
}

// ---- the stored form

std::string MutationHistoryManager::TransactionKey(std::int32_t index) {
    return TRANSACTION + std::to_string(index);
}

// The key order and the lack of spaces are what ReadCanonical matches literally. A change here
// needs the same change there; otherwise each new record takes the slower general decoder when
// loaded.
std::string MutationHistoryManager::WriteMutation(const Mutation& m) {
    std::string out;
    out.reserve(96 + m.type.size() + m.objectKey.size() +
                (m.description ? m.description->size() : 0));
    out += "{\"mutationIndex\":";
    out += std::to_string(m.mutationIndex);
    out += ",\"amount\":";
    out += std::to_string(m.amount);
    out += ",\"type\":";
    AppendQuoted(out, m.type);
    out += ",\"description\":";
    AppendQuoted(out, m.description.value_or(std::string()));
    out += ",\"objectType\":";
    out += std::to_string(static_cast<std::int32_t>(m.objectType));
    out += ",\"objectKey\":";
    AppendQuoted(out, m.objectKey);
    out += '}';
    return out;
}

std::optional<MutationHistoryManager::Mutation> MutationHistoryManager::ReadMutation(
    std::string_view text) {
    // The quick reader handles plain records. Those with an escaped character, another key order
    // or extra spaces fall through to the JSON decoder, so a text holding a quote still loads.
    if (Mutation fast; ReadCanonical(text, fast)) return fast;
    bool success = false;
    const JsonValue value = JSON::JsonDecode(text, success);
    if (!success || !value.IsTable()) return std::nullopt;
    const JsonTable& table = *value.AsTable();
    auto number = [&table](std::string_view key) {
        // A missing key reads as 0 or, for texts, as empty. A record without a type thus gets
        // through here, and Load is the one that skips it.
        const JsonValue* v = table.Find(key);
        return v ? Clamp32(v->GetLong(0)) : 0;
    };
    auto text32 = [&table](std::string_view key) {
        const JsonValue* v = table.Find(key);
        return v ? std::string(v->GetString()) : std::string();
    };
    Mutation m;
    m.mutationIndex = number("mutationIndex");
    m.amount = number("amount");
    m.type = text32("type");
    if (std::string d = text32("description"); !d.empty()) m.description = std::move(d);
    const std::int32_t objectType = number("objectType");
    if (objectType != BANK && objectType != INVENTORY) return std::nullopt;
    m.objectType = static_cast<ObjectType>(objectType);
    m.objectKey = text32("objectKey");
    return m;
}

// ---- start-up

void MutationHistoryManager::Initialise() {
    if (ZBCore::Ziroduzi::GameSettings()) {
        const auto settings = Zembra::GetGameSettings();
        if (settings && settings->mutationHistorySettings) {
            const auto& section = *settings->mutationHistorySettings;
            // Settings can lengthen the wait and raise the count but not go below the built-in
            // defaults.
            m_timeOutMax = std::max<std::int64_t>(section.defaultTimeOut, DEFAULT_TIMEOUT);
            m_mutationCountMax =
                std::max(section.defaultPositiveMutationsCount, DEFAULT_POSITIVE_MUTATIONS_COUNT);
        }
    }
    // The order matters: the cached acknowledgement can only drop records that are already loaded,
    // and it must do so before the upload below, or changes the backend has applied would go out
    // again.
    Load();
    AcknowledgeFromCache();
    // The flag keeps a second Initialise from subscribing twice.
    if (!m_subscribed) {
        ZBServer::ServerEvents::NewPlayer.Subscribe(this, &MutationHistoryManager::HandleNewPlayer);
        m_subscribed = true;
    }
    // Forced, because records left from an earlier run should not wait for a new change to open
    // the upload rule.
    RequestSendToServer(true);
    // Set even when nothing was sent, since RequestSendToServer moves the retry time only when it
    // uploads.
    m_nextRetryAt = m_realClock() + RETRY_INTERVAL;
}

void MutationHistoryManager::Load() {
    using Platform::Prefs;
    // A new journal starts with next index 1 and acknowledged index 0, which means nothing is
    // waiting. Stored values below these are raised to them.
    m_currentMutationIndex = std::max(Prefs::GetInt(MUTATION_INDEX, 1), 1);
    m_lastMutationIndexSent = std::max(Prefs::GetInt(LAST_MUTATION_INDEX, 0), 0);
    m_bankMutationTree.clear();
    m_inventoryMutationTree.clear();
    m_bankMutationValue.clear();
    m_inventoryMutationValue.clear();
    m_lastMutationIsValid = false;
    // A counter behind the acknowledgement would hand out indices the backend skips.
    if (m_currentMutationIndex <= m_lastMutationIndexSent) {
        Platform::Log::Warning(LOG, "journal: next index {} is not past the acknowledged {}; moved",
                               m_currentMutationIndex, m_lastMutationIndexSent);
        // With a next index of 5 and an acknowledged 8, the counter moves to 9, the first index
        // still free.
        m_currentMutationIndex = m_lastMutationIndexSent + 1;
        Prefs::SetInt(MUTATION_INDEX, m_currentMutationIndex);
        Save();
    }

    int skipped = 0;
    Mutation parsed;
    // Reads one stored record and files it under its code. A record that cannot be read is counted
    // and left out of the trees; its key stays in the preferences, because ClearQueue deletes only
    // keys of records in the trees.
    auto take = [this, &skipped, &parsed](std::int32_t index, std::string_view text) {
        bool ok = ReadCanonical(text, parsed);
        if (!ok) {
            std::optional<Mutation> general = ReadMutation(text);
            ok = general.has_value();
            if (ok) parsed = std::move(*general);
        }
        if (!ok || parsed.type.empty()) {
            ++skipped;
            return;
        }
        parsed.mutationIndex = index;  // the key decides
        // Records arrive here in rising index order on both paths below, so each list is sorted
        // and its last element is its newest.
        Tree& tree = parsed.objectType == INVENTORY ? m_inventoryMutationTree : m_bankMutationTree;
        auto list = tree.find(parsed.objectKey);
        if (list == tree.end())
            list = tree.emplace(parsed.objectKey, std::vector<Mutation>()).first;
        list->second.push_back(parsed);
    };
    // Counts the indices strictly between the two: acknowledged 6 and next 10 leave 7, 8 and 9, so
    // 3. The widening to 64 bits comes before the subtraction.
    const std::int64_t span =
        static_cast<std::int64_t>(m_currentMutationIndex) - m_lastMutationIndexSent - 1;
    if (span <= MAX_INDEX_WALK) {
        for (std::int32_t i = m_lastMutationIndexSent + 1; i < m_currentMutationIndex; ++i) {
            const std::string text = Prefs::GetString(TransactionKey(i));
            // An empty text is a gap, such as a record that was set aside, and does not count as
            // damaged.
            if (!text.empty()) take(i, text);
        }
    } else {
        const std::string_view prefix = TRANSACTION;
        std::vector<std::pair<std::int32_t, std::string>> found;
        for (const Prefs::Entry& entry : Prefs::Entries()) {
            // The type is checked first because std::get below throws if the entry holds something
            // other than a text.
            if (!entry.key.starts_with(prefix) || entry.type != Platform::PrefType::String)
                continue;
            std::int32_t index = 0;
            const std::string_view digits = std::string_view(entry.key).substr(prefix.size());
            auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), index);
            // The rest of the key must be a number to its last character, so a key ending in 12x
            // is not mistaken for record 12.
            if (error != std::errc() || end != digits.data() + digits.size()) continue;
            if (index > m_lastMutationIndexSent && index < m_currentMutationIndex)
                found.emplace_back(index, std::get<std::string>(entry.value));
        }
        // The entries need not come in index order; sorting gives the lists the same order as the
        // index walk.
        std::sort(found.begin(), found.end());
        for (const auto& [index, text] : found)
            take(index, text);
    }
    if (skipped > 0)
        Platform::Log::Warning(
            LOG, "journal: {} stored record(s) damaged or without a type; skipped", skipped);
}

// ---- recording

bool MutationHistoryManager::DoBankTransaction(const std::string& currencyCode, std::int32_t amount,
                                               const std::string& description) {
    if (amount == 0) return false;
    // An empty description is passed on as missing, which AddRecord stores as "none" for a bank
    // change.
    return AddMutation(BANK, TYPE_TRANSACTION, currencyCode, amount,
                       description.empty() ? std::nullopt : std::optional(description));
}

bool MutationHistoryManager::DoInventoryTransaction(const std::string& itemCode,
                                                    std::int32_t amount) {
    if (amount == 0) return false;
    return AddMutation(INVENTORY, TYPE_TRANSACTION, itemCode, amount, std::nullopt);
}

bool MutationHistoryManager::AddMutation(ObjectType objectType, const std::string& changeType,
                                         const std::string& key, std::int32_t amount,
                                         const std::optional<std::string>& description) {
    if (key.empty() || amount == 0) return false;
    // The backend would refuse every upload holding it.
    if (key.size() > PartialOnlineData::MAX_CODE_LENGTH || !ZBCore::Utils::Utf8::IsValid(key) ||
        changeType.size() > PartialOnlineData::MAX_CODE_LENGTH) {
        Platform::Log::Error(LOG,
                             "journal: a change of {} for a code the backend does not take ({} "
                             "bytes, at most {} of UTF-8); not recorded",
                             amount, key.size(), PartialOnlineData::MAX_CODE_LENGTH);
        return false;
    }
    if (Online()) {
        if (!AddRecord(objectType, changeType, key, amount, description)) return false;
        // Sends only if ApplyUploadRule has opened the way. Inside a together step the records are
        // not written yet, so the upload is left to CommitTogether.
        if (m_togetherDepth == 0) RequestSendToServer(false);
    } else {
        // With a cap of 100 and 80 waiting, a gain of 30 makes 110 and is refused, while a gain of
        // 20 is recorded. A cap of 0 means no limit. Nothing is sent on this path; the record
        // waits for a later change or the retry timer.
        const std::int64_t pending = CalculateMutation(key, objectType);
        const std::int32_t cap = GetMutationCap(key, objectType);
        // A cap bounds what may be gained offline; spending is never refused.
        if (cap != 0 && amount > 0 && pending + amount > cap) return false;
        if (!AddRecord(objectType, changeType, key, amount, description)) return false;
    }
    // AddRecord changes the list but not the stored sum. It must be renewed before the event,
    // because listeners run inside the call and would otherwise read the old balance.
    CalculateMutation(key, objectType);
    if (objectType == BANK) MarketEvents::SendEventCurrencyUpdate();
    return true;
}

// Finds the record a new gain may be merged into. It is remembered by type, key and index instead
// of by pointer, as a growing or shrinking list would leave a pointer dangling.
MutationHistoryManager::Mutation* MutationHistoryManager::LastMutation() {
    if (!m_lastMutationIsValid) return nullptr;
    Tree& tree = m_lastMutationType == INVENTORY ? m_inventoryMutationTree : m_bankMutationTree;
    auto found = tree.find(m_lastMutationKey);
    if (found == tree.end() || found->second.empty()) return nullptr;
    Mutation& last = found->second.back();
    // The remembered record may have been acknowledged and dropped since; the index check keeps
    // another record from being taken for it.
    return last.mutationIndex == m_lastMutationIndex ? &last : nullptr;
}

bool MutationHistoryManager::AddRecord(ObjectType objectType, const std::string& changeType,
                                       const std::string& key, std::int32_t amount,
                                       const std::optional<std::string>& description) {
    using Platform::Prefs;
    const bool together = m_togetherDepth > 0;
    const std::optional<std::string> bounded = BoundedDescription(description);
    // Spends, item changes and anything inside a together step keep records of their own, so no
    // merge candidate is looked up for them.
    Mutation* last = objectType == BANK && amount > 0 && !together ? LastMutation() : nullptr;
    // Only unsent positive bank changes of one currency and kind merge, within 32 bits and
    // within the description the backend takes.
    const std::string mergedText =
        last ? last->description.value_or("none") + ";" + bounded.value_or("none") : std::string();
    // The index test excludes records that have gone out: the backend may already have applied the
    // old amount, so an addition would be lost. A gain of 10 for "a" followed by 5 for "b" becomes
    // one record of 15 for "a;b".
    const bool merge = last && last->objectType == BANK && last->objectKey == key &&
                       last->type == changeType && last->mutationIndex > m_highestIndexUploaded &&
                       static_cast<std::int64_t>(last->amount) + amount <=
                           std::numeric_limits<std::int32_t>::max() &&
                       mergedText.size() <= PartialOnlineData::MAX_DESCRIPTION_LENGTH;
    if (merge) {
        // The merged record keeps its index, and m_positiveMutationCount does not rise, so merged
        // gains do not bring the next upload nearer.
        last->amount += amount;
        last->description = mergedText;
        Prefs::SetString(TransactionKey(last->mutationIndex), WriteMutation(*last));
    } else {
        // The counter always points one past the last index handed out, so the largest value
        // cannot be given to a record: the increment below would overflow.
        if (m_currentMutationIndex == std::numeric_limits<std::int32_t>::max()) {
            Platform::Log::Error(LOG, "journal: no index left; change of {} not recorded", key);
            return false;
        }
        Mutation m;
        m.mutationIndex = m_currentMutationIndex;
        m.amount = amount;
        m.type = changeType;
        m.objectType = objectType;
        m.objectKey = key;
        if (objectType == BANK)
            m.description = bounded.value_or("none");
        else
            m.description = bounded;
        ++m_currentMutationIndex;
        // Within a together step the record counts in the sums at once but is only collected for
        // the disk. CommitTogether writes the whole group, so a kill in between leaves none of it
        // stored.
        if (together) {
            m_togetherRecords.push_back(m);
        } else {
            Prefs::SetString(TransactionKey(m.mutationIndex), WriteMutation(m));
            Prefs::SetInt(MUTATION_INDEX, m_currentMutationIndex);
        }
        m_lastMutationType = objectType;
        m_lastMutationKey = key;
        m_lastMutationIndex = m.mutationIndex;
        m_lastMutationIsValid = true;
        ++m_positiveMutationCount;
        Tree& tree = objectType == INVENTORY ? m_inventoryMutationTree : m_bankMutationTree;
        tree[key].push_back(std::move(m));
    }
    // The record and the counter reach the disk together, before any upload carries them.
    if (!together) Save();
    // Runs after the record is remembered, since opening the upload also forgets it as a merge
    // candidate.
    ApplyUploadRule(amount);
    return true;
}

// Steps may be nested; each call needs its own CommitTogether, and only the outermost one writes.
void MutationHistoryManager::BeginTogether() {
    ++m_togetherDepth;
}

bool MutationHistoryManager::CommitTogether() {
    using Platform::Prefs;
    // A commit without a begin is harmless. The true returned for an inner commit does not mean
    // the records are on disk, only that the outer step goes on.
    if (m_togetherDepth == 0) return true;
    if (--m_togetherDepth > 0) return true;
    for (const Mutation& m : m_togetherRecords)
        Prefs::SetString(TransactionKey(m.mutationIndex), WriteMutation(m));
    const bool recorded = !m_togetherRecords.empty();
    m_togetherRecords.clear();
    if (!recorded) return true;
    Prefs::SetInt(MUTATION_INDEX, m_currentMutationIndex);
    // A later gain must not change a record of this step.
    m_lastMutationIsValid = false;
    const bool saved = Save();
    if (!saved) Platform::Log::Error(LOG, "journal: changes made together not saved yet");
    // Also reached when the save failed: RequestSendToServer saves again before it sends and holds
    // the upload back if that fails too.
    if (Online()) RequestSendToServer(false);
    return saved;
}

void MutationHistoryManager::ApplyUploadRule(std::int32_t amount) {
    // A spend opens the upload at once; gains wait until enough new records have gathered or the
    // last upload is too old. If m_mutationCountMax were 10, nine new gains would wait and the
    // tenth would open it. Forgetting the last record stops later gains from merging into one that
    // is about to leave.
    if (amount < 0 || m_positiveMutationCount >= m_mutationCountMax ||
        m_epochClock() - m_timeStamp > m_timeOutMax) {
        m_positiveMutationCount = 0;
        m_canSendToServer = true;
        m_lastMutationIsValid = false;
    }
}

// ---- sums and caps

std::int64_t MutationHistoryManager::CalculateMutation(const std::string& key,
                                                       ObjectType objectType) {
    // Adds up one code's waiting records, so +50, -20 and +5 give 35, and stores the sum for
    // GetBankMutation and GetInventoryMutation. Those trust the stored value, so this must run
    // after each change to a list, even when the result is 0.
    const Tree& tree = objectType == INVENTORY ? m_inventoryMutationTree : m_bankMutationTree;
    std::int64_t sum = 0;
    if (auto found = tree.find(key); found != tree.end()) {
        for (const Mutation& m : found->second)
            sum += m.amount;
    }
    (objectType == INVENTORY ? m_inventoryMutationValue : m_bankMutationValue)[key] = sum;
    return sum;
}

std::int32_t MutationHistoryManager::GetBankMutation(const std::string& currencyCode) {
    // The stored sum is used when there is one; after Load has emptied the table, the first
    // question computes it.
    if (auto found = m_bankMutationValue.find(currencyCode); found != m_bankMutationValue.end())
        return Clamp32(found->second);
    return Clamp32(CalculateMutation(currencyCode, BANK));
}

std::int32_t MutationHistoryManager::GetInventoryMutation(const std::string& itemCode) {
    if (auto found = m_inventoryMutationValue.find(itemCode);
        found != m_inventoryMutationValue.end())
        return Clamp32(found->second);
    return Clamp32(CalculateMutation(itemCode, INVENTORY));
}

// Adds the records afresh each time and leaves the table of stored sums alone, which lets it be
// const.
std::int32_t MutationHistoryManager::GetInventoryItemBalance(const std::string& itemCode) const {
    std::int64_t sum = 0;
    if (auto found = m_inventoryMutationTree.find(itemCode);
        found != m_inventoryMutationTree.end()) {
        for (const Mutation& m : found->second)
            sum += m.amount;
    }
    return Clamp32(sum);
}

std::int32_t MutationHistoryManager::GetMutationCap(const std::string& key,
                                                    ObjectType objectType) const {
    const auto& caps = objectType == INVENTORY ? m_inventoryCapTree : m_bankCapTree;
    auto found = caps.find(key);
    return found == caps.end() ? 0 : found->second;
}

// Setting 0 lifts the cap, because AddMutation reads 0 as no limit. Caps are held in memory and
// not written to the preferences.
void MutationHistoryManager::SetMutationCap(const std::string& key, ObjectType objectType,
                                            std::int32_t cap) {
    (objectType == INVENTORY ? m_inventoryCapTree : m_bankCapTree)[key] = cap;
}

// ---- uploads

bool MutationHistoryManager::HasPending() const {
    // The lists have to be looked at one by one: ClearQueue empties a list but leaves its key in
    // the tree, so a tree with entries may still hold no records.
    for (const Tree* tree : {&m_bankMutationTree, &m_inventoryMutationTree}) {
        for (const auto& [key, list] : *tree) {
            if (!list.empty()) return true;
        }
    }
    return false;
}

bool MutationHistoryManager::Online() const {
    // Tells only whether the device has a network, not whether the backend can be reached; an
    // upload may still fail.
    return Platform::Device::InternetReachability() != Platform::NetworkReachability::NotReachable;
}

bool MutationHistoryManager::Save() {
    return Platform::Prefs::Save();
}

// Returns copies in index order across both trees. Callers rely on the order to send the oldest
// first and can keep the result while the trees change.
std::vector<MutationHistoryManager::Mutation> MutationHistoryManager::GetPendingMutations() const {
    std::vector<Mutation> all;
    for (const Tree* tree : {&m_bankMutationTree, &m_inventoryMutationTree}) {
        for (const auto& [key, list] : *tree)
            all.insert(all.end(), list.begin(), list.end());
    }
    std::sort(all.begin(), all.end(), [](const Mutation& a, const Mutation& b) {
        return a.mutationIndex < b.mutationIndex;
    });
    return all;
}

void MutationHistoryManager::RequestSendToServer(bool force) {
    if (!force && !m_canSendToServer) return;
    // Cleared before the checks below, so a request that stops at one of them waits for the next
    // rule hit or the retry timer.
    m_canSendToServer = false;
    // With 9 acknowledged and 10 as the next index, nothing is outstanding.
    if (m_lastMutationIndexSent + 1 >= m_currentMutationIndex) return;
    // Includes records of an upload that has not been answered yet, since records leave the trees
    // only when acknowledged or set aside.
    std::vector<Mutation> batch = GetPendingMutations();
    std::erase_if(batch,
                  [this](const Mutation& m) { return m_refused.count(m.mutationIndex) > 0; });
    if (batch.empty()) return;
    // Nothing goes out that the disk does not hold yet: a kill would lose it after the
    // backend applied it, and the index would be handed out again.
    if (!Save()) {
        Platform::Log::Warning(LOG, "journal: preferences not saved; upload held back");
        return;
    }
    // Restarts the age that ApplyUploadRule measures; the line below pushes the timer's next try
    // back by a full interval.
    m_timeStamp = m_epochClock();
    m_nextRetryAt = m_realClock() + RETRY_INTERVAL;
    // The limit may have been halved after a refusal. The part that is kept holds the lowest
    // indices, because the backend acknowledges with a single index that covers those up to it.
    const std::size_t limit = std::clamp<std::size_t>(m_uploadLimit, 1, MAX_MUTATIONS_PER_UPLOAD);
    const bool moreWaiting = batch.size() > limit;
    if (moreWaiting) batch.resize(limit);
    const std::int32_t highestInBatch = batch.back().mutationIndex;
    // Raised before any answer and not taken back on failure: the backend may have applied the
    // batch even if its answer got lost.
    m_highestIndexUploaded = std::max(m_highestIndexUploaded, highestInBatch);
    // What went out never changes again: the next change starts a record of its own.
    m_lastMutationIsValid = false;

    std::vector<PartialOnlineData::Mutation> queue;
    std::vector<std::int32_t> indices;
    queue.reserve(batch.size());
    indices.reserve(batch.size());
    // The batch holds copies, so moving the texts out leaves the journal's own records whole for a
    // second try.
    for (Mutation& m : batch) {
        indices.push_back(m.mutationIndex);
        // Records stored by older versions may hold longer texts.
        queue.push_back({m.mutationIndex, m.amount, std::move(m.type),
                         BoundedDescription(m.description),
                         static_cast<PartialOnlineData::Mutation::ObjectType>(m.objectType),
                         std::move(m.objectKey)});
    }
    PartialOnlineData::PartialOnlineDataOptions options(
        std::move(queue), std::vector<std::string>{PartialOnlineData::BANK_OBJECT_TYPE,
                                                   PartialOnlineData::INVENTORY_OBJECT_TYPE});
    // Counted before the call, so a callback that ran inside it would find the number right. While
    // it is above 0, Update and HandleNewPlayer start no upload.
    ++m_uploadsInFlight;
    PartialOnlineData::SendPartialOnlineData(
        options, m_guard.Guard([this, indices = std::move(indices)](const JsonTable& error) {
            OnUploadError(error, indices);
        }),
        m_guard.Guard([this, highestInBatch, moreWaiting](ZBServer::ResponseObjectHandler& answer) {
            OnUploadAnswer(answer, highestInBatch, moreWaiting);
        }));
}

void MutationHistoryManager::OnUploadError(const JsonTable& error,
                                           const std::vector<std::int32_t>& indices) {
    m_uploadsInFlight = std::max(m_uploadsInFlight - 1, 0);
    const std::int32_t code = error.GetInt("code", 0);
    const std::string status(error.GetString("status"));
    const std::int32_t first = indices.empty() ? 0 : indices.front();
    const std::int32_t last = indices.empty() ? 0 : indices.back();
    if (code < BAD_REQUEST) {
        // No answer, a hold or a freeze: the records stay; the retry timer sends them again.
        Platform::Log::Warning(LOG, "journal: upload of records {} to {} failed ({} {}); kept",
                               first, last, code, status);
        return;
    }
    Platform::Log::Error(LOG, "journal: the backend refused the upload of records {} to {} ({} {})",
                         first, last, code, status);
    if (code != BAD_REQUEST || indices.empty()) return;  // kept; the timer sends them again
    // Read and refused: halve the uploads until the record it refuses stands alone.
    if (indices.size() > 1) {
        // The next, smaller upload starts again at the lowest index. A refused batch of 8 is
        // followed by 4, then 2, then 1, unless a part is accepted; a batch of 5 goes to 2 and
        // then 1.
        m_uploadLimit = std::max<std::size_t>(indices.size() / 2, 1);
        RequestSendToServer(true);
        return;
    }
    m_uploadLimit = MAX_MUTATIONS_PER_UPLOAD;
    // A copy, so `refused` stays valid while SetAside erases the record from its tree. The record
    // may be missing here if another answer has already dropped it.
    const std::vector<Mutation> pending = GetPendingMutations();
    auto refused = std::find_if(pending.begin(), pending.end(),
                                [&](const Mutation& m) { return m.mutationIndex == first; });
    // m_uploadAccepted turns true with the first answer that carries a mutation history. The
    // m_refused set is kept in memory only, so after a restart the record is tried again.
    if (refused != pending.end() && !m_uploadAccepted) {
        // Not yet known whether the fault is the record's: later uploads (the timer's, or the
        // next change's) go without it, and once one is taken the backend's index passes it
        // (ClearQueue sets it aside). Waiting keeps a backend that refuses everything from
        // being asked again and again.
        m_refused.insert(first);
        return;
    }
    // The backend takes other records: this one it never will.
    if (refused != pending.end()) SetAside(*refused, status);
    RequestSendToServer(true);
}

void MutationHistoryManager::SetAside(const Mutation& record, std::string_view why) {
    using Platform::Prefs;
    Platform::Log::Error(LOG,
                         "journal: record {} ({} of {}) refused by the backend for good ({}); "
                         "set aside as {}{}, no longer counted",
                         record.mutationIndex, record.amount, record.objectKey, why, REFUSED,
                         record.mutationIndex);
    // The copy is written before the original key is deleted, and the save further down puts both
    // changes on disk, so the record's text is not lost.
    Prefs::SetString(REFUSED + std::to_string(record.mutationIndex), WriteMutation(record));
    Prefs::DeleteKey(TransactionKey(record.mutationIndex));
    m_refused.erase(record.mutationIndex);
    Tree& tree = record.objectType == INVENTORY ? m_inventoryMutationTree : m_bankMutationTree;
    if (auto list = tree.find(record.objectKey); list != tree.end()) {
        std::erase_if(list->second,
                      [&](const Mutation& m) { return m.mutationIndex == record.mutationIndex; });
    }
    const std::string key = record.objectKey;
    const ObjectType type = record.objectType;
    // With +50 and a refused +20 waiting, the sum falls from 70 to 50. It is renewed before the
    // event so that listeners read the new balance.
    CalculateMutation(key, type);
    Save();
    if (type == BANK) MarketEvents::SendEventCurrencyUpdate();
}

void MutationHistoryManager::OnUploadAnswer(ZBServer::ResponseObjectHandler& answer,
                                            std::int32_t highestInBatch, bool moreWaiting) {
    m_uploadsInFlight = std::max(m_uploadsInFlight - 1, 0);
    auto data = answer.GetHitFromIndex<ZBServer::Requests::MutationHistoryData>(0);
    // The acknowledgement goes into the cache file with the bank and inventory it pairs with,
    // so a start-up after a kill before ClearQueue's save can take it from there.
    if (data) data->SetWriteToDisk();
    if (auto bank = answer.GetHelperObject<ZBServer::Requests::Bank>()) bank->SetWriteToDisk();
    if (auto inventory = answer.GetHelperObject<ZBServer::Requests::Inventory>())
        inventory->SetWriteToDisk();
    // The answer's bank and inventory reach the disk before the records they contain leave it.
    if (auto* server = ZBCore::Ziroduzi::Server()) server->WriteOutCache();
    if (!data) {
        Platform::Log::Warning(LOG, "journal: upload answer without a mutation history; kept");
        return;
    }
    m_uploadAccepted = true;
    ClearQueue(data->currentMutationIndex);
    // If the batch ended at 20 and the answer says 15, records 16 to 20 stay. Sending them at once
    // could repeat the same answer in a loop, so they wait for the timer.
    if (data->currentMutationIndex < highestInBatch) return;  // partly applied: the timer retries
    // A halved limit stays while more records wait, which keeps the one being refused in a small
    // batch; the last batch restores the full size.
    if (!moreWaiting) m_uploadLimit = MAX_MUTATIONS_PER_UPLOAD;
    // Goes straight on with the next part if there is one; otherwise it sends only if a change
    // made meanwhile has opened the upload rule.
    RequestSendToServer(moreWaiting);
}

// Covers a run that ended after the answer reached the cache but before ClearQueue had saved:
// those records are still stored, although the cached bank and inventory already include them.
void MutationHistoryManager::AcknowledgeFromCache() {
    ZBServer::IServerCache* cache = m_cacheSource ? m_cacheSource() : nullptr;
    if (!cache) return;
    using ZBServer::Requests::MutationHistoryData;
    std::shared_ptr<MutationHistoryData> newest;
    for (const auto& document :
         cache->SearchCache(ZBServer::CacheSearchCriteria::For<MutationHistoryData>())) {
        auto data = std::dynamic_pointer_cast<MutationHistoryData>(document);
        if (!data) continue;
        data->Populate();
        // Several answers may be cached; the one with the latest updatedOn counts, and the first
        // found wins a tie.
        if (!newest || data->updatedOn > newest->updatedOn) newest = std::move(data);
    }
    if (!newest) return;
    // Only indices this journal handed out: what lies past them the next answer sorts out.
    const std::int32_t index = std::min(newest->currentMutationIndex, m_currentMutationIndex - 1);
    if (index <= m_lastMutationIndexSent) return;
    Platform::Log::Info(LOG,
                        "journal: the backend cache holds an acknowledgement of {} (saved: {}); "
                        "taken",
                        index, m_lastMutationIndexSent);
    // The backend applied them, so an earlier run sent them.
    m_highestIndexUploaded = std::max(m_highestIndexUploaded, index);
    // The highest uploaded index had to be raised first: ClearQueue would otherwise take these
    // records for unsent ones and renumber them instead of dropping them.
    ClearQueue(index);
}

void MutationHistoryManager::ClearQueue(std::int32_t acknowledgedIndex) {
    using Platform::Prefs;
    // Answers can come out of order: an older one must not take back a later acknowledgement.
    if (acknowledgedIndex <= m_lastMutationIndexSent) return;
    // Indices the backend already counts as done would be skipped, so unsent records must move
    // above them before the acknowledged index is stored.
    if (acknowledgedIndex > m_highestIndexUploaded) {
        Platform::Log::Warning(LOG,
                               "journal: backend acknowledged {}, above every index sent ({}); "
                               "records not sent are numbered past it",
                               acknowledgedIndex, m_highestIndexUploaded);
        RenumberUnsentAbove(acknowledgedIndex);
    }
    m_lastMutationIndexSent = acknowledgedIndex;
    Prefs::SetInt(LAST_MUTATION_INDEX, acknowledgedIndex);
    for (auto [tree, type] :
         {std::pair{&m_bankMutationTree, BANK}, std::pair{&m_inventoryMutationTree, INVENTORY}}) {
        for (auto& [key, list] : *tree) {
            // Both limits matter. With 12 acknowledged and 15 uploaded, records up to 12 go and 13
            // to 15 stay. If renumbering found no room, the second limit keeps unsent records from
            // being dropped. The test also deletes keys, which is fine because std::remove_if asks
            // once per element.
            const auto kept = std::remove_if(list.begin(), list.end(), [&](const Mutation& m) {
                const bool drop = m.mutationIndex <= acknowledgedIndex &&
                                  m.mutationIndex <= m_highestIndexUploaded;
                if (!drop) return false;
                Prefs::DeleteKey(TransactionKey(m.mutationIndex));
                // Left out while the backend took the ones after it: never applied.
                if (m_refused.erase(m.mutationIndex) > 0) {
                    Platform::Log::Error(LOG,
                                         "journal: record {} ({} of {}) refused by the backend "
                                         "for good; set aside as {}{}, no longer counted",
                                         m.mutationIndex, m.amount, m.objectKey, REFUSED,
                                         m.mutationIndex);
                    Prefs::SetString(REFUSED + std::to_string(m.mutationIndex), WriteMutation(m));
                }
                return true;
            });
            list.erase(kept, list.end());
            // Renewed for each code, so dropped changes stop counting on top of the backend's
            // figures that now contain them.
            CalculateMutation(key, type);
        }
    }
    // One save for the acknowledged index, the deleted keys and the records set aside, so the disk
    // does not get them piecemeal from here.
    Save();
}

void MutationHistoryManager::RenumberUnsentAbove(std::int32_t index) {
    using Platform::Prefs;
    // Pointers into the lists stay valid because nothing is added to or removed from a list in
    // this method.
    std::vector<Mutation*> unsent;
    for (Tree* tree : {&m_bankMutationTree, &m_inventoryMutationTree}) {
        for (auto& [key, list] : *tree) {
            for (Mutation& m : list) {
                if (m.mutationIndex > m_highestIndexUploaded) unsent.push_back(&m);
            }
        }
    }
    // New numbers are given in the old order, so changes still reach the backend in the order they
    // were made and each list stays sorted.
    std::sort(unsent.begin(), unsent.end(), [](const Mutation* a, const Mutation* b) {
        return a->mutationIndex < b->mutationIndex;
    });
    // The last 1 keeps the next free index within 32 bits. For an index 3 below the maximum there
    // is room for 2 records, and the counter then ends exactly at the maximum.
    const std::int64_t room =
        static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) - index - 1;
    if (static_cast<std::int64_t>(unsent.size()) > room) {
        Platform::Log::Error(LOG, "journal: no indices left above {}", index);
        return;
    }
    // The old keys all go before any new one is written, because the ranges can overlap. Moving 11
    // and 12 above 11 gives 12 and 13; deleting old key 12 afterwards would remove the record just
    // written there.
    for (Mutation* m : unsent)
        Prefs::DeleteKey(TransactionKey(m->mutationIndex));
    std::int32_t next = index + 1;
    for (Mutation* m : unsent) {
        m->mutationIndex = next++;
        Prefs::SetString(TransactionKey(m->mutationIndex), WriteMutation(*m));
    }
    // Without unsent records `next` is still one past the acknowledged index, so the counter moves
    // beyond it either way.
    m_currentMutationIndex = std::max(m_currentMutationIndex, next);
    Prefs::SetInt(MUTATION_INDEX, m_currentMutationIndex);
    // The remembered index may belong to a record that now has another number.
    m_lastMutationIsValid = false;
    // Renumbered records count as sent up to the acknowledgement (none is below it now).
    m_highestIndexUploaded = index;
}

void MutationHistoryManager::HandleNewPlayer(const std::shared_ptr<ZBServer::Player>&) {
    // A new player is taken as a sign that uploads may work, so waiting records go out without
    // waiting for the timer, unless an upload is still unanswered.
    if (m_uploadsInFlight == 0 && HasPending()) RequestSendToServer(true);
}

void MutationHistoryManager::Update() {
    // Runs each frame, so the usual cases leave early. An unanswered upload holds back the timer,
    // which keeps it from sending the same records again.
    if (m_uploadsInFlight > 0 || !HasPending()) return;
    const std::int64_t now = m_realClock();
    if (now < m_nextRetryAt) return;
    // Moved on before the network check, so an offline device is asked once per interval and not
    // on each frame.
    m_nextRetryAt = now + RETRY_INTERVAL;
    if (!Online()) return;
    // Every waiting record refused while the backend took none: the fault is not theirs.
    const std::vector<Mutation> pending = GetPendingMutations();
    // The list is not empty here, as HasPending was checked above. Without the reset,
    // RequestSendToServer would filter out the whole batch and the journal would stay stuck until
    // a new change came.
    if (std::all_of(pending.begin(), pending.end(),
                    [this](const Mutation& m) { return m_refused.count(m.mutationIndex) > 0; })) {
        m_refused.clear();
        m_uploadLimit = MAX_MUTATIONS_PER_UPLOAD;
    }
    RequestSendToServer(true);
}

}  // namespace ZBMarket
