// The snapshot encoding and the cache file form: round trips, and bytes that must not be trusted.

#include "tests/server/CacheTestSupport.h"

#include "core/Utils/Compression.h"
#include "server/ResponseObjectHandler.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ServerTest {
namespace {

using ZBServer::ResponseObjectHandler;

// Checks that a cache snapshot survives encoding to bytes and back, and that damaged or dishonest
// bytes are refused with an error message. One filled snapshot from Sample feeds the round trip,
// the truncation test and the file tests, so a field added to it is exercised in several places.
// The malformed graphs are instead put together byte by byte with small append helpers, which
// therefore restate the encoding and must change along with it. Two parameterised suites derive
// from this fixture to reuse its cache and helpers. The last tests wrap a graph in the file form,
// a length followed by a gzip stream, and vary the length, the compression level and single bits.
class CacheSerializerTest : public CacheFixture {
protected:
    // A snapshot of every field kind, a temporary document, an answer and a saved request.
    CacheSerializer Sample() {
        // The order matters: the round trip test looks records up by position, with Rich at 0,
        // Scalars at 1 and the temporary Bank at 2. The value 9007199254740993 is 2^53 + 1, which
        // a double cannot hold, so a path that turned integers into doubles would bring back
        // ...992 and fail.
        CacheSerializer snapshot = SnapshotOf({
            R"({"object_type":"rich", "object_id":"r1", "updated_on":5,
                "element":{"consent_id":"c", "status":"ok", "device_time":9, "note":"n"},
                "elements":[{"consent_id":"a"}, {"consent_id":"b"}],
                "grid":[[1, 2], [3]],
                "by_name":{"x":{"status":"s"}}, "nested_counts":{"a":{"b":1}},
                "tags":{"t":["u", "v"]}, "labels":["caf\u00e9", "\ud83d\ude00"]})",
            R"({"object_type":"scalars", "object_id":"s1", "int_value":-5,
                "long_value":9007199254740993, "float_value":0.25, "text_value":null,
                "plain_text":"p", "bool_value":true,
                "raw_table":{"k":[null, true, 1.5, {"d":"e"}]}})",
        });
        // Set by the client: an empty array, which a reply can never leave in a field.
        std::dynamic_pointer_cast<Rich>(snapshot.cacheObjects[0].second)->numbers.emplace();
        // Built directly and not from JSON, so that the snapshot also holds an object made on the
        // client. The round trip test expects its isTempObject mark to come back set, while the
        // Rich record's stays clear.
        auto temporary = std::make_shared<Bank>();
        temporary->Initialise("tmp1");
        temporary->balances["coins"] = 3;
        snapshot.cacheObjects.emplace_back("tmp1", temporary);

        // The answer names "gone" and "h-missing", for which the snapshot has no record. Both must
        // still come back, so reading may not drop ids that it cannot resolve.
        auto answer = std::make_shared<ResponseObjectHandler>(m_cache);
        answer->SetCreationTime(77);
        answer->SetCreationKey("ck");
        answer->SetOrder({"r1", "gone"});
        // The first list comes back from SerializableHitObjectIDs and the second from
        // SerializableHelperObjectIDs. They differ in content and length so that swapping them
        // would show.
        answer->SetSerializableIDs({"r1"}, {"s1", "h-missing"});
        answer->SetImportant(true);
        answer->SetDeletedDependantObjectID("dep");
        snapshot.cacheRequests.emplace_back("key1", answer);

        // Fields are given values that stand out from a default where possible, such as a negative
        // utcOffset and a false requireCacheDependencies. cacheToDisk is left alone, and the round
        // trip test expects it to read back as false.
        Request request;
        request.method = "PUT";
        request.endpoint = "gdpr";
        request.uriObject = "obj";
        request.action = "consent";
        request.requestHash = "hash";
        request.urlOverride = "";
        request.utcOffset = -42;
        request.requestData.args = DecodeTable(R"({"consent_list":[{"status":"consented"}]})");
        // Larger than 32 bits can hold (the limit is 4294967295), so a time cut to four bytes
        // would not compare equal.
        request.requestData.time = 1700000000000;
        request.requestData.uri = "https://example/gdpr";
        request.requestData.argsString = "raw";
        request.requestData.requestId = "6f1c2a9e-0b7d-4c3e-9a51-2d8e4f7b1c05";
        request.forceDoRequest = true;
        request.requireCacheDependencies = false;
        request.retryRequestFromDisk = true;
        request.ignoreFrozenRequestsFlag = true;
        request.unAuthPayload = DecodeTable(R"({"install_id":"i"})");
        request.cacheObjectIDs = {"a", "b"};
        request.cachedTimestamp = 12;
        snapshot.localCache.emplace_back("saved_request_0", request);
        return snapshot;
    }
};

