/*
 * Checks how records turn JSON tables into typed fields and back. Constructing a record declares
 * the keys of its class once, in a static map per class. ParseResponse then reads a table through
 * those keys, either in full or, when its second argument is false, just the document keys until
 * something populates the record. GenerateHashTable populates if needed and writes the fields
 * back, all of them or the uploadable ones. Tests that look at the key maps count on starting with
 * none declared.
 */
#include "tests/server/TestRecords.h"

#include "server/JSON.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <typeindex>
#include <variant>

namespace ServerTest {
namespace {

using ZBServer::FieldKind;
using ZBServer::ServerObjectMappings;

// Text that does not decode fails the test but does not stop it; anything other than a table then
// reads as an empty one. The table is returned by value because the decoded value is local.
JsonTable Decode(const std::string& text) {
    bool success = false;
    JsonValue value = JSON::JsonDecode(text, success);
    EXPECT_TRUE(success) << text;
    return value.IsTable() ? *value.AsTable() : JsonTable();
}

// ---- key declaration

TEST_F(ServerObjectTest, KeysAreDeclaredOncePerClass) {
    // Asked before any Bank exists, because the constructor is what declares the keys.
    EXPECT_FALSE(ServerObjectMappings::GetKeys(typeid(Bank)).has_value());
    Bank first;
    Bank second;
    // Two records were made, yet the counter in Bank's declaration went up once.
    EXPECT_EQ(Bank::s_declarations, 1);
    const auto keys = ServerObjectMappings::GetKeys(typeid(Bank));
    ASSERT_TRUE(keys.has_value());
    // Keys keep their order of declaration: the five document keys first, then the class's own.
    EXPECT_EQ(*keys, (std::vector<std::string>{"object_id", "object_type", "deleted_on",
                                               "created_on", "updated_on", "balances"}));
}

TEST_F(ServerObjectTest, InheritedKeysAreRegisteredForEachClass) {
    GoldBank gold;
    // Just a GoldBank is constructed, yet each class has a map of its own: 7 keys here, and 6 for
    // Bank, which are the five document keys and balances.
    EXPECT_EQ(ServerObjectMappings::GetKeys(typeid(GoldBank))->size(), 7u);
    EXPECT_EQ(ServerObjectMappings::GetKeys(typeid(Bank))->size(), 6u);
}

TEST_F(ServerObjectTest, FirstDeclarationOfAKeyWins) {
    Twice record;
    // Twice maps "value" to two fields. The 5 reaches the first one, the second keeps its 0, and
    // the key is listed once.
    record.ParseResponse(JsonTable{{"value", 5}}, true);
    EXPECT_EQ(record.first, 5);
    EXPECT_EQ(record.second, 0);
    EXPECT_EQ(ServerObjectMappings::GetKeys(typeid(Twice))->size(), 1u);
}

TEST_F(ServerObjectTest, NestedClassesAreDeclaredWithTheirContainer) {
    // No Element is made here; declaring Rich has to declare the class of its nested records too.
    Rich rich;
    EXPECT_TRUE(ServerObjectMappings::GetKeys(typeid(Element)).has_value());
    EXPECT_TRUE(ServerObjectMappings::GetUploadable(typeid(Element), "status"));
    EXPECT_FALSE(ServerObjectMappings::GetUploadable(typeid(Element), "note"));
    const ZBServer::FieldBinding* grid = ServerObjectMappings::GetValue(typeid(Rich), "grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Kind(), FieldKind::ARRAY);
    // Kind names the outermost layer, and ElementKinds lists what lies inside it from the outside
    // in: grid is an array of arrays of ints, so ARRAY is followed by INT.
    EXPECT_EQ(grid->ElementKinds(), (std::vector<FieldKind>{FieldKind::ARRAY, FieldKind::INT}));
    EXPECT_EQ(ServerObjectMappings::GetValue(typeid(Rich), "by_name")->ElementKinds(),
              std::vector<FieldKind>{FieldKind::RECORD});
}

TEST_F(ServerObjectTest, ResetKeyMapsAreMadeAgainOnUse) {
    Bank bank;
    // The record exists before the reset, so its constructor cannot declare the keys again.
    // Parsing has to rebuild the map, or "balances" would match no field and the 3 coins would be
    // lost.
    ServerObjectMappings::Reset();
    bank.ParseResponse(JsonTable{{"balances", JsonTable{{"coins", 3}}}}, true);
    EXPECT_EQ(bank.balances.at("coins"), 3);
}

// ---- scalar conversions

using Expected = std::variant<std::int32_t, std::int64_t, float, std::string, bool>;

struct ConversionCase {
    const char* name;
    // Serves both as the JSON key and as the name FieldValue uses to pick the field to compare.
    const char* key;
    JsonValue value;
    std::optional<Expected> expected;  // nothing: the field keeps its default
};

void PrintTo(const ConversionCase& c, std::ostream* out) {
    *out << c.name;
}

class ConversionTable : public ServerObjectTest,
                        public ::testing::WithParamInterface<ConversionCase> {};

// Reads the field behind a key as a variant, so one comparison covers all types. Two variants are
// equal just when they hold the same alternative, so an expected int32 never equals an int64 of
// the same value. Keys not listed read boolValue, so another field needs a line of its own here.
Expected FieldValue(const Scalars& record, std::string_view key) {
    if (key == "int_value") return record.intValue;
    if (key == "long_value") return record.longValue;
    if (key == "float_value") return record.floatValue;
    if (key == "text_value") return record.textValue.value_or("(none)");
    if (key == "plain_text") return record.plainText;
    return record.boolValue;
}

TEST_P(ConversionTable, Converts) {
    const ConversionCase& c = GetParam();
    // An untouched record supplies the value to expect when the conversion is refused, so the
    // table need not repeat the defaults.
    Scalars defaults;
    Scalars record;
    record.ParseResponse(JsonTable{{c.key, c.value}}, true);
    EXPECT_EQ(FieldValue(record, c.key), c.expected.value_or(FieldValue(defaults, c.key)));
}

// Halves round to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2), other fractions to
// the nearest (2.6 gives 3). Values beyond the target's range are refused: 5000000000 exceeds the
// int32 limit of 2147483647. 9007199254740993 is 2^53 + 1, which a double cannot hold, so integer
// text must not be read through one. Booleans convert to nothing else, and nothing else converts
// to them.
INSTANTIATE_TEST_SUITE_P(
    Scalars, ConversionTable,
    ::testing::Values(
        ConversionCase{"IntFromInt", "int_value", JsonValue(12), std::int32_t{12}},
        ConversionCase{"IntFromLongInRange", "int_value", JsonValue(std::int64_t{-12}),
                       std::int32_t{-12}},
        ConversionCase{"IntFromLongTooLarge", "int_value", JsonValue(std::int64_t{5000000000}),
                       std::nullopt},
        ConversionCase{"IntFromHalfRoundsToEvenDown", "int_value", JsonValue(2.5), std::int32_t{2}},
        ConversionCase{"IntFromHalfRoundsToEvenUp", "int_value", JsonValue(3.5), std::int32_t{4}},
        ConversionCase{"IntFromNegativeHalf", "int_value", JsonValue(-2.5), std::int32_t{-2}},
        ConversionCase{"IntFromNonHalfRoundsNearest", "int_value", JsonValue(2.6), std::int32_t{3}},
        ConversionCase{"IntFromHugeFraction", "int_value", JsonValue(1e12), std::nullopt},
        ConversionCase{"IntFromText", "int_value", JsonValue(" 42 "), std::int32_t{42}},
        ConversionCase{"IntFromFractionText", "int_value", JsonValue("4.2"), std::nullopt},
        ConversionCase{"IntFromBool", "int_value", JsonValue(true), std::nullopt},
        ConversionCase{"IntFromTable", "int_value", JsonValue(JsonTable()), std::nullopt},
        ConversionCase{"LongFromZeroInt", "long_value", JsonValue(0), std::int64_t{0}},
        ConversionCase{"LongFromInt", "long_value", JsonValue(-5), std::int64_t{-5}},
        ConversionCase{"LongFromLong", "long_value", JsonValue(std::int64_t{1700000000123}),
                       std::int64_t{1700000000123}},
        ConversionCase{"LongFromHalf", "long_value", JsonValue(4.5), std::int64_t{4}},
        ConversionCase{"LongFromText", "long_value", JsonValue("9007199254740993"),
                       std::int64_t{9007199254740993}},
        ConversionCase{"FloatFromInt", "float_value", JsonValue(5), 5.0f},
        ConversionCase{"FloatFromLong", "float_value", JsonValue(std::int64_t{1} << 40),
                       static_cast<float>(std::int64_t{1} << 40)},
        ConversionCase{"FloatFromFraction", "float_value", JsonValue(0.1), 0.1f},
        ConversionCase{"FloatFromText", "float_value", JsonValue("1.5e2"), 150.0f},
        ConversionCase{"FloatFromOutOfRange", "float_value", JsonValue(1e300), std::nullopt},
        ConversionCase{"FloatFromBool", "float_value", JsonValue(false), std::nullopt},
        ConversionCase{"TextFromInt", "text_value", JsonValue(12), std::string("12")},
        ConversionCase{"TextFromLong", "text_value", JsonValue(std::int64_t{1700000000123}),
                       std::string("1700000000123")},
        ConversionCase{"TextFromFraction", "text_value", JsonValue(0.5), std::string("0.5")},
        ConversionCase{"TextFromBool", "text_value", JsonValue(true), std::nullopt},
        ConversionCase{"PlainTextFromInt", "plain_text", JsonValue(7), std::string("7")},
        ConversionCase{"BoolFromBool", "bool_value", JsonValue(true), true},
        ConversionCase{"BoolFromNumber", "bool_value", JsonValue(1), std::nullopt},
        ConversionCase{"BoolFromText", "bool_value", JsonValue("true"), std::nullopt},
        ConversionCase{"NullLeavesField", "int_value", JsonValue(), std::nullopt}));

TEST_F(ServerObjectTest, LongTooLargeForIntIsLogged) {
    // Has to exist before the parse, or the message would be logged unseen.
    Platform::LogCapture capture;
    Scalars record;
    record.ParseResponse(JsonTable{{"int_value", std::int64_t{5000000000}}}, true);
    // -7 is the field's default. The value is refused as a whole; cutting it to 32 bits would have
    // given 705032704.
    EXPECT_EQ(record.intValue, -7);
    EXPECT_TRUE(capture.Contains("int_value"));
}

TEST_F(ServerObjectTest, RawTableIsStoredUnchanged) {
    Scalars record;
    // The list mixes a number and a string, which a typed array could not hold; a raw table field
    // takes it as it is.
    const JsonTable raw{{"free", JsonList{1, "two"}}};
    record.ParseResponse(JsonTable{{"raw_table", raw}}, true);
    ASSERT_TRUE(record.rawTable.has_value());
    EXPECT_EQ(*record.rawTable, raw);
    // A value of the wrong kind does not clear the table read before.
    record.ParseResponse(JsonTable{{"raw_table", "not a table"}}, true);
    EXPECT_EQ(*record.rawTable, raw);
}

TEST_F(ServerObjectTest, MissingKeysNeverClearAField) {
    Scalars record;
    record.ParseResponse(JsonTable{{"int_value", 3}, {"text_value", "kept"}}, true);
    // Here int_value is absent and text_value is null; both count as "no change", so a partial
    // update cannot wipe fields.
    record.ParseResponse(JsonTable{{"text_value", nullptr}}, true);
    EXPECT_EQ(record.intValue, 3);
    EXPECT_EQ(record.textValue, "kept");
}

// ---- containers

TEST_F(ServerObjectTest, EmptyListLeavesAnArrayButCloneCopiesIt) {
    Rich source;
    // An empty list is treated like an absent key: the array stays unset here, and further down
    // the 1 and 2 read earlier survive it.
    source.ParseResponse(JsonTable{{"numbers", JsonList()}}, true);
    EXPECT_FALSE(source.numbers.has_value());

    Rich withNumbers;
    withNumbers.ParseResponse(JsonTable{{"numbers", JsonList{1, 2}}}, true);
    withNumbers.ParseResponse(JsonTable{{"numbers", JsonList()}}, true);
    EXPECT_EQ(withNumbers.numbers, (std::vector<std::int32_t>{1, 2}));

    // Set directly, because parsing an empty list would leave the field unset. Clone has to keep
    // the difference between an empty array and none.
    source.numbers = std::vector<std::int32_t>{};
    Rich clone;
    clone.Clone(source);
    ASSERT_TRUE(clone.numbers.has_value());
    EXPECT_TRUE(clone.numbers->empty());
}

TEST_F(ServerObjectTest, ArrayElementsAreConvertedOrKeepTheirDefault) {
    Rich record;
    record.ParseResponse(
        JsonTable{{"numbers", JsonList{1, 2.5, "7", true, nullptr, std::int64_t{1} << 40}}}, true);
    // Every element keeps its position. 2.5 rounds to the even 2 and "7" converts, while true,
    // null and 2^40, which is too large for an int, each leave a 0 in their slot.
    EXPECT_EQ(record.numbers, (std::vector<std::int32_t>{1, 2, 7, 0, 0, 0}));
}

TEST_F(ServerObjectTest, NestedRecordIsUpdatedInPlaceButArrayElementsAreNew) {
    Rich record;
    record.ParseResponse(Decode(R"({"element":{"consent_id":"v1", "note":"first"},
                                    "elements":[{"status":"consented", "note":"a"}]})"),
                         true);
    // Raw pointers are kept to compare addresses after the second parse.
    Element* nested = record.element.get();
    Element* firstElement = (*record.elements)[0].get();

    record.ParseResponse(
        Decode(R"({"element":{"consent_id":"v2"}, "elements":[{"status":"refused"}]})"), true);
    EXPECT_EQ(record.element.get(), nested);
    EXPECT_EQ(record.element->consentID, "v2");
    // The second table has no note for the nested record. Since the record was updated and not
    // replaced, the old note stays.
    EXPECT_EQ(record.element->note, "first");
    ASSERT_EQ(record.elements->size(), 1u);
    // The old address is compared but never dereferenced, since the record behind it may be gone
    // by now.
    EXPECT_NE((*record.elements)[0].get(), firstElement);
    EXPECT_EQ((*record.elements)[0]->status, "refused");
    // A new element starts from its defaults, so the earlier note "a" is not carried over.
    EXPECT_FALSE((*record.elements)[0]->note.has_value());
}

TEST_F(ServerObjectTest, NonTableWhereARecordBelongs) {
    Rich record;
    record.ParseResponse(Decode(R"({"element":5, "elements":[1, {"status":"ok"}, null],
                                    "by_name":{"x":"text", "y":{"status":"y"}}})"),
                         true);
    ASSERT_NE(record.element, nullptr);  // a non-table reads as an empty table
    EXPECT_FALSE(record.element->status.has_value());
    ASSERT_EQ(record.elements->size(), 3u);
    // An array keeps a null pointer where an element is not a table, so later indexes still match
    // the JSON; code that walks the array has to expect null.
    EXPECT_EQ((*record.elements)[0], nullptr);
    EXPECT_EQ((*record.elements)[1]->status, "ok");
    EXPECT_EQ((*record.elements)[2], nullptr);
    // A map has no positions to protect, so an entry that is not a table is left out altogether.
    EXPECT_EQ(record.byName.count("x"), 0u);
    EXPECT_EQ(record.byName.at("y")->status, "y");
}

TEST_F(ServerObjectTest, MapOfRecordsParsedTwiceUpdatesEntriesInPlace) {
    const JsonTable table = Decode(R"({"by_name":{"a":{"status":"s1"}, "b":{"status":"s2"}}})");
    Rich record;
    record.ParseResponse(table, true);
    // The address shows whether the second parse reuses the entry, which matters to code that
    // holds on to a record.
    Element* a = record.byName.at("a").get();
    record.ParseResponse(table, true);
    EXPECT_EQ(record.byName.size(), 2u);
    EXPECT_EQ(record.byName.at("a").get(), a);
    EXPECT_EQ(record.byName.at("b")->status, "s2");
}

TEST_F(ServerObjectTest, MapValuesConvertOrAreLeftOut) {
    Bank bank;
    bank.ParseResponse(Decode(R"({"balances":{"coins":5, "gems":"12", "bad":true, "none":null,
                                               "big":5000000000, "half":0.5}})"),
                       true);
    // Values that do not convert ("bad", "none", and "big", which exceeds an int) are dropped,
    // whereas an array would hold a 0 for them. "half" does convert: 0.5 rounds to the even 0 and
    // is kept.
    EXPECT_EQ(bank.balances,
              (std::map<std::string, std::int32_t>{{"coins", 5}, {"gems", 12}, {"half", 0}}));
}

