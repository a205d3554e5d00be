/*
 * Exercises the save path from end to end: a value set through the manager lands in the table of
 * the bucket that owns its key, a save writes changed buckets as JSON records in Prefs, and a
 * reboot reads those records back. The tests share a fixture: m_interface.create supplies project
 * buckets and has to be set before Boot(), and m_manager is the current manager. SaveAndReboot and
 * KillAndReboot put a new manager in place, so the tests go on with the returned reference or
 * m_manager rather than an older one. Parameterized suites cover key routing, long integers and
 * damaged records; the rest are single scenarios.
 */
#include "core/SaveData/SaveDataManager.h"
#include "core/Utils/Base64.h"
#include "core/Utils/Compression.h"
#include "core/json/JsonSerializer.h"
#include "tests/core/SaveData/SaveDataTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace ZBCore::SaveData;
using CoreTest::SaveDataFixture;
using CoreTest::TestBucket;
using Platform::LogCapture;
using Platform::Prefs;
using ZBCore::Utils::Compression;
using ZBCore::Utils::JsonSerializer;

// The decoded table inside a stored record.
JsonTable StoredTable(std::string_view storeKey) {
    JsonTable table;
    std::string why;
    // A non-fatal check, because gtest's ASSERT macros need a function that returns void. After a
    // failed decode the caller still gets a table, and the reason is in the message.
    EXPECT_TRUE(BucketBase::DecodeRecord(Prefs::GetString(storeKey), table, why)) << why;
    return table;
}

// --- routing -------------------------------------------------------------------------------

struct RouteCase {
    const char* key;
    const char* subKey;
    // Also the switch for the expected results: null turns the expected read-back from 17 into the
    // default -1.
    const char* storeKey;  // null: no bucket owns the key
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of RouteCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.key << "+" << c.subKey;
}

class SaveRouting : public SaveDataFixture, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(SaveRouting, KeyGoesToItsBucketUnderTheFullKey) {
    const RouteCase& c = GetParam();
    // Has to be in place before Boot(), which is when the project's buckets are asked for. It
    // gives "simple_bank_money" an owner.
    m_interface.create = [](auto& buckets) {
        buckets.push_back(
            std::make_unique<TestBucket>("PROJECT", std::vector<std::string>{"simple_bank_money"}));
    };
    SaveDataManager& save = Boot();
    save.SetInt(c.key, c.subKey, 17);
    // Values are stored under key and sub-key joined without a separator: "agreed_" and "abc" give
    // "agreed_abc".
    const std::string fullKey = std::string(c.key) + c.subKey;
    for (const auto& bucket : save.GetBuckets()) {
        // With a null store key no bucket counts as owner, so the loop then proves that the write
        // reached none of them.
        const bool owner = c.storeKey != nullptr && bucket->GetBucketKey() == c.storeKey;
        EXPECT_EQ(bucket->GetData().Contains(fullKey), owner) << bucket->GetBucketKey();
        // Just the owner may be marked as changed. This also shows that booting on its own leaves
        // the other buckets unmarked.
        EXPECT_EQ(bucket->NeedsSaveToDisk(), owner) << bucket->GetBucketKey();
    }
    // The default -1 differs from the written 17, so a lost write can't pass as a hit. In the
    // bucket lookup that follows, "agreed_abc" must find nothing, while "vendor_id" with its empty
    // sub-key is itself a registered key and finds its bucket.
    EXPECT_EQ(save.GetInt(c.key, c.subKey, -1), c.storeKey ? 17 : -1);
    // The sub-key alone names nothing: the bucket is found by the key.
    EXPECT_EQ(save.GetBucketForKey(fullKey) != nullptr,
              std::string(c.subKey).empty() && c.storeKey);

    // The same read again, now answered from the stored record instead of the table in memory.
    SaveAndReboot();
    EXPECT_EQ(m_manager->GetInt(c.key, c.subKey, -1), c.storeKey ? 17 : -1);
}

// Eight owned keys and three without an owner. "agreed_" and "time_agreed_" share one bucket, and
// "simple_bank_money" has an owner only through the bucket the test itself adds.
INSTANTIATE_TEST_SUITE_P(
    Keys, SaveRouting,
    ::testing::Values(RouteCase{"agreed_", "abc", "GDPR"}, RouteCase{"time_agreed_", "abc", "GDPR"},
                      RouteCase{"vendor_id", "", "BUCKET_DEVICE"},
                      RouteCase{"stats_boot_count", "", "BUCKET_USE_STATS"},
                      RouteCase{"MUSIC_ENABLED", "", "Audio"},
                      RouteCase{"campaign_index_", "42", "BUCKET_XPROMO"},
                      RouteCase{"revenue_since_last_cv_update", "", "BUCKET_ATTRIBUTION"},
                      RouteCase{"simple_bank_money", "coins", "PROJECT"},
                      // Defined buckets that are never created: the write vanishes.
                      RouteCase{"current_quest_index", "", nullptr},
                      RouteCase{"bank_currency_ammount", "", nullptr},
                      RouteCase{"no_such_key", "x", nullptr}));

