/*
 * Pins down how JsonValue, JsonTable and JsonList behave as values: which kind a C++ type becomes,
 * what the typed getters accept, and what copying, moving and comparing do to a whole tree. Many
 * tests choose sizes on both sides of an internal limit, either the text length that still fits
 * inline or the member count up to which a table is searched linearly. The same calls must give
 * the same results on either side. Tables are also held to their insertion order through
 * replacing, removing and refilling.
 */
#include "core/json/JsonValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(JsonValueTest, TextsAtAndAroundTheInlineLimitKeepTheirBytes) {
    // The lengths crowd around fourteen, the longest inline text, and add the empty text and one
    // far past the limit, so both ways of storing are copied and moved.
    for (std::size_t length : {0u, 1u, 13u, 14u, 15u, 16u, 200u}) {
        SCOPED_TRACE(length);
        std::string text(length, 'x');
        // The NUL goes in the last position, so code that measured the text as a C string would
        // come out one byte short.
        if (length > 0) text[length - 1] = '\0';  // embedded NUL survives
        JsonValue value(text);
        ASSERT_TRUE(value.IsString());
        EXPECT_EQ(value.AsString(), text);

        JsonValue copy(value);
        EXPECT_EQ(copy.AsString(), text);
        JsonValue moved(std::move(value));
        EXPECT_EQ(moved.AsString(), text);
        EXPECT_TRUE(value.IsNull());  // NOLINT(bugprone-use-after-move): moved-from is null
    }
}

TEST(JsonValueTest, PaddedTextsMatchPlainTexts) {
    const std::string buffer = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (std::size_t length = 0; length <= 20; ++length) {
        SCOPED_TRACE(length);
        // The text is a slice from the middle of the buffer, with at least thirteen more
        // characters after it even at length 20. Those must not leak into the value: length 2
        // gives "de", not "def". The result must also equal a value built the ordinary way, on
        // both sides of the inline limit.
        const JsonValue padded(JsonValue::PaddedText{buffer.data() + 3, length});
        const JsonValue plain(std::string_view(buffer.data() + 3, length));
        EXPECT_EQ(padded.AsString(), buffer.substr(3, length));
        EXPECT_TRUE(padded.TextEquals(plain));
        EXPECT_EQ(padded, plain);
    }
}

TEST(JsonValueTest, ConstructorsPickTheKindByType) {
    struct Case {
        JsonValue value;
        JsonKind kind;
    };
    // The C++ type decides the kind, not the size of the number: 7 is an Int32 when it comes from
    // an int16 and an Int64 when it comes from a uint32, whose range goes past int32. A null char
    // pointer gives Null, not an empty string.
    const std::vector<Case> cases = {
        {JsonValue(), JsonKind::Null},
        {JsonValue(nullptr), JsonKind::Null},
        {JsonValue(static_cast<const char*>(nullptr)), JsonKind::Null},
        {JsonValue(true), JsonKind::Bool},
        {JsonValue(401), JsonKind::Int32},
        {JsonValue(std::int16_t{7}), JsonKind::Int32},
        {JsonValue(std::int64_t{7}), JsonKind::Int64},
        {JsonValue(7LL), JsonKind::Int64},
        {JsonValue(std::size_t{7}), JsonKind::Int64},
        {JsonValue(std::uint32_t{7}), JsonKind::Int64},
        {JsonValue(0.5), JsonKind::Double},
        {JsonValue(0.5f), JsonKind::Double},
        {JsonValue("text"), JsonKind::String},
        {JsonValue(JsonTable()), JsonKind::Table},
        {JsonValue(JsonList()), JsonKind::List},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].value.Kind(), cases[i].kind);
    }
}

TEST(JsonValueTest, FloatsWidenExactly) {
    EXPECT_EQ(JsonValue(0.1f).AsDouble(), static_cast<double>(0.1f));
    // Widening keeps the float's own value, about 0.10000000149, so it must differ from the double
    // literal 0.1. Going through decimal text could wrongly make them equal.
    EXPECT_NE(JsonValue(0.1f).AsDouble(), 0.1);
    EXPECT_EQ(JsonValue(1.5f).AsDouble(), 1.5);
    EXPECT_EQ(JsonValue(3.4028235e38f).AsDouble(), static_cast<double>(3.4028235e38f));
}