TEST_F(ServerObjectTest, NestedMapsAndMapsOfArrays) {
    Rich record;
    record.ParseResponse(Decode(R"({"nested_counts":{"x":{"a":1}, "y":"oops"},
                                    "tags":{"t":["a", "b"], "empty":[], "wrong":3}})"),
                         true);
    EXPECT_EQ(record.nestedCounts.at("x").at("a"), 1);
    // A value that is itself a container behaves differently from a scalar: the key stays, with an
    // empty map or array, even when the JSON holds text or a number there.
    EXPECT_TRUE(record.nestedCounts.at("y").empty());
    EXPECT_EQ(record.tags.at("t"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(record.tags.at("empty").empty());
    EXPECT_TRUE(record.tags.at("wrong").empty());
}

TEST_F(ServerObjectTest, ArraysOfArraysKeepEmptySlots) {
    Rich record;
    record.ParseResponse(Decode(R"({"grid":[[1, 2], [], 7, [3]]})"), true);
    ASSERT_TRUE(record.grid.has_value());
    ASSERT_EQ(record.grid->size(), 4u);
    EXPECT_EQ((*record.grid)[0], (std::vector<std::int32_t>{1, 2}));
    // The empty list and the 7 both become unset slots, which keeps [3] at index 3.
    EXPECT_FALSE((*record.grid)[1].has_value());
    EXPECT_FALSE((*record.grid)[2].has_value());
    EXPECT_EQ((*record.grid)[3], (std::vector<std::int32_t>{3}));
    const JsonTable written = record.GenerateHashTable();
    // Unset slots are written as null, so the empty list does not come back as one.
    EXPECT_EQ(*written.Find("grid"),
              JsonValue(JsonList{JsonList{1, 2}, nullptr, nullptr, JsonList{3}}));
}

// ---- writing back

TEST_F(ServerObjectTest, UploadableOnlyWritesTheUploadableKeys) {
    Element element;
    element.ParseResponse(Decode(R"({"consent_id":"v3", "status":"consented",
                                     "device_time":1700000000123, "note":"local"})"),
                          true);
    // "note" has a value but is not uploadable, so it must not be sent.
    EXPECT_EQ(element.GenerateHashTable(true),
              (JsonTable{{"consent_id", "v3"},
                         {"status", "consented"},
                         {"device_time", std::int64_t{1700000000123}}}));
    // Without the restriction all four fields are written, the note included.
    EXPECT_EQ(element.GenerateHashTable(false).Size(), 4u);
}

