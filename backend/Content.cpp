/*
 * Turns the editable JSON files into records ready to serve, one cached result per family. Get
 * reads the file on each call and compares a hash of its text with the cached one; on a difference
 * Build parses the text, stamps the records and sorts them into hits and helpers. The table in
 * FamilyFiles drives this: it gives each family its file and the sections to look for. One mutex
 * covers the cache, the base URL and the reads, and it stays held while the stamp function runs,
 * so that function must not call back into Get or SetBaseUrl.
 */
#include "backend/Content.h"

#include "backend/Crypto.h"
#include "backend/Envelope.h"
#include "backend/JsonText.h"

#include <fmt/format.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace Backend {

namespace {

struct Section {
    const char* key;
    const char* objectType;
    bool hit;     // served as a hit (in file order); else as a helper object
    bool single;  // one object rather than a list
};

// The name goes to the stamp function and into the log, while the file is looked up in the content
// folder. A family without sections is treated as a whole document by Build.
struct FamilyFile {
    ContentFamily family;
    const char* name;
    const char* file;
    std::vector<Section> sections;
};

// Built on first use and shared from then on. LoadAll follows the order of the rows. A new family
// needs its own row, since FileOf answers an unlisted one with the first row, the settings.
const std::vector<FamilyFile>& FamilyFiles() {
    static const std::vector<FamilyFile> FAMILY_FILES = {
        {ContentFamily::SETTINGS, "games-settings", "settings.json", {}},
        {ContentFamily::LEVELS,
         "dunmar/levels",
         "levels.json",
         {{"levels", "dunmar_level", true, false}, {"level_order", "level_order", false, true}}},
        {ContentFamily::CURRENCIES,
         "currencies",
         "currencies.json",
         {{"currencies", "currency", true, false}}},
        {ContentFamily::INVENTORY_ITEMS,
         "inventory-items",
         "inventory-items.json",
         {{"inventory_items", "inventory_item", true, false},
          {"inventory_groups", "inventory_group", false, false},
          {"inventory_item_categories", "inventory_item_category", false, false},
          {"item_rarities", "item_rarity", false, false}}},
        {ContentFamily::PRODUCTS,
         "products",
         "products.json",
         {{"products", "product", true, false},
          {"product_categories", "product_category", false, false},
          {"product_special_offers", "product_special_offer", false, false}}},
        {ContentFamily::CROSS_PROMOTION,
         "cross-promotion",
         "cross-promotion.json",
         {{"ads", "cross_promotion_ad", true, false},
          {"locations", "cross_promotion_location", false, false}}},
        {ContentFamily::XPROMO,
         "xpromo/query",
         "xpromo.json",
         {{"creatives", "xpromo_creative", true, false}, {"struct", "xpromo_struct", false, true}}},
    };
    return FAMILY_FILES;
}

const FamilyFile& FileOf(ContentFamily family) {
    for (const FamilyFile& entry : FamilyFiles()) {
        if (entry.family == family) return entry;
    }
    return FamilyFiles().front();
}

// Binary mode keeps the bytes as they are on disk, so the hash is taken over exactly that text.
// False covers both a file that cannot be opened and a read that broke off. An empty file still
// counts as present and fails later, at parsing.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return !in.bad();
}

}  // namespace

Content::Content(std::filesystem::path dir, StampFn stamp, Logger& log)
    : m_dir(std::move(dir)), m_stamp(std::move(stamp)), m_log(log) {}

const char* Content::FileName(ContentFamily family) {
    return FileOf(family).file;
}

// Nothing in the cache is cleared here: the URL is part of the hash of a cross-promotion text that
// uses the placeholder, so the next Get sees a different hash and rebuilds.
void Content::SetBaseUrl(std::string baseUrl) {
    std::lock_guard lock(m_mutex);
    m_baseUrl = std::move(baseUrl);
}

// Going through Get fills the cache and logs file errors before the first request. It also lets
// the check for shared ids see the families loaded so far.
void Content::LoadAll() {
    for (const FamilyFile& entry : FamilyFiles()) {
        const auto resources = Get(entry.family);
        if (resources->valid) {
            m_log.Info(fmt::format("content {}: {} records, {} helper objects", entry.file,
                                   resources->hits.size(), resources->helpers.size()));
        }
    }
}