TEST_F(CacheSerializerTest, RoundTripKeepsRecordsAnswersAndRequests) {
    const CacheSerializer original = Sample();
    const std::vector<std::uint8_t> graph = original.Serialize();
    // Decoding goes into a cache of its own, apart from the one Sample tied its answer to, so what
    // is checked comes from the bytes and not from state left in m_cache.
    ServerCache other;
    std::string error;
    std::optional<CacheSerializer> read = CacheSerializer::Deserialize(graph, other, &error);
    ASSERT_TRUE(read) << error;

    // ASSERT stops the test here on a wrong count, because the loop and the fixed indexes below
    // would otherwise read past the end.
    ASSERT_EQ(read->cacheObjects.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& [id, record] = read->cacheObjects[i];
        EXPECT_EQ(id, original.cacheObjects[i].first);
        // typeid on the dereferenced pointers compares the dynamic classes. Equal tables alone
        // would not show that a record came back as its own class.
        EXPECT_EQ(typeid(*record), typeid(*original.cacheObjects[i].second));
        EXPECT_TRUE(record->IsPopulated());
        EXPECT_EQ(JsonValue(record->GenerateHashTable()),
                  JsonValue(original.cacheObjects[i].second->GenerateHashTable()))
            << id;
    }
    auto rich = std::dynamic_pointer_cast<Rich>(read->cacheObjects[0].second);
    ASSERT_TRUE(rich->numbers);
    EXPECT_TRUE(rich->numbers->empty());  // an empty array stays an empty array
    EXPECT_EQ(rich->labels[1], "\xf0\x9f\x98\x80");
    auto scalars = std::dynamic_pointer_cast<Scalars>(read->cacheObjects[1].second);
    EXPECT_EQ(scalars->longValue, 9007199254740993);
    EXPECT_TRUE(read->cacheObjects[2].second->isTempObject);
    EXPECT_FALSE(read->cacheObjects[0].second->isTempObject);

    ASSERT_EQ(read->cacheRequests.size(), 1u);
    EXPECT_EQ(read->cacheRequests[0].first, "key1");
    const ResponseObjectHandler& answer = *read->cacheRequests[0].second;
    EXPECT_EQ(answer.GetCreationTime(), 77);
    EXPECT_EQ(answer.GetCreationKey(), "ck");
    EXPECT_EQ(answer.GetOrder(), (std::vector<std::string>{"r1", "gone"}));
    EXPECT_EQ(answer.SerializableHitObjectIDs(), std::vector<std::string>{"r1"});
    EXPECT_EQ(answer.SerializableHelperObjectIDs(), (std::vector<std::string>{"s1", "h-missing"}));
    EXPECT_TRUE(answer.IsImportant());
    EXPECT_EQ(answer.DeletedDependantObjectID(), "dep");

    ASSERT_EQ(read->localCache.size(), 1u);
    EXPECT_EQ(read->localCache[0].first, "saved_request_0");
    const Request& request = read->localCache[0].second;
    const Request& sent = original.localCache[0].second;
    EXPECT_EQ(request.method, sent.method);
    EXPECT_EQ(request.endpoint, sent.endpoint);
    EXPECT_EQ(request.uriObject, sent.uriObject);
    EXPECT_EQ(request.action, sent.action);
    EXPECT_EQ(request.requestHash, sent.requestHash);
    EXPECT_EQ(request.utcOffset, sent.utcOffset);
    // Tables are compared through JsonValue, which covers the nested args without naming each key.
    // argsString and requestId get checks of their own below.
    EXPECT_EQ(JsonValue(request.requestData.GenerateHashTable()),
              JsonValue(sent.requestData.GenerateHashTable()));
    EXPECT_EQ(request.requestData.argsString, "raw");
    EXPECT_EQ(request.requestData.requestId, sent.requestData.requestId)
        << "a request sent again after a restart must keep its id";
    EXPECT_EQ(request.forceDoRequest, true);
    EXPECT_EQ(request.requireCacheDependencies, false);
    EXPECT_EQ(request.retryRequestFromDisk, true);
    EXPECT_EQ(request.ignoreFrozenRequestsFlag, true);
    EXPECT_EQ(request.cacheToDisk, false);
    ASSERT_TRUE(request.unAuthPayload);
    EXPECT_EQ(JsonValue(*request.unAuthPayload), JsonValue(*sent.unAuthPayload));
    EXPECT_EQ(request.cacheObjectIDs, sent.cacheObjectIDs);
    EXPECT_EQ(request.cachedTimestamp, 12);

    // Encoding what was read gives the same bytes.
    EXPECT_EQ(read->Serialize(), graph);
}