TEST_F(ServerObjectTest, DocumentWritesItsDocumentKeysAndItsOwn) {
    Bank bank;
    bank.ParseResponse(Decode(R"({"object_id":"b1", "object_type":"bank", "created_on":5,
                                  "balances":{"coins":1}})"),
                       true);
    // deleted_on and updated_on were not in the input and are still written, as 0. The expected
    // numbers are spelled as 64-bit values because tables compare by type as well.
    EXPECT_EQ(bank.GenerateHashTable(false), (JsonTable{{"object_id", "b1"},
                                                        {"object_type", "bank"},
                                                        {"deleted_on", std::int64_t{0}},
                                                        {"created_on", std::int64_t{5}},
                                                        {"updated_on", std::int64_t{0}},
                                                        {"balances", JsonTable{{"coins", 1}}}}));
}

TEST_F(ServerObjectTest, AbsentContainersWriteTheirEmptyForms) {
    Rich record;
    const JsonTable table = record.GenerateHashTable();
    // The empty forms differ by field: an absent nested record or map gives an empty table, the
    // unset array "elements" gives null, "labels" gives an empty list, and an unset id gives null.
    EXPECT_EQ(*table.Find("element"), JsonValue(JsonTable()));
    EXPECT_EQ(*table.Find("elements"), JsonValue());
    EXPECT_EQ(*table.Find("by_name"), JsonValue(JsonTable()));
    EXPECT_EQ(*table.Find("labels"), JsonValue(JsonList()));
    EXPECT_EQ(*table.Find("object_id"), JsonValue());
}

