/*
 * Turns a backend reply, a set of cached records or a stored list of ids into one result and
 * answers lookups on it. A reply is first brought into one shape; then its records are built, put
 * into the cache and noted in an id set and the fallback map. Lookups check the id set, then take
 * the cache's current item, or the fallback's when the cache has none. The order may hold repeats
 * and ids without a record, so it can be longer than the hit set. The stored form carries ids
 * only, and its records come back through the cache.
 */
#include "server/ResponseObjectHandler.h"

#include "core/Debugger.h"
#include "server/ServerEvents.h"
#include "server/ServerObjectFactory.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

namespace ZBServer {

namespace {

bool IsStandardKey(std::string_view key) {
    const auto& keys = ResponseObjectHandler::s_standardServerProperties;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A missing value, a null and a value of another type all give nullopt, so callers need only one
// check. The text is copied, so it outlives the JSON it came from.
std::optional<std::string> TextOf(const JsonValue* value) {
    if (!value || !value->IsString()) return std::nullopt;
    return std::string(value->AsString());
}

JsonList ToList(const std::vector<std::string>& ids) {
    JsonList list;
    list.Reserve(ids.size());
    for (const std::string& id : ids)
        list.Add(JsonValue(id));
    return list;
}

// Entries that are not texts are left out, so the result can be shorter than the list; a null list
// gives an empty result.
std::vector<std::string> TextsOf(const JsonList* list) {
    std::vector<std::string> texts;
    if (!list) return texts;
    texts.reserve(list->Size());
    for (const JsonValue& item : *list) {
        if (item.IsString()) texts.emplace_back(item.AsString());
    }
    return texts;
}

}  // namespace

ResponseObjectHandler::ResponseObjectHandler(IServerCache& cache) : m_cache(&cache) {}

// The creation time is the cache's server-adjusted clock at the moment of parsing, not a value
// from the reply.
ResponseObjectHandler::ResponseObjectHandler(JsonTable resourceData, IServerCache& cache)
    : m_creationTime(cache.GetServerAdjustedEpochTimeMills()), m_cache(&cache) {
    ParseResponseData(std::move(resourceData));
}

ResponseObjectHandler::ResponseObjectHandler(const std::vector<DocumentPtr>& hits,
                                             const std::vector<DocumentPtr>& helperObjects,
                                             IServerCache& cache)
    : ResponseObjectHandler(hits, helperObjects, cache, cache.GetServerAdjustedEpochTimeMills()) {}

ResponseObjectHandler::ResponseObjectHandler(const std::vector<DocumentPtr>& hits,
                                             const std::vector<DocumentPtr>& helperObjects,
                                             IServerCache& cache, std::int64_t createdOnTime)
    : m_creationTime(createdOnTime), m_cache(&cache) {
    BuildFromCache(hits, helperObjects);
}

// ---- reading a reply ------------------------------------------------------------------------

bool ResponseObjectHandler::IsStandard(const JsonTable& reply) {
    // Four or more members always take the rewriting path, even when each key is a standard one;
    // the rewrite then keeps the same members. At three or fewer, the two mandatory keys leave
    // room for one more, which the loop below checks.
    if (reply.Size() > 3) return false;
    for (std::string_view key : s_mandatoryServerProperties) {
        if (!reply.Contains(key)) return false;
    }
    // A key of its own in a small reply still has to be read. "object_id" beside "hits" and
    // "order" leaves no room for a record of its own, so it changes nothing.
    for (const auto& [key, value] : reply) {
        if (!IsStandardKey(key) && key != OBJECT_ID) return false;
    }
    return true;
}

// One pass: the standard members move into a new table and every other member straight into
// "helper_objects". (Removing the extra members one at a time would shift the reply's members
// for each of them, which is quadratic in a reply of many top-level records.)
void ResponseObjectHandler::FixNonStandardObject(JsonTable& reply) {
    JsonTable hits;
    if (JsonTable* found = reply.GetTable(HITS)) hits = std::move(*found);
    JsonTable helpers;
    if (JsonTable* found = reply.GetTable(HELPER_OBJECTS)) helpers = std::move(*found);
    JsonValue order;
    if (JsonValue* found = reply.Find(ORDER)) {
        order = std::move(*found);
    } else {
        // Hits without an order are taken in the table's own order.
        JsonList ids;
        // The ids are listed before the record named by "object_id" joins the hits, so that id is
        // appended further down and comes last.
        ids.Reserve(hits.Size());
        for (const auto& [id, value] : hits)
            ids.Add(JsonValue(id));
        order = JsonValue(std::move(ids));
    }

    // The record named by "object_id" moves from the top level into the hits.
    const std::optional<std::string> objectId = TextOf(reply.Find(OBJECT_ID));
    // Set as soon as the top-level record is found, even if the hits keep their own version. The
    // final loop then skips that key, so neither a moved-from value nor a rejected one ends up
    // among the helpers.
    bool recordMoved = false;
    if (objectId && IsStandardKey(*objectId)) {
        ZBCore::Debugger::Warning(
            fmt::format("Response: object_id \"{}\" names a reserved key; record not read",
                        *objectId),
            SharedSystems::SERVER);
    } else if (objectId) {
        if (JsonValue* record = reply.Find(*objectId)) {
            recordMoved = true;
            // Something that is not a record never replaces a record the hits already hold.
            const JsonValue* held = hits.Find(*objectId);
            if (record->IsTable() || !held || !held->IsTable()) {
                hits.Set(*objectId, std::move(*record));
            }
        }
        // A null order already means "every hit".
        if (!order.IsNull()) {
            // An order that is neither null nor a list is replaced by an empty list, so the result
            // then names just this record. Example: a reply of "object_id": "a" and a table under
            // "a" has no order, starts with an empty list and ends with hits {a} and order [a].
            if (!order.IsList()) order = JsonValue(JsonList());
            JsonList& ids = *order.AsList();
            const bool listed = std::any_of(ids.begin(), ids.end(), [&](const JsonValue& id) {
                return id.IsString() && id.AsString() == *objectId;
            });
            if (!listed) ids.Add(JsonValue(*objectId));
        }
    }

    JsonTable fixed;
    fixed.Reserve(s_standardServerProperties.size());
    for (auto [key, value] : reply) {
        if (key == HITS || key == ORDER || key == HELPER_OBJECTS) continue;  // taken above
        if (key == CREATION_KEY || key == EXTRA_DATA) {
            fixed.Set(key, std::move(value));
        } else if (!(recordMoved && key == *objectId)) {
            // The "object_id" member itself also lands here. Its value is a text, not a table, so
            // ParseHelperObjects passes over it.
            helpers.Set(key, std::move(value));
        }
    }
    fixed.Set(HITS, std::move(hits));
    fixed.Set(ORDER, std::move(order));
    fixed.Set(HELPER_OBJECTS, std::move(helpers));
    reply = std::move(fixed);
}

// The rewrite must come first, because the parsers below look only at the standard keys. Extra
// data comes last so that its creation key can replace the top-level one. An id built both as hit
// and as helper ends with the helper's item in the fallback map, since helpers are parsed after
// hits.
void ResponseObjectHandler::ParseResponseData(JsonTable resourceData) {
    if (!IsStandard(resourceData)) FixNonStandardObject(resourceData);
    m_creationKey = TextOf(resourceData.Find(CREATION_KEY));
    ParseHits(resourceData);
    ParseHelperObjects(resourceData);
    ParseExtraData(resourceData);
}

// The table is consumed only when its type is registered; both early returns leave it untouched.
// The id serves the log texts alone, and the record's own id comes from its data.
ResponseObjectHandler::DocumentPtr ResponseObjectHandler::BuildRecord(JsonTable&& table,
                                                                      std::string_view id) {
    const std::optional<std::string> objectType = TextOf(table.Find("object_type"));
    if (!objectType) {
        ZBCore::Debugger::Log(fmt::format("Response: record \"{}\" has no object_type", id),
                              SharedSystems::SERVER_OBJECT);
        return nullptr;
    }
    std::unique_ptr<Document> record = ServerObjectFactory::CreateInstance(*objectType);
    if (!record) {
        ZBCore::Debugger::Log(
            fmt::format("Response: record \"{}\" has unregistered type \"{}\"", id, *objectType),
            SharedSystems::SERVER_OBJECT);
        return nullptr;
    }
    record->ParseResponse(std::move(table), true);
    return DocumentPtr(std::move(record));
}

void ResponseObjectHandler::ParseHits(JsonTable& reply) {
    JsonTable* hits = reply.GetTable(HITS);
    const JsonValue* order = reply.Find(ORDER);
    std::vector<std::string> ids;
    // A missing or null order means every hit in the table's order. An order of some other type
    // that is not a list leaves the ids empty, so the result has no hits.
    if (!order || order->IsNull()) {
        if (hits) {
            ids.reserve(hits->Size());
            for (const auto& [id, value] : *hits)
                ids.emplace_back(id);
        }
    } else if (const JsonList* list = order->AsList()) {
        ids.reserve(list->Size());
        for (const JsonValue& id : *list) {
            if (id.IsString()) {
                ids.emplace_back(id.AsString());
            } else {
                ZBCore::Debugger::Warning("Response: an order entry is not a text; skipped",
                                          SharedSystems::SERVER);
            }
        }
    }
    m_order.reserve(ids.size());
    for (std::string& id : ids) {
        // The position is kept even if no record can be built for it. With order [a, b, a] and no
        // table for b, GetNumHits gives 3 while GetNumHitIDs gives 1, and GetHitFromIndex(1)
        // returns null.
        m_order.push_back(id);
        // Building a record moves its table out of the reply, so a second build for the same id
        // would have no data to work with.
        if (m_hitObjectIDs.Contains(id)) continue;  // listed twice: built once
        JsonValue* entry = hits ? hits->Find(id) : nullptr;
        JsonTable* table = entry ? entry->AsTable() : nullptr;
        if (!table) continue;
        DocumentPtr record = BuildRecord(std::move(*table), id);
        if (!record) continue;
        m_hitObjectIDs.Add(id);
        // The handler shares ownership of the item that the cache returns, which keeps the record
        // reachable here after the cache lets it go.
        m_cacheFallback[id] = m_cache->SetObject(id, std::move(record));
    }
}

void ResponseObjectHandler::ParseHelperObjects(JsonTable& reply) {
    JsonTable* helpers = reply.GetTable(HELPER_OBJECTS);
    if (!helpers) return;
    for (auto [key, value] : *helpers) {
        JsonTable* table = value.AsTable();
        if (!table) continue;
        if (key == SETTINGS_KEY) {
            // BuildRecord returns null for a table without "object_type", so the settings need
            // their type filled in before the call.
            table->Set("object_type", JsonValue(SETTINGS_OBJECT_TYPE));
            table->Set("object_id", JsonValue(SETTINGS_KEY));
        }
        const std::string id(key);
        DocumentPtr record = BuildRecord(std::move(*table), id);
        if (!record) continue;
        m_helperObjectIDs.Add(id);
        m_cacheFallback[id] = m_cache->SetObject(id, std::move(record));
    }
}

// A text under "creation_key" in the extra data overrides the top-level key; a missing or non-text
// one leaves that key as it was. The event goes out with the whole table, whether or not it has a
// key.
void ResponseObjectHandler::ParseExtraData(const JsonTable& reply) {
    const JsonTable* extraData = reply.GetTable(EXTRA_DATA);
    if (!extraData) return;
    if (std::optional<std::string> key = TextOf(extraData->Find(CREATION_KEY))) {
        m_creationKey = std::move(key);
    }
    ServerEvents::SendExtraDataEvent(*extraData);
}

// The records passed in supply only their ids; the items come from the cache, which must already
// hold them. Null records and records without an id are skipped. An id given twice takes two
// positions in the order.
void ResponseObjectHandler::BuildFromCache(const std::vector<DocumentPtr>& hits,
                                           const std::vector<DocumentPtr>& helperObjects) {
    for (const DocumentPtr& hit : hits) {
        const std::optional<std::string> id = hit ? hit->GetObjectID() : std::nullopt;
        if (!id) continue;
        m_order.push_back(*id);
        m_hitObjectIDs.Add(*id);
        m_cacheFallback[*id] = m_cache->GetObject(*id);
    }
    for (const DocumentPtr& helper : helperObjects) {
        const std::optional<std::string> id = helper ? helper->GetObjectID() : std::nullopt;
        if (!id) continue;
        m_helperObjectIDs.Add(*id);
        m_cacheFallback[*id] = m_cache->GetObject(*id);
    }
}

// ---- getters --------------------------------------------------------------------------------

std::optional<std::string> ResponseObjectHandler::GetObjectId() const {
    if (m_order.empty()) return std::nullopt;
    return m_order.front();
}

// The id must belong to the given set. A record that is in the cache, or is known only as the
// other kind, gives null.
ResponseObjectHandler::DocumentPtr ResponseObjectHandler::Lookup(const OrderedIdSet& ids,
                                                                 std::string_view key) {
    const std::string id(key);
    if (!ids.Contains(id)) return nullptr;
    std::shared_ptr<CacheItem> item = ResolveItem(id);
    return item ? item->objectData : nullptr;
}

// The cache wins over the fallback, so a record replaced since this result was made is returned in
// its newer state. The fallback is used only when the cache has no item at all; a cached item
// without a record gives null.
std::shared_ptr<CacheItem> ResponseObjectHandler::ResolveItem(const std::string& id) {
    std::shared_ptr<CacheItem> item = m_cache->GetObject(id);
    if (!item) {
        auto fallback = m_cacheFallback.find(id);
        if (fallback != m_cacheFallback.end()) item = fallback->second;
    }
    if (!item || !item->objectData) return nullptr;
    item->objectData->Populate();
    return item;
}

ResponseObjectHandler::DocumentPtr ResponseObjectHandler::GetHit(std::string_view key) {
    return Lookup(m_hitObjectIDs, key);
}

// The index counts positions in the order, not entries of the hit set, so a valid index can still
// give null when its id has no record.
ResponseObjectHandler::DocumentPtr ResponseObjectHandler::GetHitFromIndex(int idx) {
    if (idx < 0 || idx >= GetNumHits()) return nullptr;
    return GetHit(m_order[static_cast<std::size_t>(idx)]);
}

ResponseObjectHandler::DocumentPtr ResponseObjectHandler::GetHelperObject(std::string_view key) {
    return Lookup(m_helperObjectIDs, key);
}

// Reads the handler's own entry without asking the cache and without calling Populate, unlike the
// other getters.
ResponseObjectHandler::DocumentPtr ResponseObjectHandler::GetCacheFallbackObject(
    std::string_view key) const {
    auto found = m_cacheFallback.find(std::string(key));
    if (found == m_cacheFallback.end() || !found->second) return nullptr;
    return found->second->objectData;
}

// ---- flags ----------------------------------------------------------------------------------

void ResponseObjectHandler::SetObjectsAsImportant(bool important) {
    for (const OrderedIdSet* ids : {&m_hitObjectIDs, &m_helperObjectIDs}) {
        for (const std::string& id : *ids) {
            // Only ids the cache holds at this moment are marked; items that live on in the
            // fallback alone are passed over.
            if (m_cache->GetObject(id)) m_cache->SetCacheItemImportant(id, important);
        }
    }
}

// This and SetImportant set the same importance mark on the cached items, so the later call
// decides it. SetWriteToDisk(true) followed by SetImportant(false) leaves the items unimportant
// while ShouldWriteToDisk still returns true.
void ResponseObjectHandler::SetWriteToDisk(bool writeToDisk) {
    m_writeToDisk = writeToDisk;
    SetObjectsAsImportant(writeToDisk);
}

void ResponseObjectHandler::SetImportant(bool isImportant) {
    m_important = isImportant;
    SetObjectsAsImportant(isImportant);
}

// ---- merging and pruning --------------------------------------------------------------------

void ResponseObjectHandler::SearchCache(const CacheSearchCriteria* hitCacheSearch,
                                        std::span<const CacheSearchCriteria> helperCacheSearch) {
    // Without hit criteria nothing happens at all: the helper criteria are not searched and the
    // order is not pruned.
    if (!hitCacheSearch) return;
    std::vector<DocumentPtr> matches = m_cache->SearchCache(*hitCacheSearch);
    // The matches go in front of the order last match first. With matches [x, y] and order [a],
    // the new order is [y, x, a]. A match that is already a hit keeps its old position.
    std::reverse(matches.begin(), matches.end());
    std::vector<std::string> added;
    for (const DocumentPtr& match : matches) {
        const std::optional<std::string> id = match->GetObjectID();
        if (!id || m_hitObjectIDs.Contains(*id)) continue;
        std::shared_ptr<CacheItem> item = m_cache->GetObject(*id);
        if (!item) continue;
        m_hitObjectIDs.Add(*id);
        m_cacheFallback[*id] = std::move(item);
        added.push_back(*id);
    }
    added.insert(added.end(), m_order.begin(), m_order.end());
    m_order = std::move(added);

    for (const CacheSearchCriteria& criteria : helperCacheSearch) {
        for (const DocumentPtr& match : m_cache->SearchCache(criteria)) {
            const std::optional<std::string> id = match->GetObjectID();
            if (!id) continue;
            m_helperObjectIDs.Add(*id);
            m_cacheFallback[*id] = m_cache->GetObject(*id);
        }
    }
    CheckForRemovedObjects();
}

// Changes only the order. A dropped id stays in the hit set and the fallback map, so GetHit by key
// can still return its record.
void ResponseObjectHandler::CheckForRemovedObjects() {
    std::vector<std::string> kept;
    kept.reserve(m_order.size());
    for (const std::string& id : m_order) {
        auto fallback = m_cacheFallback.find(id);
        if (fallback == m_cacheFallback.end()) {
            kept.push_back(id);
            continue;
        }
        const Document* record = fallback->second ? fallback->second->objectData.get() : nullptr;
        // The temporary mark is read from the fallback's record, because the cache may no longer
        // have one to ask. An id is dropped only if that record exists, is temporary and has left
        // the cache; an entry without a record is kept.
        if (!record || !record->isTempObject || m_cache->GetObject(id)) kept.push_back(id);
    }
    // Compared with the order itself: a position without a built record is not in the hit set,
    // and measuring against the set would let it cancel out a removal.
    if (kept.size() != m_order.size()) m_order = std::move(kept);
}

// Each hit is resolved once, in the set's order. The order is then walked beside the set: in
// the usual reply it lists each hit once in that same order, so it needs no lookups; ids that
// stray from it (repeats, positions without a record) are checked against a set of the deleted.
void ResponseObjectHandler::RemoveDeletedHits() {
    const std::vector<std::string>& hits = m_hitObjectIDs.Ids();
    // One flag for each id in the hit set, at the same position. The order walk and the final
    // RemoveIf both match flags to ids by position, so the set must not change before then.
    std::vector<char> drop(hits.size(), 0);
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const std::shared_ptr<CacheItem> item = ResolveItem(hits[i]);
        // A hit that resolves to no record cannot be judged and stays.
        if (item && item->objectData->deletedOn != 0) {
            drop[i] = 1;
            ++dropped;
        }
    }
    if (dropped == 0) return;