TEST_F(CacheSerializerTest, OnlyRegisteredTypesAreReadBack) {
    // The graph must be encoded before Reset: a class that is not registered is not written, and
    // then there would be no bank record for the reader to pass over. The bank comes first on
    // purpose, since the currency after it is found only if the reader steps over the whole
    // unknown record.
    const std::vector<std::uint8_t> graph =
        SnapshotOf({BankJson("b1", 1, 1), Record("currency", "c1")}).Serialize();
    ZBServer::ServerObjectFactory::Reset();
    ZBServer::ServerObjectFactory::RegisterType<Currency>("currency");
    std::optional<CacheSerializer> read = CacheSerializer::Deserialize(graph, m_cache);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->cacheObjects.size(), 1u);
    EXPECT_EQ(read->cacheObjects[0].first, "c1");
    // An unregistered class is not written at all.
    ZBServer::ServerObjectFactory::Reset();
    // With no type registered at all, an empty snapshot still encodes and decodes, so the empty
    // result further down is a successful read and not a failure.
    std::optional<CacheSerializer> none =
        CacheSerializer::Deserialize(SnapshotOf({}).Serialize(), m_cache);
    ASSERT_TRUE(none);
    CacheSerializer unwritable;
    unwritable.cacheObjects.emplace_back("b1", std::make_shared<Bank>());
    std::optional<CacheSerializer> empty =
        CacheSerializer::Deserialize(unwritable.Serialize(), m_cache);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->cacheObjects.empty());
}

// Every cut of a valid graph is refused whole, never half read.
TEST_F(CacheSerializerTest, EveryCutOfTheGraphFails) {
    // The sections after the records have a count even when they are empty, so no shorter prefix
    // is a complete graph. That is why each length from 0 to size - 1 can be expected to fail.
    const std::vector<std::uint8_t> graph = Sample().Serialize();
    for (std::size_t length = 0; length < graph.size(); ++length) {
        // Declared inside the loop so that a message left by an earlier cut cannot satisfy the
        // check for this one.
        std::string error;
        const auto read = CacheSerializer::Deserialize(
            std::span<const std::uint8_t>(graph.data(), length), m_cache, &error);
        EXPECT_FALSE(read) << "cut at " << length;
        EXPECT_FALSE(error.empty()) << "cut at " << length;
    }
    // Bytes after the graph (the zero tail of a working buffer) are ignored.
    std::vector<std::uint8_t> padded = graph;
    padded.resize(graph.size() + 100, 0);
    EXPECT_TRUE(CacheSerializer::Deserialize(padded, m_cache));
}