TEST_F(ServerObjectTest, RichRecordRoundTripsThroughText) {
    // The source has to spell out every key the record writes, with null for unset values such as
    // the second grid slot, because the output is compared with it in full.
    const JsonTable source = Decode(R"({"object_id":"r1", "object_type":"rich", "deleted_on":0,
        "created_on":1600000000000, "updated_on":1700000000123,
        "element":{"consent_id":"c", "status":"s", "device_time":3, "note":"n"},
        "elements":[{"consent_id":"e1", "status":null, "device_time":1, "note":null}],
        "numbers":[5, -6], "grid":[[1], null],
        "by_name":{"k":{"consent_id":"x", "status":"y", "device_time":2, "note":"z"}},
        "nested_counts":{"outer":{"inner":9}}, "tags":{"t":["a"]}, "labels":["l1", "l2"]})");
    Rich first;
    first.ParseResponse(source, true);
    const std::optional<std::string> text = JSON::JsonEncode(first.GenerateHashTable());
    ASSERT_TRUE(text.has_value());

    // Texts compare, not tables: a small 64-bit field reads back as a 32-bit JSON int.
    EXPECT_EQ(text, JSON::JsonEncode(source));
    // Reading the record's own output and writing it once more must change nothing.
    Rich second;
    second.ParseResponse(Decode(*text), true);
    EXPECT_EQ(JSON::JsonEncode(second.GenerateHashTable()), text);
}