std::shared_ptr<const ContentResources> Content::Get(ContentFamily family) {
    const FamilyFile& entry = FileOf(family);
    const std::filesystem::path path = m_dir / entry.file;
    // Read under the lock: reads then follow one another, so a text read later is never
    // older than one read before it. Two requests each reading outside it could have the
    // one that read the old text stamp it after the new one, serving it as the newer.
    std::lock_guard lock(m_mutex);
    std::string text;
    const bool present = ReadFile(path, text);
    // A missing file gets a fixed word as its hash. That is cached like a real hash, so the loss
    // is logged once, and the file's return gives a different hash and a rebuild.
    std::string hash = present ? Crypto::Sha256Hex(text) : std::string("missing");
    if (present && family == ContentFamily::CROSS_PROMOTION &&
        text.find(BASE_PLACEHOLDER) != std::string::npos)
        hash = Crypto::Sha256Hex(hash + " " + m_baseUrl);

    auto found = m_cache.find(family);
    // An unchanged text hands out the same shared object. Callers holding an older one keep it
    // alive after the cache has moved on.
    if (found != m_cache.end() && found->second.hash == hash) return found->second.resources;

    std::string error = "is missing";
    std::shared_ptr<const ContentResources> resources;
    if (present) resources = Build(family, text, hash, error);
    if (resources) {
        // Runs before the new version enters the cache. A broken text never gets here, so its ids
        // are not reported.
        WarnAboutSharedIds(family, *resources);
    } else if (found != m_cache.end() && found->second.resources->valid) {
        // An editor saving the file, or a slip in an edit: the last good version stays.
        m_log.Error(fmt::format("content file {} {}; still serving the version read before",
                                path.string(), error));
        resources = found->second.resources;
    } else {
        m_log.Error(fmt::format("content file {} {}; serving an empty {} answer", path.string(),
                                error, entry.name));
        // The default object has empty hits, order and helpers and valid false, so callers get a
        // usable object rather than null.
        resources = std::make_shared<ContentResources>();
    }
    // Keyed by the text seen, so a broken text is reported once, not on every request.
    m_cache[family] = Cached{hash, resources};
    return resources;
}

// Replaces the placeholder at the start of an ad's video_url with the base URL: the placeholder
// followed by "/a.mp4" becomes m_baseUrl followed by "/a.mp4". Entries that are no objects, or
// have no text there, are left alone. The caller must hold the mutex, as m_baseUrl is read.
void Content::ServeVideosFromHere(nlohmann::json& doc) const {
    const auto ads = doc.find("ads");
    if (ads == doc.end() || !ads->is_array()) return;
    const std::string_view placeholder = BASE_PLACEHOLDER;
    for (nlohmann::json& ad : *ads) {
        const auto url = ad.is_object() ? ad.find("video_url") : ad.end();
        if (url == ad.end() || !url->is_string()) continue;
        const std::string text = url->get<std::string>();
        if (text.starts_with(placeholder)) *url = m_baseUrl + text.substr(placeholder.size());
    }
}

// Only logs; the records are served either way. It reads m_cache, so the caller must hold the
// mutex. An id shared by two files is reported when the later of them is loaded.
void Content::WarnAboutSharedIds(ContentFamily family, const ContentResources& resources) {
    // The settings document has the one id of its own; others taking it are caught below.
    if (family == ContentFamily::SETTINGS) return;
    const FamilyFile& entry = FileOf(family);
    const auto check = [&](const std::string& id) {
        bool reserved = id == Envelope::SETTINGS_ID;
        for (const char* prefix : Envelope::PLAYER_RECORD_PREFIXES) {
            // rfind with position 0 can match only at the start, so this is a prefix test:
            // "bank-1" matches "bank-", "my-bank-1" does not.
            reserved = reserved || id.rfind(prefix, 0) == 0;
        }
        if (reserved) {
            m_log.Warn(
                fmt::format("content file {}: object id \"{}\" is one the service gives "
                            "its own records (\"settings\", \"bank-\", \"inventory-\", "
                            "\"mutations-\", \"gdpr-\"); the client may mix them up",
                            entry.file, id));
            // One warning is enough for a reserved id; without the return, "settings" would be
            // reported again as shared with the settings family.
            return;
        }
        for (const auto& [other, cached] : m_cache) {
            if (other == family) continue;
            const ContentResources& served = *cached.resources;
            if (served.hits.contains(id) || served.helpers.contains(id)) {
                m_log.Warn(
                    fmt::format("content file {}: object id \"{}\" is also used in {}; "
                                "the client keeps only one record per id",
                                entry.file, id, FileOf(other).file));
            }
        }
    };
    for (const auto& [id, record] : resources.hits.items())
        check(id);
    for (const auto& [id, record] : resources.helpers.items())
        check(id);
}