// Pins the creation order as well as the set of buckets: a new, removed or moved services bucket
// has to be changed here too, and a changed number also affects the count of 18 used further down.
TEST_F(SaveDataFixture, ServicesBucketsComeFirstInCreationOrderThenTheProjects) {
    m_interface.create = [](auto& buckets) {
        buckets.push_back(std::make_unique<TestBucket>("P1", std::vector<std::string>{"p1"}));
        buckets.push_back(std::make_unique<TestBucket>("P2", std::vector<std::string>{"p2"}));
    };
    // Keys are copied into strings so that the whole order is compared at once and a mismatch
    // prints both lists.
    std::vector<std::string> order;
    for (const auto& bucket : Boot().GetBuckets())
        order.emplace_back(bucket->GetBucketKey());
    const std::vector<std::string> expected = {"BUCKET_DEVICE",
                                               "BUCKET_USE_STATS",
                                               "BUCKET_DEBUG",
                                               "BUCKET_GAME_CORE",
                                               "BUCKET_CORE",
                                               "BUCKET_ADS",
                                               "GDPR",
                                               "BUCKET_PRODUCTS",
                                               "BUCKET_SPECIAL_OFFER",
                                               "BUCKET_CROSS_PROMOTION",
                                               "BUCKET_XPROMO",
                                               "Audio",
                                               "BUCKET_RATING",
                                               "BUCKET_HAPTIC_MANAGER",
                                               "BUCKET_CLIENT_AB",
                                               "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE",
                                               "BUCKET_ANALYTICS",
                                               "BUCKET_ATTRIBUTION",
                                               "P1",
                                               "P2"};
    EXPECT_EQ(order, expected);
}

// --- the stored record ---------------------------------------------------------------------

