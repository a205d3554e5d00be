/*
 * Checks how the service turns a folder of JSON files into the records its endpoints hand out, and
 * what happens when those files are edited, damaged or missing. Most tests ask over HTTP as the
 * fixture's player, and those that change files work on a temporary copy, so the shipped folder
 * stays as it is. Time stamps tie many checks together: updated_on must hold still while the
 * content is the same, even over a restart on the same data, and grow when it changes. The last
 * test leaves HTTP out and reads a Content object from several threads while its file is being
 * replaced.
 */
#include "PackagedPaths.h"
#include "backend/Content.h"
#include "backend/Envelope.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace BackendTest {
namespace {

namespace fs = std::filesystem;

// Binary mode writes the bytes as given, with no newline translation, and trunc drops what the
// file held before. The stream closes on return, so a request made next can read the whole text.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A file that can't be opened gives an empty string, which json::parse then rejects by throwing.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ContentTest : public ServiceFixture {
protected:
    // The base class has to set up first, since the player is created through its m_client.
    void SetUp() override {
        ServiceFixture::SetUp();
        m_player = m_client.CreatePlayer();
    }

    // Serves a private copy of the shipped content, which the test may edit.
    void UseContentCopy() {
        m_content = m_dir.Path() / "content";
        fs::copy(POLICE_BACKEND_CONTENT_DIR, m_content, fs::copy_options::recursive);
        Backend::ServiceOptions options = BaseOptions();
        options.contentDir = m_content;
        options.dataDir = m_dir.Path() / "data";
        Restart(options);
        // The service now runs over another data folder than the one SetUp used, so the requests
        // need a player created there.
        m_player = m_client.CreatePlayer();
    }

    // Makes a new request on each call, so an edit between two calls can show up in the second.
    // The status check is an EXPECT because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    json Resources(const std::string& endpoint) {
        const HttpResult result = m_client.Get(endpoint, m_player);
        EXPECT_EQ(result.status, 200) << result.body;
        return Inner(result)["resources"];
    }

    std::int64_t SettingsTime() {
        return Resources("games-settings")["helper_objects"]["settings"]["updated_on"];
    }

    Player m_player;
    TempDir m_dir;
    // Empty until a test points it at its own copy of the content.
    fs::path m_content;
};

TEST_F(ContentTest, SettingsComeAsTheSettingsHelperOfTheDunmarGame) {
    const json resources = Resources("games-settings");
    // The settings are a single document sent as a helper, so there are no hits and nothing to
    // order.
    EXPECT_TRUE(resources["hits"].empty());
    EXPECT_TRUE(resources["order"].empty());
    const json& settings = resources["helper_objects"]["settings"];
    EXPECT_EQ(settings["gameID"], "dunmar");
    EXPECT_EQ(settings["gameplaySettings"]["skipDrivingGame"], false);
    // Unlike the records of the families tested below, the settings carry no type or id inside;
    // the key they are filed under is all that names them.
    EXPECT_FALSE(settings.contains("object_type"));
    EXPECT_FALSE(settings.contains("object_id"));
    EXPECT_TRUE(settings["updated_on"].is_number_integer());
    EXPECT_EQ(settings["deleted_on"], 0);
}

TEST_F(ContentTest, SettingsUpdatedOnGrowsWhenTheFileChangesAndOnlyThen) {
    UseContentCopy();
    const std::int64_t first = SettingsTime();
    EXPECT_EQ(SettingsTime(), first);

    json settings = json::parse(ReadFile(m_content / "settings.json"));
    settings["gameplaySettings"]["baseEarnings"] = 150;
    WriteFile(m_content / "settings.json", settings.dump(2));
    // Nothing restarts between the write and this request, so the service has to notice the
    // changed file by itself.
    const std::int64_t second = SettingsTime();
    EXPECT_GT(second, first);
    EXPECT_EQ(
        Resources(
            "games-settings")["helper_objects"]["settings"]["gameplaySettings"]["baseEarnings"],
        150);

    // A restart over the same data and content keeps the time: nothing changed.
    Backend::ServiceOptions options = BaseOptions();
    // The options are set by hand because UseContentCopy would copy onto a folder that is already
    // filled, and fs::copy without an overwrite option fails on files that exist.
    options.contentDir = m_content;
    options.dataDir = m_dir.Path() / "data";
    Restart(options);
    m_player = m_client.CreatePlayer();
    EXPECT_EQ(SettingsTime(), second);
}