// Four identifying bytes, then the format version 1 as a little-endian 32-bit number. The
// WrongMagic and OtherFormatVersion cases each change one of these eight bytes.
std::vector<std::uint8_t> Header() {
    std::vector<std::uint8_t> bytes = {'R', 'V', 'K', 'C', 1, 0, 0, 0};
    return bytes;
}

// Writes the low byte first whatever the host's byte order: 300 (0x12C) becomes 2C 01 00 00. The
// cast keeps just the lowest eight bits of each shifted value.
void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A text is its length in bytes, then the bytes with no terminator. "bank" takes eight bytes: 04
// 00 00 00 and the four letters.
void AppendText(std::vector<std::uint8_t>& bytes, std::string_view text) {
    AppendU32(bytes, static_cast<std::uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// One bank record whose table is `table` (already encoded), then empty sections.
std::vector<std::uint8_t> OneRecord(const std::vector<std::uint8_t>& table) {
    // The order is fixed: header, record count, then for the record its type name, id, one byte
    // and its table. The table is copied in unchecked, which lets callers pass a malformed one
    // inside an otherwise complete graph.
    std::vector<std::uint8_t> bytes = Header();
    AppendU32(bytes, 1);
    AppendText(bytes, "bank");
    AppendText(bytes, "b1");
    bytes.push_back(0);
    bytes.insert(bytes.end(), table.begin(), table.end());
    // Zero counts for the saved requests and then the answers. They also leave eight bytes after
    // the table, so a bad count inside it meets more input and not a clean end.
    AppendU32(bytes, 0);
    AppendU32(bytes, 0);
    return bytes;
}

struct HostileCase {
    const char* name;
    std::vector<std::uint8_t> graph;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of HostileCase. It makes a failure show the case name in place of a dump of the struct's
// contents.
void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

class HostileGraph : public CacheSerializerTest,
                     public ::testing::WithParamInterface<HostileCase> {};

// A count must be weighed against the bytes left before it is used to reserve memory; a reader
// that reserved first would ask for billions of elements in some cases. Memory is not measured
// here, so such a reader would show up as a crash or a thrown exception.
TEST_P(HostileGraph, IsRefusedWithoutCrashOrHugeAllocation) {
    std::string error;
    EXPECT_FALSE(CacheSerializer::Deserialize(GetParam().graph, m_cache, &error));
    EXPECT_FALSE(error.empty());
}

// Builds one table whose member "k" holds `depth` lists, each inside the one before, so the
// containers number depth + 1. Nested(2) is 07, count 1, the text "k", then 08 01 00 00 00 twice
// and a final 00, 21 bytes in all.
std::vector<std::uint8_t> Nested(int depth) {
    std::vector<std::uint8_t> table = {7};  // a table of one member "k" holding ...
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < depth; ++i) {
        bytes.push_back(8);  // a list of one
        AppendU32(bytes, 1);
    }
    // The innermost value is a single kind byte with no payload, which completes the last list's
    // count of one.
    bytes.push_back(0);
    AppendU32(table, 1);
    AppendText(table, "k");
    table.insert(table.end(), bytes.begin(), bytes.end());
    return table;
}

// Takes its bytes by value and returns them, so calls can be nested: WithCount(WithCount(Header(),
// 0), 0) is a graph with no records and no requests, ready for its answers.
std::vector<std::uint8_t> WithCount(std::vector<std::uint8_t> bytes, std::uint32_t count) {
    AppendU32(bytes, count);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileGraph,
    ::testing::Values(
        HostileCase{"Empty", {}},
        HostileCase{"WrongMagic", {'R', 'V', 'K', 'X', 1, 0, 0, 0, 0, 0, 0, 0}},
        HostileCase{"OtherFormatVersion", {'R', 'V', 'K', 'C', 2, 0, 0, 0, 0, 0, 0, 0}},
        HostileCase{"RecordCountBeyondTheBytes", WithCount(Header(), 0xFFFFFFFFu)},
        HostileCase{"TextLengthBeyondTheBytes",
                    [] {
                        // One record is promised, and its first text, the type name, claims
                        // 0x7FFFFFFF bytes where 20 follow.
                        std::vector<std::uint8_t> bytes = WithCount(Header(), 1);
                        AppendU32(bytes, 0x7FFFFFFFu);
                        bytes.resize(bytes.size() + 20, 'x');
                        return bytes;
                    }()},
        HostileCase{"TableCountBeyondTheBytes", OneRecord(WithCount({7}, 0x10000000u))},
        HostileCase{"ListCountBeyondTheBytes", OneRecord([] {
                        // The table itself is honest, with one member "k". Only the list inside
                        // claims 0xFFFFFF00 elements, so the check has to hold for nested counts
                        // too.
                        std::vector<std::uint8_t> table = WithCount({7}, 1);
                        AppendText(table, "k");
                        table.push_back(8);
                        AppendU32(table, 0xFFFFFF00u);
                        return table;
                    }())},
        HostileCase{"UnknownValueKind", OneRecord([] {
                        // The payload's size follows from the kind byte, so an unknown kind cannot
                        // be stepped over and the graph has to be refused.
                        std::vector<std::uint8_t> table = WithCount({7}, 1);
                        AppendText(table, "k");
                        table.push_back(42);
                        return table;
                    }())},
        HostileCase{"RecordThatIsNotATable", OneRecord({8, 0, 0, 0, 0})},
        HostileCase{"KeyTwiceInARecord", OneRecord([] {
                        // Both members are well formed and the count of 2 is true. The repeated
                        // key alone is the reason to refuse, so the reader does not choose between
                        // "b1" and "b2".
                        std::vector<std::uint8_t> table = WithCount({7}, 2);
                        for (const char* id : {"b1", "b2"}) {
                            AppendText(table, "object_id");
                            table.push_back(6);
                            AppendText(table, id);
                        }
                        return table;
                    }())},
        HostileCase{"NestedTooDeeply", OneRecord(Nested(CacheSerializer::MAX_DEPTH + 10))},
        HostileCase{"RequestCountBeyondTheBytes",
                    [] {
                        // No records, then 1000 saved requests with 200 bytes behind them, which
                        // is less than one byte for each.
                        std::vector<std::uint8_t> bytes = WithCount(Header(), 0);
                        AppendU32(bytes, 1000);
                        bytes.resize(bytes.size() + 200, 0);
                        return bytes;
                    }()},
        HostileCase{"AnswerListCountBeyondTheBytes", [] {
                        // No records and no requests, then one answer. Its key and the nine bytes
                        // after it are complete, so reading gets as far as the order list, whose
                        // count is far beyond the 30 bytes left.
                        std::vector<std::uint8_t> bytes = WithCount(WithCount(Header(), 0), 0);
                        AppendU32(bytes, 1);
                        AppendText(bytes, "key");
                        bytes.resize(bytes.size() + 9, 0);  // time and flags
                        AppendU32(bytes, 0x40000000u);      // order count
                        bytes.resize(bytes.size() + 30, 0);
                        return bytes;
                    }()}));

// Nested adds the outer table to its lists, so MAX_DEPTH - 1 lists make exactly MAX_DEPTH
// containers. Together with the NestedTooDeeply case this keeps the limit from becoming stricter
// or vanishing unnoticed.
TEST_F(CacheSerializerTest, NestingUpToTheLimitIsRead) {
    EXPECT_TRUE(
        CacheSerializer::Deserialize(OneRecord(Nested(CacheSerializer::MAX_DEPTH - 1)), m_cache));
}

TEST_F(CacheSerializerTest, MalformedUtf8InTextsIsReplaced) {
    std::vector<std::uint8_t> table = WithCount({7}, 1);
    AppendText(table, "object_id");
    table.push_back(6);
    // 0xFF can never occur in UTF-8, and 0xC3 opens a two-byte sequence that ends here. Each
    // becomes U+FFFD (EF BF BD), so the three bytes written read back as seven. The length prefix
    // counts the bytes as stored, before any replacement.
    AppendText(table, "b\xff\xc3");
    std::optional<CacheSerializer> read = CacheSerializer::Deserialize(OneRecord(table), m_cache);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->cacheObjects.size(), 1u);
    EXPECT_EQ(read->cacheObjects[0].second->objectID, "b\xef\xbf\xbd\xef\xbf\xbd");
}

// A record's members are read whatever their order (an older class's file), and keys the class
// does not declare are passed over.
TEST_F(CacheSerializerTest, MembersInAnyOrderAreRead) {
    // The count includes the undeclared key: balances, no_such_key, updated_on and object_id make
    // 4.
    std::vector<std::uint8_t> table = WithCount({7}, 4);
    AppendText(table, "balances");
    table.push_back(7);
    AppendU32(table, 1);
    AppendText(table, "coins");
    // Kind 3 is followed by a four-byte integer, here 12.
    table.push_back(3);
    AppendU32(table, 12);
    AppendText(table, "no_such_key");
    // Kind 2 has no payload, so the next key starts right after this byte. A reader that stepped
    // over the unknown member by the wrong amount would lose updated_on and object_id.
    table.push_back(2);
    AppendText(table, "updated_on");
    // Kind 4 is followed by eight bytes, low byte first: 09 and seven zeros give 9.
    table.push_back(4);
    for (int i = 0; i < 8; ++i)
        table.push_back(i == 0 ? 9 : 0);
    AppendText(table, "object_id");
    table.push_back(6);
    AppendText(table, "b1");
    std::optional<CacheSerializer> read = CacheSerializer::Deserialize(OneRecord(table), m_cache);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->cacheObjects.size(), 1u);
    const auto bank = std::dynamic_pointer_cast<Bank>(read->cacheObjects[0].second);
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->objectID, "b1");
    EXPECT_EQ(bank->updatedOn, 9);
    EXPECT_EQ(bank->balances, (std::map<std::string, std::int32_t>{{"coins", 12}}));
    EXPECT_TRUE(bank->IsPopulated());
}