TEST_F(SaveDataFixture, OneEntryBucketIsStoredAsCompressedRecordOfTheCompactTable) {
    Boot().SetInt("agreed_", "abc", 1);
    m_manager->Save();
    const std::string text = Prefs::GetString("GDPR");
    // rfind with position 0 is a starts-with test. It fixes the exact bytes of the header,
    // including the blanks after the commas, which the parsed checks below can't see.
    EXPECT_EQ(text.rfind(R"({"version":"1.1.4.1240", "compressed":true, "data":")", 0), 0u) << text;

    bool success = false;
    const JsonValue record = JsonSerializer::JsonDecode(text, success);
    ASSERT_TRUE(success);
    ASSERT_TRUE(record.IsTable());
    // Exactly version, compressed and data; an extra field would fail here.
    EXPECT_EQ(record.AsTable()->Size(), 3u);
    EXPECT_EQ(record.AsTable()->GetString("version"), "1.1.4.1240");
    EXPECT_EQ(record.AsTable()->GetBool("compressed"), true);
    const std::string_view data = record.AsTable()->GetString("data");
    // Some Base64 encoders wrap long output, so the text is checked to be a single line.
    EXPECT_EQ(data.find_first_of("\r\n"), std::string_view::npos);
    // The data text goes in as it stands, since the helper undoes both Base64 and gzip. The inner
    // table has no blanks, unlike the outer header.
    EXPECT_EQ(Compression::DecompressStringGZip(data), R"({"agreed_abc":1})");
}

// The defaults passed when reading back differ from the values written, so an entry lost on the
// way shows up as a failure instead of matching by chance.
TEST_F(SaveDataFixture, EveryKindOfValueSurvivesARestart) {
    SaveDataManager& save = Boot();
    save.SetInt("item_count", "", -7);
    save.SetBool("MUSIC_ENABLED", "", true);
    save.SetBool("SFX_ENABLED", "", false);
    // 0.1 has no exact binary form, so the exact comparison later passes only if the stored text
    // carries enough digits to give back the same float.
    save.SetFloat("attr_total_revenue", "", 0.1f);
    save.SetFloat("current_cv", "", 2.0f);  // written "2", read back as an int
    // Larger than the 32-bit maximum of 2147483647, so any narrowing on the way would show.
    save.SetLong("stats_install_time", "", 5000000000);
    // The lowest value is the hard one to parse: its magnitude without the sign doesn't fit in a
    // signed 64-bit integer.
    save.SetLong("accumulative_session_time", "", std::numeric_limits<std::int64_t>::min());
    // Mixes two-byte and four-byte UTF-8 sequences with quotes that JSON has to escape.
    save.SetString("vendor_id", "", "caf\xC3\xA9 \"id\" \xF0\x9F\x9A\x93");
    // The same number that SetLong keeps as text stays a plain JSON number inside a list, as the
    // last check of this test shows.
    save.SetList<std::int64_t>("item_json", "", {1, 5000000000, -3});
    save.SetList<std::string>("campaign_index_", "names", {"a", "b\xC3\xA9"});
    save.SetList<float>("campaign_index_", "floats", {0.1f, -2.5f});
    save.SetDictionary<std::string, int>("AB_TEST_GROUP", "", {{"test_a", 1}, {"test_b", 2}});

    // The long is held as its decimal text.
    const JsonValue* held =
        save.GetBucketForKey("stats_install_time")->GetValue("stats_install_time");
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(*held, JsonValue("5000000000"));

    SaveDataManager& next = SaveAndReboot();
    EXPECT_EQ(next.GetInt("item_count", "", 0), -7);
    EXPECT_TRUE(next.GetBool("MUSIC_ENABLED", "", false));
    EXPECT_FALSE(next.GetBool("SFX_ENABLED", "", true));
    EXPECT_EQ(next.GetFloat("attr_total_revenue", "", 0), 0.1f);
    EXPECT_EQ(next.GetFloat("current_cv", "", 0), 2.0f);
    EXPECT_EQ(next.GetLong("stats_install_time", "", 0), 5000000000);
    EXPECT_EQ(next.GetLong("accumulative_session_time", "", 0),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(next.GetString("vendor_id", "", ""), "caf\xC3\xA9 \"id\" \xF0\x9F\x9A\x93");
    EXPECT_EQ(next.GetList<std::int64_t>("item_json", ""),
              (std::vector<std::int64_t>{1, 5000000000, -3}));
    EXPECT_EQ(next.GetList<std::string>("campaign_index_", "names"),
              (std::vector<std::string>{"a", "b\xC3\xA9"}));
    EXPECT_EQ(next.GetList<float>("campaign_index_", "floats"), (std::vector<float>{0.1f, -2.5f}));
    EXPECT_EQ((next.GetDictionary<std::string, int>("AB_TEST_GROUP", "")),
              (std::map<std::string, int>{{"test_a", 1}, {"test_b", 2}}));
    // A list is held as one string with its own small JSON object, so GetString can read the raw
    // holder text.
    EXPECT_EQ(next.GetString("item_json", "", ""), R"({"savedList":[1,5000000000,-3]})");
}

// Feeds hand-written holder texts to the list and dictionary getters. A list sits under
// "savedList"; a dictionary is two parallel arrays, "key" and "value", matched by position. Bad
// input gives a shorter or empty result.
TEST_F(SaveDataFixture, HolderTextsInTheirTwoShapes) {
    SaveDataManager& save = Boot();
    // Pairs up to the shorter list; a repeated key stops there.
    save.SetString("AB_TEST_GROUP", "short", R"({"key":["a","b","c"],"value":[1,2]})");
    // The third key repeats "a", so reading ends with a=1 and b=2. The 3 doesn't overwrite the 1,
    // and "c" is not reached.
    save.SetString("AB_TEST_GROUP", "repeat", R"({"key":["a","b","a","c"],"value":[1,2,3,4]})");
    save.SetString("AB_TEST_GROUP", "nokeys", R"({"value":[1,2]})");
    // The second value isn't an int. The pair before it is kept, so the result is a=1 and not an
    // empty dictionary.
    save.SetString("AB_TEST_GROUP", "badvalue", R"({"key":["a","b"],"value":[1,"x"]})");
    save.SetString("item_json", "", "not json");
    save.SetString("item_json", "wrong", R"({"savedList":["x"]})");
    using Dict = std::map<std::string, int>;
    EXPECT_EQ((save.GetDictionary<std::string, int>("AB_TEST_GROUP", "short")),
              (Dict{{"a", 1}, {"b", 2}}));
    EXPECT_EQ((save.GetDictionary<std::string, int>("AB_TEST_GROUP", "repeat")),
              (Dict{{"a", 1}, {"b", 2}}));
    EXPECT_TRUE((save.GetDictionary<std::string, int>("AB_TEST_GROUP", "nokeys")).empty());
    EXPECT_EQ((save.GetDictionary<std::string, int>("AB_TEST_GROUP", "badvalue")),
              (Dict{{"a", 1}}));
    EXPECT_TRUE((save.GetDictionary<std::string, int>("AB_TEST_GROUP", "absent")).empty());
    EXPECT_TRUE(save.GetList<int>("item_json", "").empty());
    EXPECT_TRUE(save.GetList<int>("item_json", "wrong").empty());
    EXPECT_TRUE(save.GetList<int>("item_json", "absent").empty());
    // This key has no bucket at all, which reads the same as an absent value.
    EXPECT_TRUE(save.GetList<int>("current_quest_index", "").empty());
}

// --- reads that do not match the value ------------------------------------------------------

TEST_F(SaveDataFixture, ReadsOfAnotherKindGiveTheDefaultWithALogLine) {
    SaveDataManager& save = Boot();
    save.SetString("item_count", "", "text");
    save.SetInt("vendor_id", "", 3);
    save.SetString("attr_total_revenue", "", "1.5");
    save.SetString("current_cv", "", "abc");
    save.SetInt("RATING_SHOWN", "", 2);
    // SetValue stores the number as an int, where SetLong would have stored text. That is what
    // makes the GetLong below return its default.
    save.SetValue("attr_total_impressions", "", JsonValue(std::int32_t{4}));
    // Started after the writes, so the line counts cover the reads alone.
    LogCapture log;
    EXPECT_EQ(save.GetInt("item_count", "", 9), 9);
    EXPECT_EQ(save.GetString("vendor_id", "", "d"), "d");
    EXPECT_EQ(save.GetFloat("current_cv", "", 0.5f), 0.5f);
    // One line for each of the three mismatched reads above. The count is checked again after the
    // tolerated reads to prove that those log nothing.
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(log.Contains("item_count"));
    // Tolerated: a float from numeric text, a long from anything but text is the default.
    EXPECT_EQ(save.GetFloat("attr_total_revenue", "", 0), 1.5f);
    EXPECT_EQ(save.GetFloat("attr_total_impressions", "", 0), 4.0f);
    EXPECT_EQ(save.GetLong("attr_total_impressions", "", 8), 8);
    EXPECT_EQ(save.GetLong("vendor_id", "", 8), 8);
    // A bool is a held 1 only.
    EXPECT_FALSE(save.GetBool("RATING_SHOWN", "", true));
    EXPECT_EQ(log.Lines().size(), 3u);
    // Text that isn't a whole number gives 0, not the caller's 8: the default is for a value that
    // isn't text. This read comes after the last line count, so the test says nothing about its
    // logging.
    save.SetString("stats_install_time", "", "12ab");
    EXPECT_EQ(save.GetLong("stats_install_time", "", 8), 0);
}

// JSON has no form for NaN or infinity, and a record with NaN in it loads as an empty bucket (see
// DataHasNaN below). One such value let through would therefore cost the bucket its other entries
// as well.
TEST_F(SaveDataFixture, NonFiniteFloatIsRefusedAndTheBucketStaysReadable) {
    SaveDataManager& save = Boot();
    save.SetFloat("attr_total_revenue", "", 1.25f);
    save.SetInt("current_cv", "", 3);
    // Clears the changed mark, so that the check after the loop can tell whether a refused write
    // set it again.
    save.Save();
    LogCapture log;
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        // Both ways in are tried: the typed setter with a float and the raw setter with the same
        // value as a double.
        save.SetFloat("attr_total_revenue", "", bad);
        save.SetValue("attr_total_impressions", "", JsonValue(static_cast<double>(bad)));
    }
    EXPECT_TRUE(log.Contains("non-finite"));
    EXPECT_EQ(save.GetFloat("attr_total_revenue", "", 0), 1.25f);
    EXPECT_FALSE(save.GetBucketForKey("current_cv")->NeedsSaveToDisk());

    // A real change is needed here, since an unchanged bucket isn't written and the reboot would
    // just read the earlier record.
    save.SetInt("current_cv", "", 4);
    SaveDataManager& next = SaveAndReboot();
    EXPECT_EQ(next.GetFloat("attr_total_revenue", "", 0), 1.25f);
    EXPECT_EQ(next.GetInt("current_cv", "", 0), 4);
}

// --- older stores --------------------------------------------------------------------------

TEST_F(SaveDataFixture, AbsentValueFallsBackToAPlainStoreEntryUnderTheKey) {
    // These are separate Prefs entries under the bare key, not bucket records. They are written
    // before Boot() to stand for what an older store left behind.
    Prefs::SetInt("agreed_", 5);
    Prefs::SetFloat("attr_total_revenue", 2.5f);
    Prefs::SetString("vendor_id", "legacy-id");
    Prefs::SetString("stats_install_time", "123");
    Prefs::SetInt("current_quest_index", 3);
    SaveDataManager& save = Boot();
    EXPECT_EQ(save.GetInt("agreed_", "abc", 0), 5);  // the plain key, without the sub-key
    EXPECT_TRUE(save.GetBool("agreed_", "abc", false) == false);  // 5 is not 1
    EXPECT_EQ(save.GetFloat("attr_total_revenue", "", 0), 2.5f);
    EXPECT_EQ(save.GetString("vendor_id", "", ""), "legacy-id");
    EXPECT_EQ(save.GetInt("attr_total_revenue", "", 7), 7);   // the store's int getter's default
    EXPECT_EQ(save.GetLong("stats_install_time", "", 0), 0);  // no fallback for longs
    EXPECT_EQ(save.GetInt("current_quest_index", "", 0), 0);  // no bucket: nothing consulted
    // Not copied into the bucket.
    EXPECT_FALSE(save.GetBucketForKey("agreed_")->NeedsSaveToDisk());
    // Once the bucket holds a value of its own it wins: the read gives 1, although the plain entry
    // still says 5.
    save.SetInt("agreed_", "abc", 1);
    EXPECT_EQ(save.GetInt("agreed_", "abc", 0), 1);
    // Deleting also removes the plain entry. If that stayed, the next read would fall back to it
    // and the deleted value would return.
    save.DeleteKey("vendor_id");
    EXPECT_FALSE(Prefs::HasKey("vendor_id"));
}

// A plain record is the bare table, without the version, compressed and data wrapper.
TEST_F(SaveDataFixture, PlainRecordIsReadAndRewrittenOnlyAfterAChange) {
    // The blank after the comma is not how the compact table is written, so even a rewrite with
    // the same content would break the comparison below.
    const std::string plain = R"({"agreed_abc":1, "time_agreed_abc":"1629448894865"})";
    Prefs::SetString("GDPR", plain);
    SaveDataManager& save = Boot();
    EXPECT_EQ(save.GetInt("agreed_", "abc", 0), 1);
    EXPECT_EQ(save.GetLong("time_agreed_", "abc", 0), 1629448894865);
    // Changes a different bucket, so that the save has work to do and still has to leave this
    // record alone.
    save.SetInt("MUSIC_ENABLED", "", 1);
    save.Save();
    EXPECT_EQ(Prefs::GetString("GDPR"), plain);
    save.SetInt("agreed_", "xyz", 0);
    save.Save();
    EXPECT_NE(Prefs::GetString("GDPR"), plain);
    // The rewritten record keeps the two old entries next to the new one, and the time is still
    // text.
    EXPECT_EQ(
        StoredTable("GDPR"),
        (JsonTable{{"agreed_abc", 1}, {"time_agreed_abc", "1629448894865"}, {"agreed_xyz", 0}}));
}

// A legacy plain record with integers too long for a double: read exactly, and still exact once
// the bucket has been rewritten in the compressed form and read again.
struct LongIntegerCase {
    // Used as the suffix of the test name, so it has to be unique and made of letters and digits.
    const char* name;
    // Goes into the record without quotes, so the parser meets a bare number.
    const char* digits;
    std::int64_t value;
};

void PrintTo(const LongIntegerCase& c, std::ostream* os) {
    *os << c.name;
}

class PlainRecordLongInteger : public SaveDataFixture,
                               public ::testing::WithParamInterface<LongIntegerCase> {};

TEST_P(PlainRecordLongInteger, ReadsBackExactly) {
    const LongIntegerCase& c = GetParam();
    Prefs::SetString("GDPR", std::string(R"({"agreed_abc":)") + c.digits + "}");
    SaveDataManager& save = Boot();
    // Looks at the held value directly, because these numbers are too large for GetInt and GetLong
    // accepts nothing but text.
    const JsonValue* held = save.GetBucketForKey("agreed_")->GetValue("agreed_abc");
    ASSERT_NE(held, nullptr);
    // An exact integer comparison. Had the parser gone through a double, 9007199254740993 would
    // have become 9007199254740992.
    EXPECT_EQ(*held, JsonValue(c.value));

    save.SetInt("agreed_", "xyz", 0);  // the bucket changes: it is written compressed
    SaveDataManager& next = SaveAndReboot();
    // Fetched again, because the earlier pointer belongs to the manager from before the reboot.
    held = next.GetBucketForKey("agreed_")->GetValue("agreed_abc");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(*held, JsonValue(c.value));
    EXPECT_EQ(StoredTable("GDPR"), (JsonTable{{"agreed_abc", c.value}, {"agreed_xyz", 0}}));
}

// A double holds every integer only up to 2^53, which is 9007199254740992, so the first case is
// the smallest that can go wrong. The lowest 64-bit value comes from numeric_limits because its
// digits without the minus sign don't fit the type as a literal.
INSTANTIATE_TEST_SUITE_P(
    Digits, PlainRecordLongInteger,
    ::testing::Values(
        LongIntegerCase{"OnePastDoublePrecision", "9007199254740993", 9007199254740993},
        LongIntegerCase{"NegativeSixteenDigits", "-9007199254740993", -9007199254740993},
        LongIntegerCase{"NineteenDigits", "1234567890123456789", 1234567890123456789},
        LongIntegerCase{"Int64Max", "9223372036854775807",
                        std::numeric_limits<std::int64_t>::max()},
        LongIntegerCase{"Int64Min", "-9223372036854775808",
                        std::numeric_limits<std::int64_t>::min()}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamageCase {
    const char* name;
    // An owning string, since several records are built at run time.
    std::string record;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// Wraps the data in the same header a real save writes, so that a case fails on its data and not
// earlier. The data is inserted without escaping and must not contain quotes or backslashes.
std::string CompressedRecord(std::string_view data) {
    return std::string(R"({"version":"1.1.4.1240", "compressed":true, "data":")") +
           std::string(data) + "\"}";
}

class DamagedRecord : public SaveDataFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedRecord, LeavesThatBucketEmptyAndUntouchedUntilItChanges) {
    const std::string damaged = GetParam().record;
    // Starts from a good store with values in two buckets and then overwrites one record, so the
    // test can tell damage to one bucket from loss of everything.
    Boot().SetInt("agreed_", "abc", 1);
    m_manager->SetInt("SFX_ENABLED", "", 1);
    m_manager->Save();
    Prefs::SetString("Audio", damaged);
    // Committed here by hand, because KillAndReboot does not save first.
    Prefs::Save();

    // Has to exist before the reboot, since the record is decoded and the complaint logged while
    // the new manager starts.
    LogCapture log;
    SaveDataManager& save = KillAndReboot();
    EXPECT_TRUE(log.Contains("Audio")) << "the damaged bucket is named in the log";
    EXPECT_TRUE(save.GetBucketForKey("SFX_ENABLED")->GetData().Empty());
    EXPECT_EQ(save.GetInt("SFX_ENABLED", "", -1), -1);
    EXPECT_EQ(save.GetInt("agreed_", "abc", 0), 1);  // the other buckets keep their values

    // Other changes are saved; the damaged record is left as it is.
    save.SetInt("agreed_", "def", 2);
    SaveDataManager& next = SaveAndReboot();
    // Byte for byte the same: a bucket that failed to load doesn't count as changed, so the save
    // in between has not replaced its record with an empty table.
    EXPECT_EQ(Prefs::GetString("Audio"), damaged);
    EXPECT_EQ(next.GetInt("agreed_", "def", 0), 2);

    // Once the bucket changes it is written whole again.
    next.SetInt("MUSIC_ENABLED", "", 0);
    SaveDataManager& last = SaveAndReboot();
    EXPECT_EQ(last.GetInt("MUSIC_ENABLED", "", -1), 0);
    // Just the new entry. The SFX_ENABLED value from before the damage does not come back.
    EXPECT_EQ(StoredTable("Audio"), (JsonTable{{"MUSIC_ENABLED", 0}}));
}

// The cases go inwards layer by layer: outer JSON, its shape, the data field, Base64, gzip, inner
// JSON and its shape. In DataGzipCut the first 20 characters are whole Base64 groups and decode to
// 15 bytes. That is more than the 10-byte gzip header but lacks the end of the stream, so it fails
// in decompression and not in Base64.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecord,
    ::testing::Values(
        DamageCase{"NotJson", "garbage{"}, DamageCase{"CutShort", R"({"version":"1.1)"},
        DamageCase{"NotAnObject", "[1, 2]"}, DamageCase{"Number", "42"},
        DamageCase{"NoData", R"({"compressed":true})"},
        DamageCase{"DataNotText", R"({"compressed":true, "data":5})"},
        DamageCase{"DataNotBase64", CompressedRecord("!!not base64!!")},
        DamageCase{"DataNotGzip", CompressedRecord(ZBCore::Utils::Base64::Encode("plain bytes"))},
        DamageCase{"DataGzipCut",
                   CompressedRecord(
                       Compression::CompressStringGZip(R"({"MUSIC_ENABLED":1})")->substr(0, 20))},
        DamageCase{"DataNotJson",
                   CompressedRecord(*Compression::CompressStringGZip(R"({"MUSIC_ENABLED":)"))},
        DamageCase{"DataNotAnObject", CompressedRecord(*Compression::CompressStringGZip("[1]"))},
        DamageCase{"DataHasNaN",
                   CompressedRecord(*Compression::CompressStringGZip(R"({"MUSIC_ENABLED":NaN})"))}),
    [](const auto& info) { return std::string(info.param.name); });

// --- saving --------------------------------------------------------------------------------

TEST_F(SaveDataFixture, PauseAndQuitSaveResumeDoesNot) {
    // Each step writes a new number, triggers one event and kills the manager without saving, so
    // the number read back shows whether that event saved. False means resume, and the 1 is lost.
    SaveDataManager& save = Boot();
    save.SetInt("ads_watched", "", 1);
    save.DoOnApplicationPause(false);
    EXPECT_EQ(KillAndReboot().GetInt("ads_watched", "", 0), 0);

    // Goes through m_manager, because the kill above has replaced the manager that save refers to.
    m_manager->SetInt("ads_watched", "", 2);
    m_manager->DoOnApplicationPause(true);
    EXPECT_EQ(KillAndReboot().GetInt("ads_watched", "", 0), 2);

    m_manager->SetInt("ads_watched", "", 3);
    m_manager->DoOnApplicationQuit();
    EXPECT_EQ(KillAndReboot().GetInt("ads_watched", "", 0), 3);
}

TEST_F(SaveDataFixture, OnlyChangedBucketsAreWritten) {
    Boot();
    // Booting alone must not write records, even empty ones.
    EXPECT_TRUE(Prefs::Entries().empty());
    m_manager->Save();
    EXPECT_TRUE(Prefs::Entries().empty()) << "nothing changed, nothing written";
    m_manager->SetInt("haptic_enabled", "", 1);
    m_manager->SaveToDisk();
    const auto entries = Prefs::Entries();
    // Fatal, because the next check reads the first entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, "BUCKET_HAPTIC_MANAGER");
    EXPECT_FALSE(m_manager->GetBucketForKey("haptic_enabled")->NeedsSaveToDisk());
}

TEST_F(SaveDataFixture, DeletingMarksAChangeOnlyWhenSomethingWentAndKeepsOnePending) {
    SaveDataManager& save = Boot();
    save.SetInt("RATING_SHOWN", "", 1);
    save.Save();
    BucketBase* rating = save.GetBucketForKey("RATING_SHOWN");
    // The full key "RATING_SHOWNabsent" isn't in the table, so nothing goes and the saved bucket
    // stays unmarked.
    save.DeleteKey("RATING_SHOWN", "absent");
    EXPECT_FALSE(rating->NeedsSaveToDisk());
    save.SetInt("RATING_SHOWN", "", 2);
    save.DeleteKey("RATING_SHOWN", "absent");
    EXPECT_TRUE(rating->NeedsSaveToDisk()) << "a pending change stays pending";
    save.Save();
    // An empty sub-key names the entry stored under the key itself, so this time something is
    // removed.
    save.DeleteKey("RATING_SHOWN", "");
    EXPECT_TRUE(rating->NeedsSaveToDisk());
    // The removal has to be written out as well; otherwise the reboot would bring back the 2 from
    // the older record.
    EXPECT_EQ(SaveAndReboot().GetInt("RATING_SHOWN", "", -1), -1);
}

TEST_F(SaveDataFixture, DeleteAllEmptiesEveryBucket) {
    SaveDataManager& save = Boot();
    save.SetInt("RATING_SHOWN", "", 1);
    save.SetInt("agreed_", "a", 1);
    save.Save();
    save.DeleteAll();
    // The stored record goes at once, without waiting for the next save.
    EXPECT_FALSE(Prefs::HasKey("GDPR"));
    EXPECT_EQ(save.GetInt("agreed_", "a", 0), 0);
    // After this save both the bucket that had values and BUCKET_DEVICE, which the test didn't
    // set, must decode to an empty table.
    save.Save();
    EXPECT_TRUE(StoredTable("GDPR").Empty());
    EXPECT_TRUE(StoredTable("BUCKET_DEVICE").Empty());
}

// --- configuration faults ------------------------------------------------------------------

TEST_F(SaveDataFixture, KeyRegisteredTwiceStaysWithItsFirstOwner) {
    m_interface.create = [](auto& buckets) {
        buckets.push_back(std::make_unique<TestBucket>(
            "PROJECT", std::vector<std::string>{"vendor_id", "project_key"}));
    };
    // Created before Boot(), because the clash is found and logged while the buckets are being
    // registered.
    LogCapture log;
    SaveDataManager& save = Boot();
    EXPECT_TRUE(log.Contains("vendor_id"));
    EXPECT_EQ(save.GetBucketForKey("vendor_id")->GetBucketKey(), "BUCKET_DEVICE");
    EXPECT_EQ(save.GetBucketForKey("project_key")->GetBucketKey(), "PROJECT");
    save.SetString("vendor_id", "", "v");
    // The write went to the first owner. The project's bucket exists and keeps its other key, but
    // receives nothing for the shared one.
    EXPECT_EQ(save.GetBucketForStoreKey("PROJECT")->GetData().Size(), 0u);
}

TEST_F(SaveDataFixture, ProjectBucketWithATakenStoreKeyIsIgnoredOrReplaces) {
    m_interface.create = [](auto& buckets) {
        buckets.push_back(
            std::make_unique<TestBucket>("GDPR", std::vector<std::string>{"project_key"}));
    };
    SaveDataManager& save = Boot();
    // The whole bucket is turned away, so even its unclaimed key has no owner.
    EXPECT_EQ(save.GetBucketForKey("project_key"), nullptr);
    EXPECT_NE(save.GetBucketForKey("agreed_"), nullptr);
    // Just the 18 services buckets.
    EXPECT_EQ(save.GetBuckets().size(), 18u);

    // With true as second argument the newcomer replaces the bucket of the same store key. The
    // count stays 18, but it takes the last place instead of the old position.
    save.AddBucket(std::make_unique<TestBucket>("GDPR", std::vector<std::string>{"agreed_", "x_"}),
                   true);
    EXPECT_EQ(save.GetBuckets().size(), 18u);
    EXPECT_EQ(save.GetBuckets().back()->GetBucketKey(), "GDPR");
    save.SetInt("agreed_", "q", 1);
    save.SetInt("x_", "q", 1);
    save.SetInt("time_agreed_", "q", 1);  // the old bucket's key went with it
    // "agreed_q" and "x_q" make two; the write to "time_agreed_" found no owner and vanished.
    EXPECT_EQ(save.GetBucketForStoreKey("GDPR")->GetData().Size(), 2u);
}

// --- server copies -------------------------------------------------------------------------

TEST_F(SaveDataFixture, ServerCopyFillsOnlyWhatTheLocalTableLacks) {
    m_interface.create = [](auto& buckets) {
        auto bucket = std::make_unique<TestBucket>(
            "PROJECT", std::vector<std::string>{"a", "b", "c", "ignored"});
        // Keeps a server value for this key out of the local table, even though the table has
        // none.
        bucket->IgnoreOnServerLoad("ignored");
        buckets.push_back(std::move(bucket));
    };
    SaveDataManager& save = Boot();
    save.SetInt("a", "", 1);
    save.SetInt("b", "", 5);
    BucketBase& bucket = *save.GetBucketForStoreKey("PROJECT");
    // The server's a and b are larger than the local 1 and 5, so a merge that took the higher
    // value would be told apart from one that only fills gaps.
    const JsonTable server{{"a", 9}, {"b", 7}, {"c", 3}, {"ignored", 4}};
    // As a compressed record.
    JsonTable record{
        {"compressed", true},
        {"data", *Compression::CompressStringGZip(*JsonSerializer::JsonEncode(server))}};
    // The record has no version field, and it is merged all the same. Only c is added: a and b
    // exist locally, and "ignored" is skipped.
    bucket.HandleServerData(JsonValue(record));
    EXPECT_EQ(bucket.GetData(), (JsonTable{{"a", 1}, {"b", 5}, {"c", 3}}));
    // Here the larger value does win, one named key at a time: b goes from 5 to 7 and then a from
    // 1 to 9. The second call passes an empty sub-key, which names the same entry as leaving it
    // out.
    bucket.CompareKeysGreater(server, "b");
    bucket.CompareKeysGreater(server, "a", "");
    EXPECT_EQ(bucket.GetData(), (JsonTable{{"a", 9}, {"b", 7}, {"c", 3}}));
    EXPECT_EQ(save.CutLegacyKey("agreed_abc"), "agreed_abc");
}

}  // namespace