// ---- deferred parsing

TEST_F(ServerObjectTest, DeferredParseKnowsTheDocumentKeysOnly) {
    Bank bank;
    bank.ParseResponse(Decode(R"({"object_id":"b1", "updated_on":10, "balances":{"coins":1}})"),
                       false);
    // The document keys are enough for the cache to identify the record and compare its age; the
    // balances wait.
    EXPECT_FALSE(bank.IsPopulated());
    EXPECT_EQ(bank.objectID, "b1");
    EXPECT_EQ(bank.updatedOn, 10);
    EXPECT_TRUE(bank.balances.empty());

    // Writing has to finish the deferred parse first, otherwise the table would hold no coins.
    EXPECT_EQ(bank.GenerateHashTable().GetTable("balances")->GetInt("coins"), 1);
    EXPECT_TRUE(bank.IsPopulated());
    bank.balances["coins"] = 99;  // a populated record is not parsed again
    bank.Populate();
    EXPECT_EQ(bank.balances.at("coins"), 99);
}

TEST_F(ServerObjectTest, GetValueTakesOnlyTheExactType) {
    const JsonTable table{{"i", 5}, {"l", std::int64_t{5}}, {"s", "x"}, {"n", nullptr}};
    std::int32_t i = -1;
    ServerObjectBase::GetValue(i, "i", table);
    EXPECT_EQ(i, 5);
    // Put back to -1 so that the 5 read before cannot pass for a result.
    i = -1;
    // The 64-bit 5 would fit, and ParseResponse would convert it, but GetValue leaves the variable
    // alone unless the stored type is the exact one.
    ServerObjectBase::GetValue(i, "l", table);
    EXPECT_EQ(i, -1);
    std::string s = "keep";
    // Null and an absent key both leave the caller's value, so a default can be set beforehand.
    ServerObjectBase::GetValue(s, "n", table);
    ServerObjectBase::GetValue(s, "missing", table);
    EXPECT_EQ(s, "keep");
    ServerObjectBase::GetValue(s, "s", table);
    EXPECT_EQ(s, "x");
}