    // Filled on the first stray id only. The views point into the hit set's strings, not into the
    // order's, so moving ids out of m_order below does not disturb them.
    std::unordered_set<std::string_view> deleted;
    auto isDeleted = [&](const std::string& id) {
        if (deleted.empty()) {
            deleted.reserve(dropped);
            for (std::size_t i = 0; i < hits.size(); ++i)
                if (drop[i]) deleted.insert(hits[i]);
        }
        return deleted.count(id) != 0;
    };
    std::vector<std::string> kept;
    kept.reserve(m_order.size());
    std::size_t next = 0;
    for (std::string& id : m_order) {
        // The cursor advances only on a match. With hits [a, b, c], b deleted and order [a, x, b,
        // a, c]: a matches, x is looked up and kept, b matches and goes, the second a is looked up
        // and kept, c matches. The new order is [a, x, a, c].
        const bool gone =
            next < hits.size() && hits[next] == id ? drop[next++] != 0 : isDeleted(id);
        if (!gone) kept.push_back(std::move(id));
    }
    m_order = std::move(kept);
    std::size_t at = 0;
    // Relies on RemoveIf testing each id once and in the set's order, since the counter alone
    // picks the flag.
    m_hitObjectIDs.RemoveIf([&](const std::string&) { return drop[at++] != 0; });
}

// ---- cache upkeep ---------------------------------------------------------------------------

void ResponseObjectHandler::UpdateFromCacheFallback() {
    for (const OrderedIdSet* ids : {&m_hitObjectIDs, &m_helperObjectIDs}) {
        for (const std::string& id : *ids) {
            // Copies from the cache into the fallback. An id the cache lacks keeps its old entry,
            // which may be the last hold on that record.
            if (auto item = m_cache->GetObject(id)) m_cacheFallback[id] = std::move(item);
        }
    }
}

// The opposite direction to UpdateFromCacheFallback: the handler's own items are handed back to
// the cache under their ids, with their records marked for writing first. Entries without an item
// are skipped.
void ResponseObjectHandler::StuffCache() {
    for (auto& [id, item] : m_cacheFallback) {
        if (!item) continue;
        if (item->objectData) item->objectData->SetWriteToDisk();
        m_cache->SetCacheItem(id, item);
    }
}

// Snapshots the two id sets into plain lists for the stored form. Only records the cache holds now
// are marked for writing; those left in the fallback alone are not. Call it again if the sets
// change before the result is written.
void ResponseObjectHandler::PrepareForSerialize() {
    m_serializableHitObjectIDs = m_hitObjectIDs.Ids();
    m_serializableHelperObjectIDs = m_helperObjectIDs.Ids();
    for (const OrderedIdSet* ids : {&m_hitObjectIDs, &m_helperObjectIDs}) {
        for (const std::string& id : *ids) {
            auto item = m_cache->GetObject(id);
            if (item && item->objectData) item->objectData->SetWriteToDisk();
        }
    }
}

// Only stages the lists; the id sets stay as they are until HandlePostDeserialize turns the lists
// into sets.
void ResponseObjectHandler::SetSerializableIDs(std::vector<std::string> hitIDs,
                                               std::vector<std::string> helperIDs) {
    m_serializableHitObjectIDs = std::move(hitIDs);
    m_serializableHelperObjectIDs = std::move(helperIDs);
}

// Rebuilds the id sets and the fallback map from the staged lists against the given cache. The
// order is not touched and has to be restored through SetOrder. The lists are used up here, so a
// second call without new ones leaves both sets empty.
void ResponseObjectHandler::HandlePostDeserialize(IServerCache& serverCache) {
    m_cache = &serverCache;
    m_hitObjectIDs.Clear();
    m_helperObjectIDs.Clear();
    m_cacheFallback.clear();
    const std::size_t hits = m_serializableHitObjectIDs ? m_serializableHitObjectIDs->size() : 0;
    const std::size_t helpers =
        m_serializableHelperObjectIDs ? m_serializableHelperObjectIDs->size() : 0;
    m_hitObjectIDs.Reserve(hits);
    m_helperObjectIDs.Reserve(helpers);
    m_cacheFallback.reserve(hits + helpers);
    if (m_serializableHitObjectIDs) {
        for (const std::string& id : *m_serializableHitObjectIDs) {
            m_hitObjectIDs.Add(id);
            // A hit missing from the cache gets no fallback entry, while a missing helper gets an
            // entry without an item. Lookups give null for both until the cache has the record
            // again.
            if (auto item = m_cache->GetObject(id)) m_cacheFallback[id] = std::move(item);
        }
    }
    if (m_serializableHelperObjectIDs) {
        for (const std::string& id : *m_serializableHelperObjectIDs) {
            m_helperObjectIDs.Add(id);
            m_cacheFallback[id] = m_cache->GetObject(id);
        }
    }
    m_serializableHitObjectIDs.reset();
    m_serializableHelperObjectIDs.reset();
}

// Not a plain read: besides building the table it marks the cached records for writing, because
// the table holds ids and no record data.
JsonTable ResponseObjectHandler::GenerateHashTable() {
    JsonTable table;
    table.Set(CREATION_TIME, JsonValue(m_creationTime));
    // A missing key is written as null, which LoadFromHashtable reads back as no key.
    table.Set(CREATION_KEY, m_creationKey ? JsonValue(*m_creationKey) : JsonValue());
    table.Set(ORDER, ToList(m_order));
    table.Set(HIT_IDS, ToList(m_hitObjectIDs.Ids()));
    table.Set(HELPER_OBJECT_IDS, ToList(m_helperObjectIDs.Ids()));
    for (const OrderedIdSet* ids : {&m_hitObjectIDs, &m_helperObjectIDs}) {
        for (const std::string& id : *ids) {
            auto item = m_cache->GetObject(id);
            if (item && item->objectData) item->objectData->SetWriteToDisk();
        }
    }
    return table;
}

// The time, key and order are replaced, but the ids are added to those already in the sets, so
// this expects an empty handler. A missing creation time becomes 0. Ids the cache lacks get an
// entry without an item.
void ResponseObjectHandler::LoadFromHashtable(const JsonTable& table) {
    m_creationTime = table.GetLong(CREATION_TIME, 0);
    m_creationKey = TextOf(table.Find(CREATION_KEY));
    m_order = TextsOf(table.GetList(ORDER));
    for (const std::string& id : TextsOf(table.GetList(HIT_IDS))) {
        m_hitObjectIDs.Add(id);
        m_cacheFallback[id] = m_cache->GetObject(id);
    }
    for (const std::string& id : TextsOf(table.GetList(HELPER_OBJECT_IDS))) {
        m_helperObjectIDs.Add(id);
        m_cacheFallback[id] = m_cache->GetObject(id);
    }
}

// The two id figures are counts, and hits without a record are not included.
std::string ResponseObjectHandler::ToString() const {
    return fmt::format(
        "ResponseObjectHandler\n\tcreation time: {}\n\tcreation key: {}\n\thit ids: {}\n\t"
        "helper object ids: {}",
        m_creationTime, m_creationKey.value_or("(none)"), m_hitObjectIDs.Size(),
        m_helperObjectIDs.Size());
}

}  // namespace ZBServer
