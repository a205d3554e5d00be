/*
 * Checks the Prefs store from outside: typed values by key, what reaches the SQLite file and when,
 * and recovery from bad files. Setters and deletes change what the getters see at once, but the
 * file changes only with Save. Reopen drops unsaved changes and reads the file again, so tests use
 * it to tell memory from disk, while Close keeps unsaved changes. The damage tests put a bad file
 * in place before the first access, because that access opens the store and moves the file aside.
 */
#include "platform/device/Prefs.h"

#include "tests/platform/device/DeviceTestSupport.h"

#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace DeviceTest;
using Platform::LogCapture;
using Platform::Prefs;
using Platform::PrefType;

using PrefsTest = DeviceFixture;

// ---------------------------------------------------------------------------
// Round trips: every kind of value, under awkward keys, survives a reopen with
// its type; the other two getters give their defaults.

struct RoundTripCase {
    const char* name;
    std::string key;
    // The alternative held here chooses the setter, and its index is later cast to the expected
    // PrefType.
    Prefs::Value value;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

// The index is compared first, so the std::get below cannot throw on a type mismatch. Floats are
// compared by their bits, because -0.0f == 0.0f would hide a lost sign. NaN is only checked for
// being NaN, since it never equals itself and its payload is not part of the check.
void ExpectSameValue(const Prefs::Value& expected, const Prefs::Value& actual) {
    ASSERT_EQ(expected.index(), actual.index());
    if (const auto* f = std::get_if<float>(&expected)) {
        float got = std::get<float>(actual);
        if (std::isnan(*f)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(*f), std::bit_cast<std::uint32_t>(got))
                << *f << " read back as " << got;
        }
    } else {
        EXPECT_EQ(expected, actual);
    }
}

// What the public getters say about `key`, as one value (the first type found).
std::optional<Prefs::Value> ReadBack(const std::string& key) {
    // These defaults stand for "no value of this type", so a test case must not store one of them:
    // an int 123456789 would look absent.
    constexpr std::int32_t NO_INT = 123456789;
    const float noFloat = -98765.5f;
    const std::string noString = "\x01missing";
    std::optional<Prefs::Value> found;
    int kinds = 0;
    if (auto i = Prefs::GetInt(key, NO_INT); i != NO_INT) {
        found = i;
        ++kinds;
    }
    if (auto f = Prefs::GetFloat(key, noFloat);
        std::bit_cast<std::uint32_t>(f) != std::bit_cast<std::uint32_t>(noFloat)) {
        found = f;
        ++kinds;
    }
    if (auto s = Prefs::GetString(key, noString); s != noString) {
        found = s;
        ++kinds;
    }
    // A key has one type at a time. Storing 42 must leave GetFloat and GetString with their
    // defaults, so kinds ends at 1.
    EXPECT_LE(kinds, 1) << "a key answers to more than one type";
    return found;
}

class PrefsRoundTrip : public DeviceFixture, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(PrefsRoundTrip, KeepsValueAndTypeAcrossReopen) {
    const auto& c = GetParam();
    // The lambda is instantiated for each alternative of the variant, and if constexpr keeps only
    // the setter that fits, so no value is converted on its way in.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>) Prefs::SetInt(c.key, v);
            if constexpr (std::is_same_v<T, float>) Prefs::SetFloat(c.key, v);
            if constexpr (std::is_same_v<T, std::string>) Prefs::SetString(c.key, v);
        },
        c.value);
    // A second, ordinary key shows that the awkward one does not disturb other entries. It is also
    // why two entries are expected below.
    Prefs::SetInt("neighbour", 7);

    // The stages build on each other and must run in this order: the first reads unsaved changes,
    // the second the state just after Save, the third what the file really holds.
    for (const char* stage : {"before save", "after save", "after reopen"}) {
        SCOPED_TRACE(stage);
        if (std::string(stage) == "after save") {
            ASSERT_TRUE(Prefs::Save());
        }
        if (std::string(stage) == "after reopen") Reopen();
        ASSERT_TRUE(Prefs::HasKey(c.key));
        auto got = ReadBack(c.key);
        ASSERT_TRUE(got.has_value()) << "every getter gave its default";
        ExpectSameValue(c.value, *got);
        EXPECT_EQ(Prefs::GetInt("neighbour"), 7);
        auto entries = Prefs::Entries();
        ASSERT_EQ(entries.size(), 2u);
        // Looked up by key because its position varies: "i" sorts before "neighbour" and "s" after
        // it.
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const auto& e) { return e.key == c.key; });
        ASSERT_NE(it, entries.end());
        // Holds only while PrefType lists its types in the same order as the alternatives of
        // Prefs::Value; reordering one of them breaks this cast.
        EXPECT_EQ(it->type, static_cast<PrefType>(c.value.index()));
        ExpectSameValue(c.value, it->value);
    }
}