// ---- the file form

std::vector<std::uint8_t> FileWithLength(std::int64_t length, std::span<const std::uint8_t> graph) {
    // Compress takes no length from its caller, so the tests that need a false one build the file
    // here.
    std::vector<std::uint8_t> file;
    // The cast keeps the low 32 bits, so -1 is stored as FF FF FF FF and -2147483648 as 00 00 00
    // 80.
    AppendU32(file, static_cast<std::uint32_t>(length));
    const auto packed = ZBCore::Utils::Compression::CompressGZip(graph);
    file.insert(file.end(), packed->begin(), packed->end());
    return file;
}

TEST_F(CacheSerializerTest, FileFormIsALittleEndianLengthAndAGzipStream) {
    const std::vector<std::uint8_t> graph = Sample().Serialize();
    const std::optional<std::vector<std::uint8_t>> file = CacheSerializer::Compress(graph);
    ASSERT_TRUE(file);
    // Put together byte by byte, so the check tests the stored order and does not depend on the
    // host's.
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t>((*file)[i]) << (8 * i);
    EXPECT_EQ(length, graph.size());
    // 1F 8B opens every gzip stream, and finding it at offset 4 shows that nothing stands between
    // the length and the stream.
    EXPECT_EQ((*file)[4], 0x1f);
    EXPECT_EQ((*file)[5], 0x8b);
    EXPECT_EQ(CacheSerializer::Decompress(*file), graph);

    // A stream that inflates to more than the length: the first `length` bytes are the graph.
    std::vector<std::uint8_t> longer = graph;
    longer.resize(graph.size() + 64, 0);
    EXPECT_EQ(CacheSerializer::Decompress(
                  FileWithLength(static_cast<std::int64_t>(graph.size()), longer)),
              graph);
}

