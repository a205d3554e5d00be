/*
 * Answers the game's requests from the store and the content files. The methods that write check
 * their arguments completely before changing the player's data, so a refused request leaves no
 * half of itself behind. Those that add stored text under a quota first ask for room; journal
 * uploads, impressions and analytics add the charge once the write is done. Most answers are built
 * as resources with hits by id, an order list and helper objects. Player data is looked up by the
 * caller's own id; where a request also names an id, it must be the same one.
 */
#include "backend/Endpoints.h"

#include "backend/Crypto.h"
#include "backend/JsonStream.h"
#include "backend/JsonText.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <set>

namespace Backend {

namespace {

using nlohmann::json;

// Wall-clock time in milliseconds since the Unix epoch; it can step back when the system clock is
// set.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The unsigned case goes first, because the library also calls unsigned numbers integers.
// 9223372036854775808, one past the signed limit, is refused rather than wrapped to a negative
// number. Fractions such as 1.0 and numbers written as text give nullopt too.
std::optional<std::int64_t> AsInt64(const json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

// Narrows after a range check: 2147483647 passes, 2147483648 gives nullopt instead of wrapping.
std::optional<int> AsInt32(const json& value) {
    const auto wide = AsInt64(value);
    if (!wide || *wide < INT_MIN || *wide > INT_MAX) return std::nullopt;
    return static_cast<int>(*wide);
}

// Optional text argument: absent or null is fine, anything but a text is not.
bool OptionalText(const json& args, const char* key, std::optional<std::string>& out) {
    // `out` stays untouched when the argument is absent or null, so the caller can tell "not sent"
    // from an empty text.
    const auto found = args.find(key);
    if (found == args.end() || found->is_null()) return true;
    if (!found->is_string()) return false;
    out = found->get<std::string>();
    return true;
}

Reply BadArgument(const std::string& what) {
    return Reply::Error(400, "bad argument: " + what);
}

Reply TooMany(const char* what, std::size_t limit) {
    return Reply::Error(413, fmt::format("too many {} (at most {})", what, limit));
}

// Nullopt while there is room; otherwise the refusal: 413 for a quota, 507 for a full
// database.
std::optional<Reply> NoRoom(Store::Room room) {
    switch (room) {
        case Store::Room::PLAYER_FULL:
            return Reply::Error(413, "this player's storage quota is used up");
        case Store::Room::ADDRESS_FULL:
            return Reply::Error(413,
                                "the storage quota of the address this player was made for "
                                "is used up");
        case Store::Room::DATABASE_FULL:
            return Reply::Error(507, "the service's storage is full");
        // Any other value means there is room.
        default:
            return std::nullopt;
    }
}

Reply Forbidden() {
    return Reply::Error(403, "a player may only use its own records");
}

// "en_GB" / "en-GB" carry a region; a bare language code does not.
std::string CountryOf(const std::string& locale) {
    // Takes what follows the first mark if it is exactly two characters. "en-gb" has its mark at 2
    // and 5 - 2 - 1 = 2 characters left, so it gives "GB"; "zh_Hans_CN" has 7 left and gives an
    // empty text.
    const std::size_t mark = locale.find_first_of("_-");
    if (mark == std::string::npos || locale.size() - mark - 1 != 2) return {};
    std::string country = locale.substr(mark + 1);
    for (char& c : country)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return country;
}

}  // namespace

Endpoints::Endpoints(Store& store, Content& content, Logger& log)
    : m_store(store), m_content(content), m_log(log) {}

// Maps each currency code to the amount a new player starts with. Nullopt means no good version of
// the currencies file was ever read, which differs from a good file without currencies: that gives
// an empty object.
std::optional<json> Endpoints::StartingBalances() {
    json balances = json::object();
    const auto currencies = m_content.Get(ContentFamily::CURRENCIES);
    if (!currencies->valid) return std::nullopt;
    for (const auto& [id, currency] : currencies->hits.items()) {
        const auto code = currency.find("code");
        if (code == currency.end() || !code->is_string()) continue;
        const auto gift = currency.find("gifted_at_registration");
        // A currency without a gift starts at 0, and so does one whose gift is not a 32-bit
        // integer.
        const std::optional<int> amount =
            gift != currency.end() ? AsInt32(*gift) : std::optional<int>(0);
        balances[code->get<std::string>()] = amount.value_or(0);
    }
    return balances;
}

// The codes a bank entry may name. As in StartingBalances, nullopt means the catalogue could not
// be read, so the caller does not mistake that for "no code is known".
std::optional<std::set<std::string>> Endpoints::CurrencyCodes() {
    const auto currencies = m_content.Get(ContentFamily::CURRENCIES);
    if (!currencies->valid) return std::nullopt;
    std::set<std::string> codes;
    for (const auto& [id, currency] : currencies->hits.items()) {
        const auto code = currency.find("code");
        if (code != currency.end() && code->is_string()) codes.insert(code->get<std::string>());
    }
    return codes;
}

// Makes a player, or returns the one an earlier identical request made. The order is: check the
// texts, look for the earlier player, ask for room, read the starting balances, then insert. The
// first two steps alone are enough for a repeat, so it is still answered when storage is full or
// the currencies cannot be read.
Reply Endpoints::CreatePlayer(const IncomingRequest& request, const std::string& origin) {
    const json* installField = request.Field("install_id");
    if (installField == nullptr || !installField->is_string() ||
        installField->get<std::string>().empty()) {
        return BadArgument("install_id must be a non-empty text");
    }
    // Anyone may create players, so what one keeps is bounded.
    for (const char* key : {"install_id", "locale", "vendor_id"}) {
        if (request.Text(key).size() > MAX_CREATION_TEXT) {
            return BadArgument(fmt::format("{} is longer than {} bytes", key, MAX_CREATION_TEXT));
        }
    }
    // Groups that are not an object are not measured, since they are not kept either: the row
    // below takes them only as an object.
    if (const json* groups = request.Field("client_ab_groups");
        groups && groups->is_object() && DumpJson(*groups).size() > MAX_AB_GROUPS_BYTES) {
        return BadArgument(
            fmt::format("client_ab_groups is longer than {} bytes", MAX_AB_GROUPS_BYTES));
    }
    const std::string installId = installField->get<std::string>();
    const std::string requestData = request.Text("request_data");
    // The creation is told apart by its whole text; its id only names it in the log.
    std::string requestId;
    if (const json data = ParseJson(requestData); data.is_object()) {
        // The id is supplied by the client and ends up in the log, so one longer than 64 bytes is
        // left out. The creation itself goes on without it.
        if (const auto id = data.find("request_id");
            id != data.end() && id->is_string() && id->get<std::string>().size() <= 64) {
            requestId = id->get<std::string>();
        }
    }

    // A creation whose answer was lost comes again with the same request text: give back the
    // player made the first time instead of a second one.
    const std::string fingerprint =
        requestData.empty() ? std::string() : Crypto::Sha256Hex(installId + "\n" + requestData);
    std::optional<PlayerRow> player;
    // Without request data there is nothing to recognise a repeat by, so the lookup is skipped.
    // The fingerprint covers the install id as well as the request text.
    if (!fingerprint.empty()) player = m_store.FindPlayerByCreation(installId, fingerprint);

    if (!player) {
        // About what the rows take: the texts kept and the record, keys and bank around them.
        const json* groups = request.Field("client_ab_groups");
        // The flat 1024 stands for the record, keys and bank. With an install id of 36 bytes, a
        // locale of 5, a vendor id of 36 and no groups, the size is 36 + 5 + 36 + 0 + 1024 = 1101.
        const auto size = static_cast<std::int64_t>(
            installId.size() + request.Text("locale").size() + request.Text("vendor_id").size() +
            (groups != nullptr ? DumpJson(*groups).size() : 0) + 1024);
        if (auto full = NoRoom(m_store.CreationRoom(origin, size))) return *full;
        // The bank is filled once, at creation: without the currencies its gift would be
        // lost for good, so no player is made until the file can be read.
        const std::optional<json> balances = StartingBalances();
        if (!balances) {
            m_log.Error("no readable currencies content; player creation refused");
            return Reply::Error(500, "cannot create a player now");
        }
        PlayerRow row;
        row.installId = installId;
        row.locale = request.Text("locale");
        if (const json* groups = request.Field("client_ab_groups"); groups && groups->is_object()) {
            row.abGroups = *groups;
        }
        bool inserted = false;
        bool existed = false;
        // A refused insert is tried again with a new id and key, three times at most. A failure of
        // the random source ends the request at once, since an empty id or key must not be stored.
        for (int attempt = 0; attempt < 3 && !inserted; ++attempt) {
            // 12 random bytes make an id of 24 characters, and 32 bytes make a key of 64.
            row.id = Crypto::RandomHex(12);
            row.creationKey = Crypto::RandomHex(32);
            if (row.id.empty() || row.creationKey.empty()) {
                m_log.Error("the random source failed; no player created");
                return Reply::Error(500, "cannot create a player now");
            }
            // Built anew on each attempt, because the document carries the id just drawn.
            row.record = Envelope::Document(row.id, "player", 0, 0);
            row.record.update(json{{"country", CountryOf(row.locale)},
                                   {"push_notification_token", ""},
                                   {"status", "active"},
                                   {"last_active", NowMs()},
                                   {"player_type", "regular_player"},
                                   {"acquisition", json::array()},
                                   {"record_analytics", true},
                                   {"advertising_id", ""},
                                   {"vendor_id", request.Text("vendor_id")},
                                   {"pristine_player", true},
                                   {"facebook_business_token", ""},
                                   {"adjust_id", ""}});
            inserted = m_store.InsertPlayer(row, fingerprint, *balances, &existed, origin);
        }
        if (!inserted) return Reply::Error(500, "cannot create a player now");
        // Two copies of one creation can arrive together and both miss the lookup above. The
        // insert reports through this flag that the player was already there, and the answer is
        // logged as a repeat.
        if (existed) {
            m_log.Info(fmt::format("player creation repeated; answering with player {}", row.id));
        } else {
            m_log.Info(fmt::format("created player {}", row.id));
            if (!requestId.empty()) {
                m_log.Info(fmt::format("applied POST /users request {}", requestId));
            }
        }
        player = std::move(row);
    } else {
        m_log.Info(fmt::format("player creation repeated; answering with player {}", player->id));
    }

    json resources = Envelope::Resources();
    resources["hits"][player->id] = player->record;
    resources["order"].push_back(player->id);
    // Sent for a repeated creation as well, so a client that lost the first answer still gets its
    // key.
    resources["extra_data"] = {{"creation_key", player->creationKey}};
    return Reply::Success(std::move(resources), Envelope::CREATED, "Created");
}

// Shared by GetPlayer and UpdatePlayer, so both answer in the same shape: the player is the one
// hit, and the consent record, if there is one, is a helper object.
json Endpoints::PlayerReply(const std::string& playerId, const json& record) {
    json resources = Envelope::Resources();
    resources["hits"][playerId] = record;
    resources["order"].push_back(playerId);
    // The consent record rides along, so the client's consent state follows every player answer.
    if (const auto consent = m_store.ConsentRecord(playerId)) {
        json doc = Envelope::Document(ConsentId(playerId), "gdpr_consent_record",
                                      consent->createdOn, consent->updatedOn);
        doc["consents"] = consent->body;
        resources["helper_objects"][ConsentId(playerId)] = std::move(doc);
    }
    return resources;
}

// The player_ids list is optional, but each id in it must be the caller's own, so it can repeat
// the caller and never widen the answer. An empty list passes.
Reply Endpoints::GetPlayer(const Caller& caller, const std::string& objectId) {
    if (objectId != caller.playerId) return Forbidden();
    if (const auto ids = caller.args.find("player_ids"); ids != caller.args.end()) {
        if (!ids->is_array()) return BadArgument("player_ids must be a list");
        if (ids->size() > MAX_PLAYER_IDS) return TooMany("player ids", MAX_PLAYER_IDS);
        for (const json& id : *ids) {
            if (!id.is_string()) return BadArgument("player_ids must hold texts");
            if (id.get<std::string>() != caller.playerId) return Forbidden();
        }
    }
    // The caller's id may have no stored player; that is answered as 401, the same as in
    // UpdatePlayer.
    const auto player = m_store.FindPlayer(caller.playerId);
    if (!player) return Reply::Error(401, "unknown player");
    return Reply::Success(PlayerReply(player->id, player->record));
}

// First collects the wanted changes from the arguments, then applies them in one callback that the
// store runs on the player's record. A bad argument is found before the store is touched.
Reply Endpoints::UpdatePlayer(const Caller& caller, const std::string& objectId) {
    if (objectId != caller.playerId) return Forbidden();

    // Argument -> player key. The facebook login texts and "name" have no place in the record.
    static constexpr std::pair<const char*, const char*> FIELDS[] = {
        {"country", "country"},
        {"push_notification_token", "push_notification_token"},
        {"advertising_id", "advertising_id"},
        {"vendor_id", "vendor_id"},
        {"adjust_id", "adjust_id"},
        {"facebook_business_token", "facebook_business_token"},
    };
    // These are still checked for their type, so a wrong one is refused although its value is
    // dropped.
    static constexpr const char* IGNORED[] = {"name", "facebook_id", "facebook_auth_code"};

    std::vector<std::pair<std::string, std::string>> changes;
    for (const auto& [arg, key] : FIELDS) {
        std::optional<std::string> value;
        if (!OptionalText(caller.args, arg, value))
            return BadArgument(fmt::format("{} must be a text", arg));
        // An argument that was not sent leaves the field as it is, while an empty text is a value
        // and clears it.
        if (value) changes.emplace_back(key, *value);
    }
    for (const char* arg : IGNORED) {
        std::optional<std::string> value;
        if (!OptionalText(caller.args, arg, value))
            return BadArgument(fmt::format("{} must be a text", arg));
    }
    std::optional<json> acquisition;
    if (const auto found = caller.args.find("acquisition");
        found != caller.args.end() && !found->is_null()) {
        if (!found->is_object()) return BadArgument("acquisition must be an object");
        // The entry gets the same five keys whatever was sent, with "" for those absent or null.
        // {"status": "a"} and {"status": "a", "source": null} so become equal, and the comparison
        // with the stored entries below can recognise a repeat.
        json entry = json::object();
        for (const char* key : {"status", "source", "source_hash", "campaign", "campaign_hash"}) {
            std::optional<std::string> value;
            if (!OptionalText(*found, key, value)) {
                return BadArgument(fmt::format("acquisition {} must be a text", key));
            }
            entry[key] = value.value_or("");
        }
        acquisition = std::move(entry);
    }

    // The callback edits the record in place, and its result tells the store whether anything
    // changed. The captured values are used during this call.
    const auto record = m_store.UpdatePlayer(caller.playerId, [&](json& player) {
        bool changed = false;
        for (const auto& [key, value] : changes) {
            // A missing field counts as empty here, so sending "" for it is no change.
            if (player.value(key, std::string()) != value) {
                player[key] = value;
                changed = true;
            }
        }
        if (acquisition) {
            // The index operator adds a null when the key is missing; the next line turns that, or
            // any other value that is not a list, into an empty list.
            json& list = player["acquisition"];
            if (!list.is_array()) list = json::array();
            bool known = false;
            for (const json& entry : list)
                known = known || entry == *acquisition;
            if (!known) {
                list.push_back(*acquisition);
                changed = true;
            }
        }
        // Moves only with a real change, so an update that is sent again leaves the record as it
        // was.
        if (changed) player["last_active"] = NowMs();
        return changed;
    });
    if (!record) return Reply::Error(401, "unknown player");
    return Reply::Success(PlayerReply(caller.playerId, *record), Envelope::UPDATED, "Updated");
}

json Endpoints::BankRecord(const std::string& playerId, const DocumentRow& bank) {
    json doc = Envelope::Document(BankId(playerId), "bank", bank.createdOn, bank.updatedOn);
    doc["balances"] = bank.body;
    return doc;
}

// Has the same shape as the bank document, but also carries the player's id as a field.
json Endpoints::InventoryRecord(const std::string& playerId, const DocumentRow& inventory) {
    json doc = Envelope::Document(InventoryId(playerId), "base_inventory", inventory.createdOn,
                                  inventory.updatedOn);
    doc["balances"] = inventory.body;
    doc["player_id"] = playerId;
    return doc;
}

// Takes no object id from the request, so there is nothing to compare with the caller: the bank is
// the caller's by construction. GetInventory works the same way.
Reply Endpoints::GetBank(const Caller& caller) {
    json resources = Envelope::Resources();
    resources["hits"][BankId(caller.playerId)] =
        BankRecord(caller.playerId, m_store.Bank(caller.playerId));
    resources["order"].push_back(BankId(caller.playerId));
    return Reply::Success(std::move(resources));
}

Reply Endpoints::GetInventory(const Caller& caller) {
    json resources = Envelope::Resources();
    resources["hits"][InventoryId(caller.playerId)] =
        InventoryRecord(caller.playerId, m_store.Inventory(caller.playerId));
    resources["order"].push_back(InventoryId(caller.playerId));
    return Reply::Success(std::move(resources));
}

// Applies an upload of the client's journal of bank and inventory changes. It checks the whole
// queue, marks the entries that will change nothing, asks for room for the new descriptions, lets
// the store apply the entries in one call and answers with the index reached. An entry with a
// wrong shape refuses the whole upload, while one with an unknown type or currency is
// acknowledged. Without a queue the call still runs and reports the present index.
Reply Endpoints::PartialOnlineData(const Caller& caller) {
    std::vector<MutationEntry> entries;
    std::set<int> unknownCodes;  // entries for a currency the catalogue does not have
    if (const auto queue = caller.args.find("queue");
        queue != caller.args.end() && !queue->is_null()) {
        if (!queue->is_array()) return BadArgument("queue must be a list");
        // A longer journal is not refused (it would be refused again on every re-send): the
        // first MAX_RECORDS new entries are applied and the answer's index tells the client
        // to send the rest.
        for (std::size_t i = 0; i < queue->size(); ++i) {
            const json& item = (*queue)[i];
            const std::string where = fmt::format("queue entry {}", i);
            if (!item.is_object()) return BadArgument(where + " must be an object");
            MutationEntry entry;
            // Required for each entry: the index is what separates entries already applied from
            // new ones.
            const auto index =
                item.contains("mutation_index") ? AsInt32(item["mutation_index"]) : std::nullopt;
            if (!index) return BadArgument(where + ": mutation_index must be a 32-bit integer");
            entry.index = *index;
            // A missing object_type or one that is not a text becomes an empty text and is refused
            // by the check below.
            const std::string objectType = item.value("object_type", json()).is_string()
                                               ? item["object_type"].get<std::string>()
                                               : std::string();
            if (objectType != "bank" && objectType != "base_inventory") {
                return BadArgument(where + ": object_type must be \"bank\" or \"base_inventory\"");
            }
            entry.bank = objectType == "bank";
            const auto params = item.find("parameters");
            if (params == item.end() || !params->is_object()) {
                return BadArgument(where + ": parameters must be an object");
            }
            const auto type = params->find("type");
            // The type has an upper limit but may be empty; an empty one is handled like an
            // unknown type further down.
            if (type == params->end() || !type->is_string() ||
                type->get<std::string>().size() > MAX_CODE_LENGTH) {
                return BadArgument(fmt::format("{}: type must be a text of at most {} bytes", where,
                                               MAX_CODE_LENGTH));
            }
            entry.type = type->get<std::string>();
            const auto amount =
                params->contains("amount") ? AsInt32((*params)["amount"]) : std::nullopt;
            if (!amount) return BadArgument(where + ": amount must be a 32-bit integer");
            entry.amount = *amount;
            std::optional<std::string> description;
            if (!OptionalText(*params, "description", description)) {
                return BadArgument(where + ": description must be a text");
            }
            entry.description = description.value_or("");
            if (entry.description.size() > MAX_DESCRIPTION_LENGTH) {
                return BadArgument(fmt::format("{}: description is longer than {} bytes", where,
                                               MAX_DESCRIPTION_LENGTH));
            }
            // The target decides which key names the thing being changed, and the error message
            // below names that same key.
            const char* codeKey = entry.bank ? "currency_code" : "item_code";
            const auto code = params->find(codeKey);
            if (code == params->end() || !code->is_string() || code->get<std::string>().empty() ||
                code->get<std::string>().size() > MAX_CODE_LENGTH) {
                return BadArgument(
                    fmt::format("{}: {} must be a non-empty text of at most {} bytes", where,
                                codeKey, MAX_CODE_LENGTH));
            }
            entry.code = code->get<std::string>();
            // Logged once for the upload, below: a line an entry came back on every re-send.
            if (entry.type != "transaction") entry.applies = false;
            entries.push_back(std::move(entry));
        }
    }

    // Both stay false when the argument is absent, and names other than these two are ignored.
    // They affect the answer, not what is applied.
    bool returnBank = false;
    bool returnInventory = false;
    if (const auto types = caller.args.find("returned_object_types");
        types != caller.args.end() && !types->is_null()) {
        if (!types->is_array()) return BadArgument("returned_object_types must be a list");
        for (const json& type : *types) {
            if (!type.is_string()) return BadArgument("returned_object_types must hold texts");
            returnBank = returnBank || type == "bank";
            returnInventory = returnInventory || type == "base_inventory";
        }
    }

    // A bank holds the catalogue's currencies only. An entry for another code is still
    // acknowledged (refused, it would come back with every upload) but changes nothing.
    const bool anyBankEntry =
        std::any_of(entries.begin(), entries.end(), [](const MutationEntry& e) { return e.bank; });
    // The catalogue is read only when a bank entry needs it, so an upload with inventory entries
    // alone works even when the currencies are unreadable.
    if (anyBankEntry) {
        const auto codes = CurrencyCodes();
        // Refused as a server error instead of treating the codes as unknown: acknowledged entries
        // would be passed over for good, and the player would lose those changes.
        if (!codes) {
            m_log.Error("no readable currencies content; journal upload refused");
            return Reply::Error(500, "cannot apply the journal now");
        }
        for (MutationEntry& entry : entries) {
            // Inventory entries and entries already set aside for their type are passed over, so
            // unknownCodes holds just those set aside for their currency. The warning below relies
            // on that.
            if (!entry.bank || !entry.applies || codes->count(entry.code) > 0) continue;
            entry.applies = false;
            unknownCodes.insert(entry.index);
        }
    }
    // Entries applied before come again with every re-send; only those past this index are
    // new in this upload.
    const json stateBody = m_store.MutationState(caller.playerId).body;
    // A state that holds no number yet counts as 0, so entries from index 1 up are new.
    const int before = stateBody.is_number_integer() ? stateBody.get<int>() : 0;
    std::int64_t charged = 0;
    for (const MutationEntry& entry : entries) {
        // Only new entries are charged, by the bytes of their description. With 7 applied before
        // and entries 6, 7 and 8 carrying 10 bytes each, the charge is 10.
        if (entry.index > before) charged += static_cast<std::int64_t>(entry.description.size());
    }
    // An upload that adds no text skips the check, so balances can still change when the storage
    // is used up.
    if (charged > 0) {
        if (auto full = NoRoom(m_store.StorageRoom(caller.playerId, charged))) return *full;
    }
    struct Unapplied {
        int index;
        std::string what;
    };
    // Gathered before the store call because the entries are moved into it. Entries at or below
    // the earlier index are left out, so a re-send does not log them again.
    std::vector<Unapplied> unapplied;
    for (const MutationEntry& entry : entries) {
        if (entry.applies || entry.index <= before) continue;
        unapplied.push_back({entry.index, unknownCodes.count(entry.index) > 0
                                              ? "currency \"" + entry.code + "\""
                                              : "type \"" + entry.type + "\""});
    }

    // Everything in the answer comes from the upload's own transaction: read afterwards, a
    // concurrent upload could pair this index with another upload's stamps or balances.
    const MutationResult result = m_store.ApplyMutations(caller.playerId, std::move(entries),
                                                         MAX_RECORDS, MAX_INVENTORY_CODES);
    // Added after the store call, so an upload that ends in an exception there is not charged.
    if (charged > 0) m_store.AddStorage(caller.playerId, charged);
    // Entries past the index reached were not taken this time and will come with a later upload;
    // they are logged then. If the store stops at 1000, a set-aside entry 1001 is dropped here.
    std::erase_if(unapplied, [&](const Unapplied& u) { return u.index > result.currentIndex; });
    if (!unapplied.empty()) {
        m_log.Warn(fmt::format(
            "player {}: {} journal entries acknowledged without a change (an "
            "unknown type or a currency the catalogue does not have), first "
            "entry {} with {}",
            caller.playerId, unapplied.size(), unapplied.front().index, unapplied.front().what));
    }
    // These were set aside by the store, which knows the inventory's contents, so they are counted
    // in its result and not in the list above.
    if (result.overInventoryCodes > 0) {
        m_log.Warn(
            fmt::format("player {}: {} journal entries name an item past the {} different "
                        "items an inventory holds; acknowledged without a change",
                        caller.playerId, result.overInventoryCodes, MAX_INVENTORY_CODES));
    }

    json resources = Envelope::Resources();
    const std::string id = MutationsId(caller.playerId);
    json history = Envelope::Document(id, "mutation_history_data", result.state.createdOn,
                                      result.state.updatedOn);
    // Tells the client how far its journal has been taken; what lies beyond this index is still to
    // be sent.
    history["current_mutation_index"] = result.currentIndex;
    resources["hits"][id] = std::move(history);
    resources["order"].push_back(id);
    // Bank and inventory go in as helper objects beside the history, which is the one hit. Their
    // balances come from the same result as the index, so the three belong together.
    if (returnBank) {
        resources["helper_objects"][BankId(caller.playerId)] =
            BankRecord(caller.playerId, result.bank);
    }
    if (returnInventory) {
        resources["helper_objects"][InventoryId(caller.playerId)] =
            InventoryRecord(caller.playerId, result.inventory);
    }
    return Reply::Success(std::move(resources));
}

// Stores the player's consent answers and returns the full consent record. The list is checked to
// its end first, so one malformed element keeps the others from being stored. An empty list
// changes nothing and simply returns the present record.
Reply Endpoints::UpdateConsent(const Caller& caller) {
    const auto list = caller.args.find("consent_list");
    if (list == caller.args.end() || !list->is_array()) {
        return BadArgument("consent_list must be a list");
    }
    if (list->size() > MAX_CONSENTS) return TooMany("consents", MAX_CONSENTS);
    std::vector<ConsentElement> elements;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& item = (*list)[i];
        const std::string where = fmt::format("consent {}", i);
        if (!item.is_object()) return BadArgument(where + " must be an object");
        ConsentElement element;
        const auto id = item.find("consent_id");
        if (id == item.end() || !id->is_string() || id->get<std::string>().empty()) {
            return BadArgument(where + ": consent_id must be a non-empty text");
        }
        element.consentId = id->get<std::string>();
        const auto status = item.find("status");
        if (status == item.end() || !status->is_string() ||
            (*status != "consented" && *status != "refused" && *status != "admin_revoked")) {
            return BadArgument(where + ": status must be \"consented\" or \"refused\"");
        }
        element.status = status->get<std::string>();
        // Required, and read as 64 bits: a time in milliseconds does not fit into 32.
        const auto time =
            item.contains("device_time") ? AsInt64(item["device_time"]) : std::nullopt;
        if (!time) return BadArgument(where + ": device_time must be an integer");
        element.deviceTime = *time;
        elements.push_back(std::move(element));
    }
    // One element at a time, so the log can say which of them changed anything.
    for (const ConsentElement& element : elements) {
        // The store takes a list, so each element is passed as a list of one. Its answer for that
        // element becomes "changed" or "repeat" in the consent log.
        const bool changed = m_store.UpsertConsents(caller.playerId, {element});
        m_consentLog.Add(
            {caller.playerId, element.consentId, element.status, element.deviceTime, changed});
    }