// Pasted into SQL text, this would end the string literal and drop the table. It is used both as a
// value and as a key, so both must be passed as data.
const std::string SQLISH = "x'); DROP TABLE prefs; --";

// The values sit at the edges of each type: integer limits, a negative zero, a subnormal, an
// infinity, NaN, multi-byte UTF-8 and a string of 1 << 20 = 1048576 bytes. The key "%_*" holds
// wildcard characters, which must match literally. The case name becomes part of the test name, so
// it has to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Values, PrefsRoundTrip,
    ::testing::Values(
        RoundTripCase{"IntMax", "i", std::numeric_limits<std::int32_t>::max()},
        RoundTripCase{"IntMin", "i", std::numeric_limits<std::int32_t>::min()},
        RoundTripCase{"IntZero", "i", 0}, RoundTripCase{"FloatFraction", "f", 0.1f},
        RoundTripCase{"FloatNegativeZero", "f", -0.0f},
        RoundTripCase{"FloatSubnormal", "f", std::numeric_limits<float>::denorm_min()},
        RoundTripCase{"FloatMax", "f", std::numeric_limits<float>::max()},
        RoundTripCase{"FloatInfinity", "f", -std::numeric_limits<float>::infinity()},
        RoundTripCase{"FloatNaN", "f", std::numeric_limits<float>::quiet_NaN()},
        RoundTripCase{"StringEmpty", "s", std::string()},
        RoundTripCase{"StringSqlAndQuotes", "s", SQLISH + " \"q\" 'q' ; % _ \\"},
        RoundTripCase{"StringUtf8", "s",
                      std::string("Polizei \xC3\xBC \xE8\xAD\xA6 \xF0\x9F\x9A\x93")},
        RoundTripCase{"StringJsonRecord", "BUCKET_GDPR",
                      std::string(R"({"version":"1.1.4.1240","compressed":true,"data":"H4sI="})")},
        RoundTripCase{"StringLarge", "s", std::string(1 << 20, 'z')},
        RoundTripCase{"KeySql", SQLISH, 42},
        RoundTripCase{"KeyEmpty", "", std::string("empty key")},
        RoundTripCase{"KeyUtf8AndSpaces", "cl\xC3\xA9 with spaces\t", 1.5f},
        RoundTripCase{"KeyLikePattern", "%_*", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST_F(PrefsTest, WrongTypeGetGivesDefaultAndSetReplacesType) {
    Prefs::SetInt("k", 5);
    // The stored 5 is not converted to 5.0f or "5"; a getter of another type acts as if the key
    // were absent.
    EXPECT_EQ(Prefs::GetFloat("k", 2.5f), 2.5f);
    EXPECT_EQ(Prefs::GetString("k", "d"), "d");

    Prefs::SetString("k", "now text");
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_EQ(Prefs::GetInt("k", -1), -1);
    EXPECT_EQ(Prefs::GetString("k"), "now text");
    // One entry, not two: the text replaced the integer instead of being stored beside it.
    ASSERT_EQ(Prefs::Entries().size(), 1u);
    EXPECT_EQ(Prefs::Entries()[0].type, PrefType::String);

    EXPECT_EQ(Prefs::GetInt("absent"), 0);
    EXPECT_EQ(Prefs::GetFloat("absent"), 0.0f);
    EXPECT_EQ(Prefs::GetString("absent"), "");
    EXPECT_FALSE(Prefs::HasKey("absent"));
}

TEST_F(PrefsTest, UnsavedChangesAreLostOnReopen) {
    Prefs::SetInt("a", 1);
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetInt("a", 2);
    Prefs::SetString("b", "never saved");
    // Reads see the unsaved 2, while the file still holds 1, which comes back after Reopen.
    EXPECT_EQ(Prefs::GetInt("a"), 2);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    EXPECT_FALSE(Prefs::HasKey("b"));
}

TEST_F(PrefsTest, DeleteKeyReachesTheFileOnlyWithSave) {
    Prefs::SetInt("a", 1);
    Prefs::SetInt("b", 2);
    ASSERT_TRUE(Prefs::Save());

    Prefs::DeleteKey("a");
    // Deleting an unknown key must do no harm, neither to the other keys nor to the store.
    Prefs::DeleteKey("never-there");
    EXPECT_FALSE(Prefs::HasKey("a"));
    Reopen();
    EXPECT_EQ(Prefs::GetInt("a"), 1) << "a delete was written without Save";

    // Reopen brought "a" back, so it has to be deleted again before the Save that makes it final.
    Prefs::DeleteKey("a");
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetInt("b"), 2);
}

TEST_F(PrefsTest, DeleteAllReachesTheFileOnlyWithSaveAndKeepsLaterSets) {
    Prefs::SetInt("a", 1);
    Prefs::SetString("b", "x");
    ASSERT_TRUE(Prefs::Save());

    Prefs::DeleteAll();
    EXPECT_TRUE(Prefs::Entries().empty());
    Reopen();
    EXPECT_EQ(Prefs::Entries().size(), 2u) << "DeleteAll was written without Save";

    Prefs::DeleteAll();
    Prefs::SetInt("after", 3);  // in the same Save as the DeleteAll, so it must survive it
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    auto entries = Prefs::Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, "after");
    EXPECT_EQ(Prefs::GetInt("after"), 3);
}