// The length is held in 64 bits so that negative values and sums with the graph's size are exact
// until FileWithLength narrows them to the stored four bytes.
struct LengthCase {
    const char* name;
    std::int64_t delta;  // added to the true length; or, with `absolute`, the length itself
    bool absolute;
};

void PrintTo(const LengthCase& c, std::ostream* out) {
    *out << c.name;
}

class HostileLength : public CacheSerializerTest,
                      public ::testing::WithParamInterface<LengthCase> {};

TEST_P(HostileLength, IsRefused) {
    const std::vector<std::uint8_t> graph = Sample().Serialize();
    const LengthCase& c = GetParam();
    // For OneMoreThanInflates the delta is 1, so a graph of 500 bytes would be declared as 501.
    // The stream then runs out early, which is refused, although a stream with bytes to spare is
    // accepted.
    const std::int64_t length =
        c.absolute ? c.delta : static_cast<std::int64_t>(graph.size()) + c.delta;
    std::string error;
    EXPECT_FALSE(CacheSerializer::Decompress(FileWithLength(length, graph), &error));
    EXPECT_FALSE(error.empty());
}

// The stream is sound in each case and only the length in front of it is wrong, so a refusal can
// come from nothing else.
INSTANTIATE_TEST_SUITE_P(
    Lengths, HostileLength,
    ::testing::Values(LengthCase{"Negative", -1, true},
                      LengthCase{"MostNegative", std::int64_t{-2147483647} - 1, true},
                      LengthCase{"Int32Max", 2147483647, true},
                      LengthCase{"AboveTheCap",
                                 static_cast<std::int64_t>(CacheSerializer::MAX_SNAPSHOT_BYTES) + 1,
                                 true},
                      LengthCase{"OneMoreThanInflates", 1, false}));