// Works on a parsed copy of the text and fails only when the whole document is unusable. A bad
// section or record is logged and skipped, and the rest is still served.
std::shared_ptr<const ContentResources> Content::Build(ContentFamily family,
                                                       const std::string& text,
                                                       const std::string& hash,
                                                       std::string& error) {
    const FamilyFile& entry = FileOf(family);
    nlohmann::json doc = ParseJson(text, &error);
    if (doc.is_discarded()) {
        error = "is not valid JSON (" + error + ")";
        return nullptr;
    }
    if (!doc.is_object()) {
        error = "must hold a JSON object";
        return nullptr;
    }

    if (family == ContentFamily::CROSS_PROMOTION) ServeVideosFromHere(doc);

    auto out = std::make_shared<ContentResources>();
    // The stamp is asked for with the hash, not the time of reading, and the same value goes into
    // the records of this version.
    out->stamp = m_stamp(entry.name, hash);
    out->valid = true;

    if (family == ContentFamily::SETTINGS) {
        // The settings document travels without type and id; the client stamps them.
        doc.erase("object_type");
        doc.erase("object_id");
        doc["created_on"] = out->stamp;
        doc["updated_on"] = out->stamp;
        doc["deleted_on"] = 0;
        out->helpers[Envelope::SETTINGS_ID] = std::move(doc);
        return out;
    }

    // One set for all sections of the file, so a helper object cannot reuse the id of a hit
    // either. The first one in table order wins.
    std::set<std::string> ids;
    for (const Section& section : entry.sections) {
        auto value = doc.find(section.key);
        if (value == doc.end() || value->is_null()) continue;
        std::vector<nlohmann::json> records;
        if (section.single && value->is_object()) {
            // A single object becomes a list of one, so the loop below handles both shapes.
            records.push_back(*value);
        } else if (!section.single && value->is_array()) {
            records.assign(value->begin(), value->end());
        } else {
            m_log.Warn(fmt::format("content file {}: \"{}\" must be {}; skipped", entry.file,
                                   section.key, section.single ? "an object" : "a list"));
            continue;
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
            nlohmann::json& record = records[i];
            const auto id = record.is_object() ? record.find("object_id") : record.end();
            if (!record.is_object() || id == record.end() || !id->is_string() ||
                id->get<std::string>().empty()) {
                m_log.Warn(
                    fmt::format("content file {}: \"{}\" entry {} has no \"object_id\"; "
                                "skipped",
                                entry.file, section.key, i));
                continue;
            }
            // Copied out because the record that holds the text is moved away below.
            const std::string objectId = id->get<std::string>();
            if (!ids.insert(objectId).second) {
                m_log.Warn(
                    fmt::format("content file {}: object id \"{}\" is used twice; the "
                                "second is skipped",
                                entry.file, objectId));
                continue;
            }
            record["object_type"] = section.objectType;
            record["created_on"] = out->stamp;
            record["updated_on"] = out->stamp;
            // An integer written in the file is kept, so an editor can mark a record as deleted.
            // The two dates above are overwritten whatever the file says.
            const auto deleted = record.find("deleted_on");
            if (deleted == record.end() || !deleted->is_number_integer()) record["deleted_on"] = 0;
            if (section.hit) {
                // A JSON object does not keep the file's order of records, so the ids are listed
                // separately in the order they were read.
                out->order.push_back(objectId);
                out->hits[objectId] = std::move(record);
            } else {
                out->helpers[objectId] = std::move(record);
            }
        }
    }
    return out;
}

}  // namespace Backend