TEST_F(PrefsTest, EntriesListEveryValueInKeyOrder) {
    // Set in the order c, a, b, so neither insertion order nor its reverse could pass for key
    // order.
    Prefs::SetString("c", "three");
    Prefs::SetInt("a", 1);
    Prefs::SetFloat("b", 2.5f);
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    auto entries = Prefs::Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "a");
    EXPECT_EQ(entries[0].type, PrefType::Int);
    EXPECT_EQ(entries[1].key, "b");
    EXPECT_EQ(entries[1].type, PrefType::Float);
    EXPECT_EQ(std::get<float>(entries[1].value), 2.5f);
    EXPECT_EQ(entries[2].key, "c");
    EXPECT_STREQ(Platform::ToString(entries[2].type), "string");
}

TEST_F(PrefsTest, StoreFileLivesInThePersistentFolderAndIsPrivate) {
    Prefs::SetInt("a", 1);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(Prefs::FilePath(), m_dir.Path() / Prefs::FILE_NAME);
    auto perms = fs::status(Prefs::FilePath()).permissions();
    // No bit may be set for group or others. The owner's bits are left out of the check.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(PrefsTest, CloseKeepsUnsavedChangesForTheNextSave) {
    Prefs::SetInt("a", 1);
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetInt("b", 2);
    Prefs::DeleteKey("a");
    Prefs::Close();
    // The file still holds "a" at this point, so a false answer means the pending delete outlived
    // Close, as the pending "b" does in the next check.
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetInt("b"), 2);
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetInt("b"), 2);
}

// ---------------------------------------------------------------------------
// A store that cannot be opened at all keeps working in memory, keeps its
// changes, and writes them once the folder is usable again.

TEST_F(PrefsTest, UnavailableFolderKeepsValuesInMemoryUntilASaveWorks) {
    fs::path blocked = m_dir.Path() / "blocked";
    WriteAll(blocked, "a file where the data folder should be");
    // The data folder is now a regular file, so no store can be created inside it and Save has to
    // fail.
    Platform::Paths::SetDataDir(blocked);
    LogCapture log;

    Prefs::SetInt("a", 1);
    Prefs::SetString("b", "kept");
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(log.Contains("not saved"));
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    EXPECT_EQ(Prefs::GetString("b"), "kept");

    // With the file gone the folder can be created. Nothing is set again, so this Save can only
    // write the changes kept from the failed one.
    fs::remove(blocked);
    EXPECT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    EXPECT_EQ(Prefs::GetString("b"), "kept");
}

// ---------------------------------------------------------------------------
// Damaged store files: moved aside untouched, the store starts empty, says so
// in the log, and works normally from then on.