    json resources = Envelope::Resources();
    // Read back after the writes, so the answer holds the stored consents as a whole and not just
    // the elements sent. A player without a record gets an answer with no hits.
    if (const auto consent = m_store.ConsentRecord(caller.playerId)) {
        const std::string id = ConsentId(caller.playerId);
        json doc =
            Envelope::Document(id, "gdpr_consent_record", consent->createdOn, consent->updatedOn);
        doc["consents"] = consent->body;
        resources["hits"][id] = std::move(doc);
        resources["order"].push_back(id);
    }
    return Reply::Success(std::move(resources), Envelope::UPDATED, "Updated");
}

// The cached content is shared and constant, so its parts are copied into the answer. A family
// that never had a good version gives empty parts and still a success.
Reply Endpoints::ServeContent(ContentFamily family) {
    const auto content = m_content.Get(family);
    json resources = Envelope::Resources();
    resources["hits"] = content->hits;
    resources["order"] = content->order;
    resources["helper_objects"] = content->helpers;
    return Reply::Success(std::move(resources));
}

// Records that an ad was shown. All arguments are optional: a missing text is stored as empty, and
// a missing time keeps the row's default. What is sent must have the right type and stay within
// the size limits.
Reply Endpoints::AdImpression(const Caller& caller) {
    ImpressionRow row;
    row.playerId = caller.playerId;
    std::optional<std::string> vendor, ildr, uniqueId;
    if (!OptionalText(caller.args, "vendor_id", vendor))
        return BadArgument("vendor_id must be a text");
    if (!OptionalText(caller.args, "ildr_response", ildr)) {
        return BadArgument("ildr_response must be a text");
    }
    if (!OptionalText(caller.args, "client_unique_id", uniqueId)) {
        return BadArgument("client_unique_id must be a text");
    }
    if (const auto time = caller.args.find("device_time_ms");
        time != caller.args.end() && !time->is_null()) {
        const auto value = AsInt64(*time);
        if (!value) return BadArgument("device_time_ms must be an integer");
        row.deviceTimeMs = *value;
    }
    row.vendorId = vendor.value_or("");
    row.ildrResponse = ildr.value_or("");
    row.clientUniqueId = uniqueId.value_or("");
    // The two id fields share one limit, while the response text has its own below.
    if (row.vendorId.size() > MAX_IMPRESSION_FIELD_LENGTH ||
        row.clientUniqueId.size() > MAX_IMPRESSION_FIELD_LENGTH) {
        return BadArgument(fmt::format("vendor_id and client_unique_id take at most {} bytes",
                                       MAX_IMPRESSION_FIELD_LENGTH));
    }
    if (row.ildrResponse.size() > MAX_ILDR_RESPONSE_BYTES) {
        return BadArgument(
            fmt::format("ildr_response is longer than {} bytes", MAX_ILDR_RESPONSE_BYTES));
    }
    // The three texts are what counts towards the quota: 36 bytes of vendor id, 200 of response
    // and 20 of unique id make 256.
    const auto charged = static_cast<std::int64_t>(row.vendorId.size() + row.ildrResponse.size() +
                                                   row.clientUniqueId.size());
    if (auto full = NoRoom(m_store.StorageRoom(caller.playerId, charged))) return *full;
    // The request's hash is passed along with the row. The quota is charged only when the store
    // reports that it added something, and the client gets the same success either way.
    if (m_store.AddImpression(caller.requestHash, row))
        m_store.AddStorage(caller.playerId, charged);
    return Reply::Success(Envelope::Resources(), Envelope::CREATED, "Created");
}

// Stores a batch of events for the player, or none of them: each event is checked and measured
// before the first write. A batch that was already stored is answered like a new one but not
// charged again.
Reply Endpoints::AnalyticsEvents(const Caller& caller) {
    const auto events = caller.args.find("events");
    if (events == caller.args.end() || !events->is_array()) {
        return BadArgument("events must be a list");
    }
    if (events->size() > MAX_RECORDS) return TooMany("events", MAX_RECORDS);
    std::int64_t charged = 0;
    for (const json& event : *events) {
        if (!event.is_object()) return BadArgument("every event must be an object");
        // The type may be missing or something other than a text; the limit applies when it is a
        // text.
        if (const auto type = event.find("event_type");
            type != event.end() && type->is_string() &&
            type->get<std::string>().size() > MAX_EVENT_TYPE_LENGTH) {
            return BadArgument(
                fmt::format("event_type is longer than {} bytes", MAX_EVENT_TYPE_LENGTH));
        }
        // The size is that of the event written out again as JSON, so spaces in the request do not
        // count towards the quota.
        const std::size_t size = DumpJson(event).size();
        if (const auto params = event.find("parameters");
            params != event.end() && DumpJson(*params).size() > MAX_EVENT_PARAMETERS_BYTES) {
            // Parameters have a limit of their own inside the event, and any JSON value is
            // accepted for them.
            return BadArgument(fmt::format("an event's parameters are longer than {} bytes",
                                           MAX_EVENT_PARAMETERS_BYTES));
        }
        charged += static_cast<std::int64_t>(size);
    }
    if (auto full = NoRoom(m_store.StorageRoom(caller.playerId, charged))) return *full;
    bool force = false;
    if (const auto flag = caller.args.find("force_record_analytics");
        flag != caller.args.end() && !flag->is_null()) {
        if (!flag->is_boolean()) return BadArgument("force_record_analytics must be a bool");
        force = flag->get<bool>();
    }
    // Batches are re-sent after restarts: the signed text identifies one batch.
    if (!m_store.AddAnalyticsBatch(caller.playerId, caller.requestHash, *events, force)) {
        m_log.Info(fmt::format("player {}: analytics batch received again; not stored twice",
                               caller.playerId));
    } else {
        // Charged only in this branch, so a batch that comes twice uses the quota once.
        m_store.AddStorage(caller.playerId, charged);
    }
    return Reply::Success(Envelope::Resources(), Envelope::CREATED, "Created");
}

// Takes a bare body of JSON objects one after another, without a caller, so nothing is charged to
// a player. The size limit comes first, because splitting and parsing cost time in proportion to
// the body.
Reply Endpoints::TypedEvents(const std::string& body) {
    if (body.size() > MAX_TYPED_EVENTS_BYTES) {
        return Reply::Error(
            413, fmt::format("the event records are longer than {} bytes", MAX_TYPED_EVENTS_BYTES));
    }
    // The body size is bounded, so splitting without a count limit is cheap.
    const auto pieces = JsonStream::SplitObjects(body, SIZE_MAX);
    if (!pieces) return Reply::Error(400, "the body is not a run of JSON objects");
    // Checked after splitting but before parsing, so a body with too many records is refused
    // without parsing each of them.
    if (pieces->size() > MAX_RECORDS) return TooMany("event records", MAX_RECORDS);
    std::vector<std::string> records;
    records.reserve(pieces->size());
    for (const std::string_view piece : *pieces) {
        // Parsing only proves that the piece is a JSON object. What gets stored is the piece's own
        // text, so its spacing and number forms stay as sent.
        const json parsed = ParseJson(piece);
        if (parsed.is_discarded() || !parsed.is_object()) {
            return Reply::Error(400, "an event record is not a JSON object");
        }
        if (piece.size() > MAX_TYPED_EVENT_BYTES) {
            return Reply::Error(
                413, fmt::format("an event record is longer than {} bytes", MAX_TYPED_EVENT_BYTES));
        }
        // The pieces are views into the body, so each is copied into a text of its own for the
        // store.
        records.emplace_back(piece);
    }
    // The hash of the whole body identifies the batch. A repeat therefore has to match byte for
    // byte; the same records in another order count as a new batch.
    if (!m_store.AddTypedEvents(Crypto::Sha256Hex(body), records)) {
        m_log.Info(
            fmt::format("typed events: a batch of {} records received again; not stored "
                        "twice",
                        records.size()));
    }
    // The receipt: how many records of the body are kept (a repeat counts them again), so an
    // uploader can tell a taken batch from any other success.
    Reply reply;
    reply.plain = true;
    reply.resources = {{"received", records.size()}};
    return reply;
}

}  // namespace Backend