TEST_F(ContentTest, LevelsComeInPlayOrderWithTheirOrderRecord) {
    const json resources = Resources("dunmar/levels");
    // Has to stop the test on a wrong size, since the loop indexes ten entries and reading a const
    // json array past its end is undefined.
    ASSERT_EQ(resources["order"].size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        const json& level = resources["hits"][resources["order"][i].get<std::string>()];
        EXPECT_EQ(level["object_type"], "dunmar_level");
        // Index 0 must be level_1 and index 9 level_10. Sorting by name as text would put level_10
        // right after level_1 and fail at index 1.
        EXPECT_EQ(level["client_id"], "level_" + std::to_string(i + 1));
    }
    ASSERT_EQ(resources["helper_objects"].size(), 1u);
    const json& order = resources["helper_objects"].begin().value();
    EXPECT_EQ(order["object_type"], "level_order");
    EXPECT_EQ(order["ordered_level_ids"], resources["order"]);
}

// One row of the table below. helperTypes is compared as a whole set, so a helper type too many
// fails the row just as a missing one does.
struct FamilyCase {
    const char* endpoint;
    const char* hitType;
    std::set<std::string> helperTypes;
};

// gtest finds this overload through the argument's namespace and prints the endpoint in its
// messages instead of the struct's raw bytes.
void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.endpoint;
}