// GetInt accepts a long as long as it fits, so 5 passes, but 5000000000 gives the default. Nothing
// is converted between families: the text "5" isn't parsed, the int 5 isn't turned into text and
// the int 1 doesn't count as true. AsTable and AsList give a null pointer for another kind, so
// callers have to check before using it.
TEST(JsonValueTest, TypedGettersFallBackToTheDefault) {
    EXPECT_EQ(JsonValue(5).GetInt(-1), 5);
    EXPECT_EQ(JsonValue(std::int64_t{5}).GetInt(-1), 5);
    EXPECT_EQ(JsonValue(std::int64_t{5000000000}).GetInt(-1), -1);
    EXPECT_EQ(JsonValue(2.5).GetInt(-1), -1);
    EXPECT_EQ(JsonValue(5).GetLong(-1), 5);
    EXPECT_EQ(JsonValue(5).GetDouble(-1.0), 5.0);
    EXPECT_EQ(JsonValue("5").GetInt(-1), -1);
    EXPECT_EQ(JsonValue(5).GetString("none"), "none");
    EXPECT_FALSE(JsonValue(1).GetBool(false));
    EXPECT_EQ(JsonValue().AsTable(), nullptr);
    EXPECT_EQ(JsonValue(JsonTable()).AsList(), nullptr);
}

// Strict kinds are what let the serializer's decode rows tell an int from a long by comparing
// values. Lists compare position by position, unlike tables.
TEST(JsonValueTest, EqualityIsStrictOnNumberKinds) {
    EXPECT_EQ(JsonValue(1), JsonValue(1));
    EXPECT_NE(JsonValue(1), JsonValue(std::int64_t{1}));
    EXPECT_NE(JsonValue(1), JsonValue(1.0));
    EXPECT_NE(JsonValue("1"), JsonValue(1));
    EXPECT_EQ(JsonValue(JsonList{1, "a"}), JsonValue(JsonList{1, "a"}));
    EXPECT_NE(JsonValue(JsonList{1, "a"}), JsonValue(JsonList{"a", 1}));
}

TEST(JsonValueTest, CopiesAreDeep) {
    JsonTable original{{"inner", JsonTable{{"n", 1}}},
                       {"list", JsonList{"a long text past the limit"}}};
    JsonTable copy = original;
    // Both edits go through pointers into the copy's nested containers. If the copy shared them
    // with the original, n would read 2 and the list would hold two items there.
    copy.GetTable("inner")->Set("n", 2);
    copy.GetList("list")->Add(3);
    EXPECT_EQ(original.GetTable("inner")->GetInt("n"), 1);
    EXPECT_EQ(original.GetList("list")->Size(), 1u);
}

TEST(JsonValueTest, AssigningAPartOfItselfIsSafe) {
    JsonValue value(JsonTable{{"child", JsonTable{{"leaf", "a text longer than fourteen"}}}});
    // The right side lives inside the tree being replaced. The assignment has to take the child
    // out before it releases the old table, or it would read freed memory.
    value = *value.AsTable()->Find("child");
    ASSERT_TRUE(value.IsTable());
    EXPECT_EQ(value.AsTable()->GetString("leaf"), "a text longer than fourteen");
}

// ---- tables

std::vector<std::string> KeysOf(const JsonTable& table) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : table)
        keys.emplace_back(key);
    return keys;
}