struct DamageCase {
    const char* name;
    // Writes the damaged store at `file` (Prefs is closed and forgotten after).
    void (*make)(const fs::path& file);
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

void MakeText(const fs::path& file) {
    WriteAll(file, "this is not a database, only text\n");
}

void MakeHeaderThenGarbage(const fs::path& file) {
    // The length is given explicitly because the 16-byte SQLite header string includes its final
    // zero byte, which a plain literal conversion would leave out.
    std::string bytes("SQLite format 3\0", 16);
    // A fixed pattern keeps the test repeatable: i = 0 gives 7 and i = 1 gives 138. The header
    // passes as SQLite while the rest does not make a valid database.
    for (int i = 0; i < 8192; ++i)
        bytes.push_back(static_cast<char>((i * 131 + 7) & 0xff));
    WriteAll(file, bytes);
}

// A real store with many pages, cut in half (a disk that lost its tail).
void MakeTruncated(const fs::path& file) {
    for (int i = 0; i < 1000; ++i)
        Prefs::SetString(fmt::format("key{}", i), std::string(200, 'v'));
    // A failed ASSERT only returns from this function, so the test body checks HasFatalFailure
    // after calling it.
    ASSERT_TRUE(Prefs::Save());
    Prefs::Reset();  // folds the journal into the main file
    std::string bytes = ReadAll(file);
    // 1000 values of 200 bytes come to 200000 bytes before keys and overhead. The check makes sure
    // the data really is in the main file, so that cutting it in half loses pages in use.
    ASSERT_GT(bytes.size(), 100000u);
    fs::resize_file(file, bytes.size() / 2);
}

// A real store whose inner pages were overwritten.
void MakeScribbled(const fs::path& file) {
    for (int i = 0; i < 1000; ++i)
        Prefs::SetString(fmt::format("key{}", i), std::string(200, 'v'));
    ASSERT_TRUE(Prefs::Save());
    Prefs::Reset();
    std::string bytes = ReadAll(file);
    // Overwrites 8192 bytes from the middle on. The start of the file stays intact, so it still
    // looks like a database and the damage lies deeper in.
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 8192; ++i)
        bytes[i] = '\xAB';
    WriteAll(file, bytes);
}

// A database, but not a preferences store: its "prefs" table has another shape.
void MakeForeignTable(const fs::path& file) {
    // sqlite3_open creates the file. The database itself is sound, so it can only be told apart by
    // its table layout.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(name, amount); INSERT INTO prefs VALUES('a', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// Nothing at all: a store cut to nothing, or made empty by hand.
void MakeEmpty(const fs::path& file) {
    // SQLite takes a zero-byte file for a valid empty database, so opening it gives no error and
    // the store has to notice this case itself.
    WriteAll(file, "");
}

// A database without the preferences table.
void MakeWithoutTheTable(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // This too is a sound database. The absent table has to count as damage; creating it in place
    // would change a file that belongs to something else.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(text)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

class PrefsDamagedStore : public DeviceFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PrefsDamagedStore, IsMovedAsideAndTheStoreStartsEmpty) {
    const fs::path file = m_dir.Path() / Prefs::FILE_NAME;
    GetParam().make(file);
    if (HasFatalFailure()) return;
    // Copied before the first Prefs call, because that call opens the store and moves the file
    // away.
    const std::string damaged = ReadAll(file);
    LogCapture log;

    // The first access: it finds the damage, moves the file aside and answers from an empty store.
    EXPECT_EQ(Prefs::GetInt("a", -1), -1);
    EXPECT_TRUE(Prefs::Entries().empty());
    EXPECT_TRUE(log.Contains("damaged")) << "no log line names the damage";

    auto aside = NamesStartingWith(m_dir.Path(), std::string(Prefs::FILE_NAME) + ".corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not the whole
    // binary content of both files.
    EXPECT_TRUE(ReadAll(m_dir.Path() / aside[0]) == damaged) << "the damaged file was changed";

    // The replacement store must be fully usable, so a value has to survive Save and Reopen
    // without the old content coming back.
    Prefs::SetInt("a", 9);
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_EQ(Prefs::GetInt("a"), 9);
    EXPECT_EQ(Prefs::Entries().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, PrefsDamagedStore,
                         ::testing::Values(DamageCase{"Text", MakeText},
                                           DamageCase{"HeaderThenGarbage", MakeHeaderThenGarbage},
                                           DamageCase{"Truncated", MakeTruncated},
                                           DamageCase{"Scribbled", MakeScribbled},
                                           DamageCase{"ForeignTable", MakeForeignTable},
                                           DamageCase{"Empty", MakeEmpty},
                                           DamageCase{"WithoutTheTable", MakeWithoutTheTable}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two rounds normally run within the same second, so an aside name built from the seconds
// alone would repeat and the second file could replace the first. Two files must remain at the
// end.
TEST_F(PrefsTest, SecondDamageInOneSecondGetsItsOwnAsideName) {
    const fs::path file = m_dir.Path() / Prefs::FILE_NAME;
    for (int round = 0; round < 2; ++round) {
        MakeText(file);
        Reopen();
        // This read opens the store, which is what moves the text file aside. Without it the next
        // round would simply overwrite that file.
        EXPECT_TRUE(Prefs::Entries().empty());
        Prefs::Reset();
    }
    EXPECT_EQ(NamesStartingWith(m_dir.Path(), std::string(Prefs::FILE_NAME) + ".corrupt-").size(),
              2u);
}

}  // namespace