// ---- documents

struct NewerCase {
    const char* name;
    // Update time of the document already held; fresh is that of the one offered in its place.
    std::int64_t cached;
    std::int64_t fresh;
    bool newer;
};

// Shows the case by its name in test output.
void PrintTo(const NewerCase& c, std::ostream* out) {
    *out << c.name;
}

class IsNewerTable : public ServerObjectTest, public ::testing::WithParamInterface<NewerCase> {};

TEST_P(IsNewerTable, ComparesUpdateTimes) {
    Bank cached;
    cached.updatedOn = GetParam().cached;
    Bank fresh;
    fresh.updatedOn = GetParam().fresh;
    // The comparison is strict: 101 beats 100, while equal times keep the cached document.
    EXPECT_EQ(fresh.IsNewer(&cached), GetParam().newer);
}

INSTANTIATE_TEST_SUITE_P(Times, IsNewerTable,
                         ::testing::Values(NewerCase{"EqualIsNotNewer", 100, 100, false},
                                           NewerCase{"LaterIsNewer", 100, 101, true},
                                           NewerCase{"EarlierIsNotNewer", 101, 100, false}));

TEST_F(ServerObjectTest, IsNewerWithoutAComparableCachedDocument) {
    Bank fresh;
    Element notADocument;
    Pinned pinned;
    // fresh has the default update time 0, so against -1 the times alone would call it newer. A
    // Pinned document in the cache still refuses to be replaced.
    pinned.updatedOn = -1;
    EXPECT_TRUE(fresh.IsNewer(nullptr));
    // An Element has no update time to compare with, so the fresh record is taken; the last check
    // has the roles swapped and gives the same result.
    EXPECT_TRUE(fresh.IsNewer(&notADocument));
    EXPECT_FALSE(fresh.IsNewer(&pinned));
    EXPECT_TRUE(notADocument.IsNewer(&fresh));
}

TEST_F(ServerObjectTest, InitialiseMakesATemporaryDocumentOfTheRegisteredType) {
    ZBServer::ServerObjectFactory::RegisterType<Bank>("bank");
    Bank bank;
    // Sets the given id, marks the record temporary and takes the type name from the registration
    // of its class.
    bank.Initialise("tmp-1");
    EXPECT_TRUE(bank.isTempObject);
    EXPECT_EQ(bank.GetObjectID(), "tmp-1");
    EXPECT_EQ(bank.objectType, "bank");

    Currency unregistered;
    // Currency has no registration here, so the type stays unset instead of receiving a made-up
    // name.
    unregistered.Initialise("tmp-2");
    EXPECT_FALSE(unregistered.objectType.has_value());
}

TEST_F(ServerObjectTest, PlainRecordHasNoIdAndNoDependencies) {
    // The defaults for records that are not documents: no id to be cached under and nothing else
    // needed with them.
    Element element;
    EXPECT_FALSE(element.GetObjectID().has_value());
    EXPECT_FALSE(element.GetCacheDependecies().has_value());
}

}  // namespace
}  // namespace ServerTest