TEST(JsonTableTest, KeepsInsertionOrderAndReplacesInPlace) {
    JsonTable table{{"b", 1}, {"a", 2}};
    table.Set("c", 3);
    // Replacing a value may change its kind, here from int to text, but the member keeps its first
    // position.
    table.Set("b", "replaced");
    EXPECT_EQ(KeysOf(table), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(table.GetString("b"), "replaced");
    // Indexing with an unknown key adds a member at the end.
    table["d"] = 4;
    EXPECT_EQ(table.KeyAt(3), "d");
    EXPECT_EQ(table.Size(), 4u);
}

TEST(JsonTableTest, WideTablesStayOrderedThroughIndexGrowthAndRemoval) {
    JsonTable table;
    constexpr int COUNT = 2000;
    for (int i = 0; i < COUNT; ++i)
        table.Set("key" + std::to_string(i), i);
    // Every third member is replaced, which must neither add members nor move them. Afterwards
    // key3 holds -3 and key4 still holds 4, each at the position its number names.
    for (int i = 0; i < COUNT; i += 3)
        table.Set("key" + std::to_string(i), -i);  // replace
    ASSERT_EQ(table.Size(), static_cast<std::size_t>(COUNT));
    for (int i = 0; i < COUNT; ++i) {
        const JsonValue* value = table.Find("key" + std::to_string(i));
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(value->AsInt32(), i % 3 == 0 ? -i : i);
        EXPECT_EQ(table.KeyAt(static_cast<std::size_t>(i)), "key" + std::to_string(i));
    }
    EXPECT_FALSE(table.Contains("key2000"));

    // Remove down across the linear limit; the rest keep their order and stay findable.
    for (int i = 0; i < COUNT - 5; ++i)
        EXPECT_TRUE(table.Remove("key" + std::to_string(i)));
    EXPECT_FALSE(table.Remove("key0"));
    // Each removal above takes the first member, so the positions of all the later ones shift by
    // one every time. Any lookup data that stored positions has to follow those shifts.
    EXPECT_EQ(KeysOf(table),
              (std::vector<std::string>{"key1995", "key1996", "key1997", "key1998", "key1999"}));
    EXPECT_EQ(table.GetInt("key1997", 0), 1997);
    table.Set("again", 1);
    EXPECT_EQ(table.KeyAt(5), "again");
}

TEST(JsonTableTest, CopyOfAnIndexedTableIsIndependent) {
    JsonTable table;
    for (int i = 0; i < 50; ++i)
        table.Set("k" + std::to_string(i), i);
    // Fifty members are meant to be enough for the table to be indexed, so the copy needs lookup
    // data of its own and not just its own members.
    JsonTable copy = table;
    copy.Set("k10", "changed");
    copy.Remove("k20");
    EXPECT_EQ(table.GetInt("k10"), 10);
    EXPECT_TRUE(table.Contains("k20"));
    EXPECT_EQ(copy.GetString("k10"), "changed");
    EXPECT_EQ(copy.Size(), 49u);
}

TEST(JsonTableTest, EqualityIgnoresMemberOrder) {
    EXPECT_EQ((JsonTable{{"a", 1}, {"b", 2}}), (JsonTable{{"b", 2}, {"a", 1}}));
    // The size has to count too: looking up only the left side's members in the right one would
    // call these two equal.
    EXPECT_NE((JsonTable{{"a", 1}}), (JsonTable{{"a", 1}, {"b", 2}}));
    EXPECT_NE((JsonTable{{"a", 1}}), (JsonTable{{"a", 2}}));
}

TEST(JsonTableTest, TypedGettersReadOnlyTheirKind) {
    const JsonTable table{{"i", 5},    {"l", std::int64_t{1} << 40}, {"d", 2.5},        {"s", "x"},
                          {"b", true}, {"t", JsonTable{{"n", 1}}},   {"a", JsonList{1}}};
    EXPECT_EQ(table.GetInt("i", -1), 5);
    // The value is 2^40, too large for an int, so GetInt gives the default where GetLong reads it.
    EXPECT_EQ(table.GetInt("l", -1), -1);
    EXPECT_EQ(table.GetLong("l", -1), std::int64_t{1} << 40);
    EXPECT_EQ(table.GetDouble("d", 0), 2.5);
    EXPECT_EQ(table.GetString("s"), "x");
    EXPECT_EQ(table.GetString("i", "def"), "def");
    EXPECT_TRUE(table.GetBool("b"));
    EXPECT_NE(table.GetTable("t"), nullptr);
    EXPECT_EQ(table.GetTable("a"), nullptr);
    EXPECT_NE(table.GetList("a"), nullptr);
    EXPECT_EQ(table.GetInt("missing", 9), 9);
}

}  // namespace