class ContentFamilyTest : public ContentTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(ContentFamilyTest, RecordsCarryTheirTypeIdAndTimes) {
    const FamilyCase& c = GetParam();
    const json resources = Resources(c.endpoint);
    // With an empty order the loop would run zero times and the record checks would pass without
    // looking at anything.
    ASSERT_FALSE(resources["order"].empty());
    // Catches a record that is among the hits but was left out of the order, which the loop alone
    // would not visit.
    EXPECT_EQ(resources["order"].size(), resources["hits"].size());
    for (const json& id : resources["order"]) {
        const json& record = resources["hits"][id.get<std::string>()];
        EXPECT_EQ(record["object_type"], c.hitType);
        EXPECT_EQ(record["object_id"], id);
        EXPECT_TRUE(record["updated_on"].is_number_integer());
        EXPECT_TRUE(record["created_on"].is_number_integer());
        EXPECT_EQ(record["deleted_on"], 0);
    }
    std::set<std::string> helperTypes;
    for (const auto& [id, record] : resources["helper_objects"].items()) {
        EXPECT_EQ(record["object_id"], id);
        helperTypes.insert(record["object_type"].get<std::string>());
    }
    EXPECT_EQ(helperTypes, c.helperTypes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentFamilyTest,
    ::testing::Values(
        FamilyCase{"currencies", "currency", {}},
        FamilyCase{"inventory-items",
                   "inventory_item",
                   {"inventory_group", "inventory_item_category", "item_rarity"}},
        FamilyCase{"products", "product", {"product_category", "product_special_offer"}},
        FamilyCase{"cross-promotion", "cross_promotion_ad", {"cross_promotion_location"}},
        FamilyCase{"xpromo/query", "xpromo_creative", {"xpromo_struct"}},
        FamilyCase{"dunmar/levels", "dunmar_level", {"level_order"}}),
    [](const ::testing::TestParamInfo<FamilyCase>& info) {
        // gtest takes only letters, digits and underscores in these names, so "xpromo/query"
        // becomes "xpromo_query". The cast is needed because isalnum is undefined for the negative
        // values a plain char can hold.
        std::string name = info.param.endpoint;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(ContentTest, ShippedCatalogueHangsTogether) {
    const json currencies = Resources("currencies")["hits"];
    std::set<std::string> codes;
    for (const auto& [id, currency] : currencies.items())
        codes.insert(currency["code"]);
    EXPECT_TRUE(codes.count("coins"));

    const json items = Resources("inventory-items")["hits"];
    std::set<std::string> itemCodes;
    for (const auto& [id, item] : items.items())
        itemCodes.insert(item["code"]);

    // Every car upgrade is sold for a known currency and grants a known item.
    int upgrades = 0;
    const json products = Resources("products")["hits"];
    for (const auto& [id, product] : products.items()) {
        if (product["product_type"] != "car_upgrade") continue;
        ++upgrades;
        // Products name their currency and their item by code, not by object id, so both are
        // looked up in the code sets built above.
        EXPECT_TRUE(codes.count(product["costs"][0]["related_code"])) << id;
        EXPECT_TRUE(itemCodes.count(product["side_effects"][0]["related_code"])) << id;
    }
    // Keeps the loop from passing on a catalogue where few or no products are car upgrades, as the
    // checks inside it would then hardly run.
    EXPECT_GE(upgrades, 5);

    const json promotion = Resources("cross-promotion");
    for (const auto& [id, ad] : promotion["hits"].items()) {
        // An ad points at its location by the key the helper is filed under, not by a code as
        // products do.
        EXPECT_TRUE(promotion["helper_objects"].contains(ad["location_id"])) << id;
    }
}

// The promotion videos are the service's own files, and its port changes from run to run.
TEST_F(ContentTest, PromotionVideosAreServedAtTheServicesOwnAddress) {
    // The shipped videos all come from the service.
    const json shipped = Resources("cross-promotion")["hits"];
    for (const auto& [id, ad] : shipped.items()) {
        const std::string url = ad["video_url"];
        EXPECT_TRUE(url.empty() || url.starts_with(m_service.BaseUrl())) << id << ": " << url;
    }

    UseContentCopy();
    auto edited = json::parse(ReadFile(m_content / "cross-promotion.json"));
    // Three cases follow: a placeholder at the start is replaced by the service's address, one
    // further inside the text stays as written, and a value that is not a string passes through
    // unchanged.
    edited["ads"][0]["video_url"] = "${base}files/a.mp4";
    edited["ads"][1]["video_url"] = "https://elsewhere.example/${base}b.mp4";
    edited["ads"][2]["video_url"] = 7;
    WriteFile(m_content / "cross-promotion.json", edited.dump());

    const json hits = Resources("cross-promotion")["hits"];
    EXPECT_EQ(hits[edited["ads"][0]["object_id"].get<std::string>()]["video_url"],
              m_service.BaseUrl() + "files/a.mp4");
    EXPECT_EQ(hits[edited["ads"][1]["object_id"].get<std::string>()]["video_url"],
              "https://elsewhere.example/${base}b.mp4");
    EXPECT_EQ(hits[edited["ads"][2]["object_id"].get<std::string>()]["video_url"], 7);

    // On another port the same file is a newer version, or the client would keep the old
    // addresses.
    const std::string first = edited["ads"][0]["object_id"];
    const int oldPort = m_service.Port();
    Backend::ServiceOptions options = BaseOptions();
    options.contentDir = m_content;
    options.dataDir = m_dir.Path() / "data";
    // A restart may get the same port again. The addresses would then be the same and the time
    // would have no reason to grow, so it restarts until the port differs.
    do {
        Restart(options);
    } while (m_service.Port() == oldPort);
    m_player = m_client.CreatePlayer();
    const json moved = Resources("cross-promotion")["hits"][first];
    EXPECT_EQ(moved["video_url"], m_service.BaseUrl() + "files/a.mp4");
    EXPECT_GT(moved["updated_on"].get<std::int64_t>(),
              hits[first]["updated_on"].get<std::int64_t>());
}

// One way to spoil a content file. The test runs damage on two files with different contents, so
// it must work from the path alone.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path& file)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class ContentDamageTest : public ContentTest, public ::testing::WithParamInterface<DamageCase> {};

// An editor saving, or a slip in an edit, must not empty a family the client has cached.
TEST_P(ContentDamageTest, ADamagedFileKeepsTheVersionReadBeforeWhileTheRestWorks) {
    UseContentCopy();
    // Read while the files are still good: these requests give the service a version to fall back
    // on and the test something to compare with.
    const json before = Resources("products");
    const json currenciesBefore = Resources("currencies");
    ASSERT_FALSE(before["order"].empty());

    GetParam().damage(m_content / "products.json");
    GetParam().damage(m_content / "currencies.json");
    EXPECT_EQ(Resources("products"), before);
    EXPECT_EQ(Resources("products"), before) << "and again, without a new log line";
    EXPECT_EQ(Resources("currencies"), currenciesBefore);
    EXPECT_EQ(Resources("dunmar/levels")["order"].size(), 10u);
    // The damaged products were asked for twice, yet one line is expected: the same damage is
    // reported once and not at each request, or a busy client would flood the log.
    std::size_t lines = 0;
    for (const std::string& line : LogLines()) {
        if (line.find("products.json") != std::string::npos &&
            line.find("still serving the version read before") != std::string::npos) {
            ++lines;
        }
    }
    EXPECT_EQ(lines, 1u);

    // A player made meanwhile still gets the registration gift.
    const Player player = m_client.CreatePlayer("install-during-edit");
    // currencies.json is still damaged here, so the 100 coins can only come from the version read
    // before.
    EXPECT_EQ(m_service.Data().Bank(player.id).body["coins"], 100);

    // Saved again as it was: the same records, with the same stamps.
    fs::copy_file(fs::path(POLICE_BACKEND_CONTENT_DIR) / "products.json",
                  m_content / "products.json", fs::copy_options::overwrite_existing);
    EXPECT_EQ(Resources("products"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentDamageTest,
    ::testing::Values(
        DamageCase{"NotJson", [](const fs::path& file) { WriteFile(file, "not json at all"); }},
        DamageCase{"HalfSaved",
                   [](const fs::path& file) {
                       // Cutting the text in half leaves its outer object unclosed, as when a file
                       // is read in the middle of a save.
                       const std::string text = ReadFile(file);
                       WriteFile(file, text.substr(0, text.size() / 2));
                   }},
        DamageCase{"Empty", [](const fs::path& file) { WriteFile(file, ""); }},
        DamageCase{"NotAnObject", [](const fs::path& file) { WriteFile(file, "[1, 2]"); }},
        DamageCase{"Missing", [](const fs::path& file) { fs::remove(file); }},
        DamageCase{"TooDeep",
                   [](const fs::path& file) {
                       // The brackets balance, so this is well-formed JSON; the trouble is nesting
                       // 100000 levels deep, which the service must refuse without running out of
                       // stack.
                       WriteFile(file, std::string(100000, '[') + std::string(100000, ']'));
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(ContentTest, WithoutAnyGoodCurrenciesNoPlayerIsCreatedRatherThanOneWithAnEmptyBank) {
    m_content = m_dir.Path() / "content";
    fs::copy(POLICE_BACKEND_CONTENT_DIR, m_content, fs::copy_options::recursive);
    // The array is never closed, and the file is already like this when the service starts, so
    // there is no earlier version to fall back on.
    WriteFile(m_content / "currencies.json", "{\"currencies\": [");
    Backend::ServiceOptions options = BaseOptions();
    options.contentDir = m_content;
    Restart(options);
    EXPECT_TRUE(LogContains("currencies.json"));

    ordered_json payload =
        m_client.Payload(m_client.Address("users"), ordered_json::object(), Player{});
    payload["install_id"] = "install-broken";
    const HttpResult refused = m_client.SendPayload("POST", "users", payload);
    EXPECT_EQ(refused.status, 500) << refused.body;
    EXPECT_EQ(refused.Body()["status"], 500);
    // The refusal must leave nothing behind, since a stored player would be one without the gift.
    EXPECT_TRUE(m_service.Data().Players().empty());

    // Repaired while running: players come in with their gift.
    fs::copy_file(fs::path(POLICE_BACKEND_CONTENT_DIR) / "currencies.json",
                  m_content / "currencies.json", fs::copy_options::overwrite_existing);
    // The install id is the one refused above, so this also shows that a failed attempt does not
    // use it up.
    m_player = m_client.CreatePlayer("install-broken");
    EXPECT_EQ(m_service.Data().Bank(m_player.id).body["coins"], 100);
    EXPECT_FALSE(Resources("currencies")["order"].empty());
}

TEST_F(ContentTest, AFileThatNeverReadWellIsServedEmptyWithALogLine) {
    m_content = m_dir.Path() / "content";
    fs::copy(POLICE_BACKEND_CONTENT_DIR, m_content, fs::copy_options::recursive);
    // The file goes before the restart, so unlike in the damage tests the new service never reads
    // a good version of it.
    fs::remove(m_content / "xpromo.json");
    Backend::ServiceOptions options = BaseOptions();
    options.contentDir = m_content;
    Restart(options);
    m_player = m_client.CreatePlayer();
    // Resources still expects status 200 here: a family with nothing to serve is an empty answer,
    // not an error.
    const json xpromo = Resources("xpromo/query");
    EXPECT_TRUE(xpromo["hits"].empty());
    EXPECT_TRUE(xpromo["helper_objects"].empty());
    EXPECT_TRUE(LogContains("xpromo.json"));
}

TEST_F(ContentTest, BadRecordsAreSkippedWithALogLine) {
    UseContentCopy();
    // Of the four entries the first has no object_id, the second is not an object and the fourth
    // repeats c1. Only the third is kept, so the first use of an id wins and the code stays
    // "coins".
    WriteFile(m_content / "currencies.json",
              R"({"currencies": [{"code": "no_id"}, 7, {"object_id": "c1", "code": "coins"},
                                 {"object_id": "c1", "code": "twice"}]})");
    const json currencies = Resources("currencies");
    EXPECT_EQ(currencies["order"], json::array({"c1"}));
    EXPECT_EQ(currencies["hits"]["c1"]["code"], "coins");
    EXPECT_TRUE(LogContains("currencies.json"));
}

// The client keeps every record by id in one cache, whatever family it came with.
TEST_F(ContentTest, IdsSharedWithAnotherFamilyOrTheServicesOwnRecordsAreWarnedAbout) {
    // Collects both kinds of warning: an id found in two content files, and an id that the service
    // gives to its own records.
    const auto sharedIdWarnings = [this] {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines()) {
            if (line.find("object id") != std::string::npos &&
                (line.find("also used in") != std::string::npos ||
                 line.find("the service gives") != std::string::npos)) {
                lines.push_back(line);
            }
        }
        return lines;
    };
    // Also the starting point for the count at the end: with no warnings before the edit, those
    // found later come from the ids added below.
    EXPECT_TRUE(sharedIdWarnings().empty()) << "the shipped content shares no ids";

    m_content = m_dir.Path() / "content";
    fs::copy(POLICE_BACKEND_CONTENT_DIR, m_content, fs::copy_options::recursive);
    const json currencies = json::parse(ReadFile(m_content / "currencies.json"));
    const std::string currencyId = currencies["currencies"][0]["object_id"];
    json products = json::parse(ReadFile(m_content / "products.json"));
    // The added products are copies of a real one with only the id changed, so nothing but the id
    // can draw a warning.
    const json model = products["products"][0];
    // The first is a whole id and the others are a word, a dash and a made-up ending; each must be
    // reported as one the service gives out itself.
    const std::vector<std::string> clashes = {"settings", "bank-1", "inventory-x", "mutations-y",
                                              "gdpr-z"};
    std::vector<std::string> ids = clashes;
    ids.push_back(currencyId);
    for (const std::string& id : ids) {
        json product = model;
        product["object_id"] = id;
        products["products"].push_back(product);
    }
    WriteFile(m_content / "products.json", products.dump(2));
    Backend::ServiceOptions options = BaseOptions();
    options.contentDir = m_content;
    Restart(options);

    const std::vector<std::string> warnings = sharedIdWarnings();
    // The id is searched for with its quotes, so a short id can't match inside a longer one.
    const auto warned = [&](const std::string& id, const char* what) {
        for (const std::string& line : warnings) {
            if (line.find("\"" + id + "\"") != std::string::npos &&
                line.find(what) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(warned(currencyId, "currencies.json")) << currencyId;
    for (const std::string& id : clashes) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(warned(id, "the service gives"));
    }
    // Five clashes and one currency id make six warnings. A seventh would mean an id reported
    // twice or a harmless one reported.
    EXPECT_EQ(warnings.size(), ids.size());
}

TEST_F(ContentTest, TheServedContentFolderIsLoggedAtStart) {
    EXPECT_TRUE(LogContains(std::string("serving content from ") + POLICE_BACKEND_CONTENT_DIR));
    UseContentCopy();
    EXPECT_TRUE(LogContains("serving content from " + m_content.string()));
}

TEST(ContentCopyTest, TheShippedContentIsCopiedOnceIntoTheDataFolder) {
    TempDir dir;
    std::vector<std::string> lines;
    // The view is copied into a string because its text may be gone once the callback returns. The
    // vector is declared before the logger, so it outlives the callback that writes to it.
    Backend::Logger log([&](std::string_view line) { lines.emplace_back(line); });
    const fs::path data = dir.Path() / "data";
    const fs::path content =
        Backend::Service::PrepareContent(data, POLICE_BACKEND_CONTENT_DIR, log);
    EXPECT_EQ(content, data / "content");
    EXPECT_TRUE(fs::exists(content / "settings.json"));

    // The edit marks the copy: if the second call copied the shipped files again, the word
    // "edited" would be gone from it.
    WriteFile(content / "settings.json", "{\"gameID\": \"dunmar\", \"edited\": true}");
    EXPECT_EQ(Backend::Service::PrepareContent(data, POLICE_BACKEND_CONTENT_DIR, log), content);
    EXPECT_NE(ReadFile(content / "settings.json").find("edited"), std::string::npos);
    // Later runs say which folder they serve, since shipped edits no longer reach it.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("using the content in " + content.string()), std::string::npos)
        << lines.back();
}

}  // namespace
}  // namespace BackendTest

namespace BackendTest {
namespace {

// Readers ask for the settings while the file is replaced again and again (write beside,
// rename over, as an editor saves). Whatever each reader got, a later stamp never came with
// an earlier text: a client comparing stamps never keeps a stale text.
TEST(ContentEditRaceTest, ANewerStampNeverComesWithAnOlderText) {
    TempDir dir;
    const fs::path content = dir.Path() / "content";
    fs::copy(POLICE_BACKEND_CONTENT_DIR, content, fs::copy_options::recursive);
    json settings = json::parse(ReadFile(content / "settings.json"));
    const auto save = [&](int version) {
        settings["editVersion"] = version;
        // Writing straight into settings.json would let a reader catch it half written, which is
        // the damaged-file case and not the one tested here.
        WriteFile(content / "settings.json.new", settings.dump());
        fs::rename(content / "settings.json.new", content / "settings.json");
    };
    // Saved before the readers start, so even their first answers have a version to report.
    save(0);

    Backend::Logger log([](std::string_view) {});
    Backend::Store store;
    store.Open("");
    // The callback holds the store by reference, so the store is declared first and outlives this
    // object.
    Backend::Content served(
        content,
        [&](const std::string& family, const std::string& hash) {
            return store.ContentStamp(family, hash);
        },
        log);

    constexpr int READERS = 6;
    constexpr int VERSIONS = 300;
    std::atomic<bool> done{false};
    // One list for each reader, all made before the threads start. A thread appends only to its
    // own list, so no lock is needed, and the lists are read only after the joins.
    std::vector<std::vector<std::pair<std::int64_t, int>>> seen(READERS);
    std::vector<std::thread> readers;
    for (int r = 0; r < READERS; ++r) {
        // r is captured by value because the loop goes on changing it while the threads run; the
        // rest is shared by reference and stays alive until the joins.
        readers.emplace_back([&, r] {
            while (!done) {
                // The stamp and the text have to come from the same answer. With two calls a save
                // could fall between them and pair the stamp of one version with the text of
                // another.
                const auto got = served.Get(Backend::ContentFamily::SETTINGS);
                const json& doc = got->helpers[Backend::Envelope::SETTINGS_ID];
                seen[r].emplace_back(got->stamp, doc.value("editVersion", -1));
            }
        });
    }
    for (int version = 1; version <= VERSIONS; ++version)
        save(version);
    // Set only after the last save, so the readers keep asking through the whole run of edits.
    done = true;
    for (std::thread& reader : readers)
        reader.join();

    // Sorted by stamp, which lets the second loop walk the versions in stamp order. emplace leaves
    // an existing entry alone, so an answer is compared with the first version seen for its stamp:
    // stamp 50 with version 7 and later with version 8 fails.
    std::map<std::int64_t, int> versionByStamp;
    for (const auto& answers : seen) {
        for (const auto& [stamp, version] : answers) {
            const auto [at, added] = versionByStamp.emplace(stamp, version);
            EXPECT_EQ(at->second, version) << "stamp " << stamp << " came with two texts";
        }
    }
    int previous = -1;
    for (const auto& [stamp, version] : versionByStamp) {
        // The same version under two stamps is allowed, a step back is not. Versions 3, 3, 5 in
        // stamp order pass, while 3, 5, 4 fail at the last one.
        EXPECT_GE(version, previous) << "stamp " << stamp << " came with an older text";
        previous = version;
    }
    // Stamps in good order would not show a reader stuck on an old text, so a last request must
    // return version 300.
    EXPECT_EQ(served.Get(Backend::ContentFamily::SETTINGS)
                  ->helpers[Backend::Envelope::SETTINGS_ID]
                  .value("editVersion", -1),
              VERSIONS);
    // Closed only after the last Get, since a Get may ask the store for a stamp.
    store.Close();
}

}  // namespace
}  // namespace BackendTest