// Files keep loading whatever level they were packed at: the default level older files were
// written at, the fastest and the smallest.
TEST_F(CacheSerializerTest, FilesOfEveryCompressionLevelRead) {
    const std::vector<std::uint8_t> graph = Sample().Serialize();
    for (const int level :
         {ZBCore::Utils::Compression::DEFAULT_LEVEL, 1, 6, 9, CacheSerializer::COMPRESSION_LEVEL}) {
        // Built by hand because Compress has no level parameter. The level is not recorded in
        // front of the stream, and reading must not need it.
        std::vector<std::uint8_t> file;
        AppendU32(file, static_cast<std::uint32_t>(graph.size()));
        const auto packed = ZBCore::Utils::Compression::CompressGZip(graph, level);
        ASSERT_TRUE(packed) << "level " << level;
        file.insert(file.end(), packed->begin(), packed->end());
        const auto read = CacheSerializer::Decompress(file);
        ASSERT_TRUE(read) << "level " << level;
        EXPECT_EQ(*read, graph) << "level " << level;
        EXPECT_TRUE(CacheSerializer::Deserialize(*read, m_cache)) << "level " << level;
    }
}

TEST_F(CacheSerializerTest, DamagedStreamsAreRefused) {
    const std::vector<std::uint8_t> file = *CacheSerializer::Compress(Sample().Serialize());
    // Two bytes are fewer than the four of the length field, so there is not even a length to
    // read.
    EXPECT_FALSE(CacheSerializer::Decompress(std::vector<std::uint8_t>{1, 0}));
    std::vector<std::uint8_t> flipped = file;
    // A gzip stream ends with a four-byte CRC and a four-byte size, so the sixth byte from the end
    // lies in the CRC. The packed data stays intact, and only a reader that verifies the checksum
    // notices.
    flipped[flipped.size() - 6] ^= 0x01;  // the trailer's checksum
    EXPECT_FALSE(CacheSerializer::Decompress(flipped));
    // A tiny file that would inflate beyond the cap.
    std::vector<std::uint8_t> zeros(CacheSerializer::MAX_SNAPSHOT_BYTES + 1, 0);
    // The declared length of 16 is harmless and surplus output is otherwise tolerated, so the
    // refusal has to come from how much the stream inflates to, one byte over the cap.
    EXPECT_FALSE(CacheSerializer::Decompress(FileWithLength(16, zeros)));
}

}  // namespace
}  // namespace ServerTest