namespace {

TEST(JsonTableTest, LongAndShortKeysAreFoundInSmallAndWideTables) {
    // Each pass of the filling loop adds two keys, so the tables end up with 6 and 80 members.
    for (int count : {3, 40}) {
        SCOPED_TRACE(count);
        JsonTable table;
        for (int i = 0; i < count; ++i) {
            table.Set("k" + std::to_string(i), i);
            table.Set("a key well past the inline limit #" + std::to_string(i), -i);
        }
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(table.GetInt("k" + std::to_string(i), 99), i);
            EXPECT_EQ(table.GetInt("a key well past the inline limit #" + std::to_string(i), 99),
                      -i);
        }
        // This key has the same length and the same beginning as "#0" to "#9", differing just in
        // the last character, so a lookup can't stop at length or prefix. The empty key is absent
        // until it is set, and is then a key like any other.
        EXPECT_FALSE(table.Contains("a key well past the inline limit #x"));
        EXPECT_FALSE(table.Contains(""));
        table.Set("", "empty key");
        EXPECT_EQ(table.GetString(""), "empty key");
    }
}

// Emptied for a refill, a table forgets its old keys (index included) and keeps its room.
TEST(JsonTableTest, RemoveAllForgetsEveryKeyAndRefills) {
    for (int count : {3, 40}) {
        SCOPED_TRACE(count);
        JsonTable table;
        for (int i = 0; i < count; ++i)
            table.Set("old" + std::to_string(i),
                      "a text long enough for the heap " + std::to_string(i));
        table.RemoveAll();
        EXPECT_TRUE(table.Empty());
        EXPECT_FALSE(table.Contains("old0"));
        for (int i = 0; i < count; ++i)
            table.Set("new" + std::to_string(i), i);
        EXPECT_EQ(table.Size(), static_cast<std::size_t>(count));
        // Asked again after the refill, because the new members take over the old positions. A
        // leftover index entry for "old1" would now lead to a live member.
        EXPECT_FALSE(table.Contains("old1"));
        EXPECT_EQ(table.GetInt("new" + std::to_string(count - 1), -1), count - 1);
        EXPECT_EQ(table.KeyAt(0), "new0");
    }
    JsonList list{JsonValue("a text long enough for the heap"), JsonValue(2)};
    list.RemoveAll();
    EXPECT_TRUE(list.Empty());
    EXPECT_GE(list.Capacity(), 2u);
    list.Add(JsonValue(3));
    EXPECT_EQ(list, (JsonList{JsonValue(3)}));
}

TEST(JsonListTest, GrowsCopiesAndRemovesInOrder) {
    JsonList list;
    for (int i = 0; i < 100; ++i)
        list.Add("item number " + std::to_string(i));
    JsonList copy(list);
    copy.RemoveAt(0);
    // Index 50 is counted after the first removal, so this drops "item number 51". That leaves
    // "item number 52" at index 50 and "item number 99" at index 97.
    copy.RemoveAt(50);
    copy[0] = JsonValue(7);
    EXPECT_EQ(list.Size(), 100u);
    EXPECT_EQ(list[0], JsonValue("item number 0"));
    ASSERT_EQ(copy.Size(), 98u);
    EXPECT_EQ(copy[0], JsonValue(7));
    EXPECT_EQ(copy[50], JsonValue("item number 52"));
    EXPECT_EQ(copy[97], JsonValue("item number 99"));

    JsonList moved = std::move(copy);
    EXPECT_TRUE(copy.Empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(moved.Size(), 98u);
    moved.Clear();
    EXPECT_TRUE(moved.Empty());
    EXPECT_EQ(moved.begin(), moved.end());
}

}  // namespace
