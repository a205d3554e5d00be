/*
 * Checks the digest, Base64 and gzip helpers. Digests and Base64 have a single right answer and
 * are compared with fixed strings. Compressed bytes may vary between encoders, so those tests look
 * at the gzip framing, read streams made elsewhere and otherwise rely on round trips. The text
 * functions wrap gzip in Base64 and deal with encodings, while CompressGZip and DecompressGZip
 * work on raw bytes, the latter under an output limit and with an optional size hint. Damaged
 * input is expected to give an empty optional.
 */
#include "core/Utils/Base64.h"
#include "core/Utils/Compression.h"
#include "core/Utils/Crypto.h"
#include "core/Utils/Encryption.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace ZBCore::Utils;

struct DigestCase {
    // Becomes part of the test's name, so it must be unique in its suite and hold only letters,
    // digits and underscores.
    const char* name;
    std::string key;  // HMAC only
    std::string input;
    // Upper-case hex in the MD5 table, Base64 in the HMAC table.
    std::string expected;
};

void PrintTo(const DigestCase& c, std::ostream* os) {
    *os << c.name;
}

class Md5Table : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Md5Table, UpperCaseHexOfTheAsciiBytes) {
    EXPECT_EQ(Encryption::CalculateMD5Hash(GetParam().input), GetParam().expected);
}

// The emoji literal is split before the "b" because a hex escape takes as many hex digits as
// follow, and b is one.
INSTANTIATE_TEST_SUITE_P(
    Vectors, Md5Table,
    ::testing::Values(DigestCase{"Empty", "", "", "D41D8CD98F00B204E9800998ECF8427E"},
                      DigestCase{"Fox", "", "The quick brown fox jumps over the lazy dog",
                                 "9E107D9D372BB6826BD81D3542A419D6"},
                      // Each non-ASCII UTF-16 unit is hashed as '?': "café" as "caf?", and a
                      // character beyond the basic plane as two.
                      DigestCase{"AccentIsOneQuestionMark", "", "caf\xC3\xA9",
                                 "333027B148FC48B3494F9B895F9C857A"},
                      DigestCase{"EmojiIsTwoQuestionMarks", "",
                                 "a\xF0\x9F\x9A\x93"
                                 "b",
                                 "5C04ABB6B0CAB26B9DF5BAA55E1A21D7"}),
    [](const auto& info) { return std::string(info.param.name); });

class HmacTable : public ::testing::TestWithParam<DigestCase> {};

TEST_P(HmacTable, Base64OfHmacSha256) {
    const std::string mac = Crypto::GetHMAC(GetParam().key, GetParam().input);
    EXPECT_EQ(mac, GetParam().expected);
    // A SHA-256 MAC has 32 bytes; Base64 turns each started group of 3 into 4 characters, so 11
    // groups give 44.
    EXPECT_EQ(mac.size(), 44u);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, HmacTable,
    ::testing::Values(DigestCase{"Rfc4231Case2", "Jefe", "what do ya want for nothing?",
                                 "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM="},
                      DigestCase{"KeyFox", "key", "The quick brown fox jumps over the lazy dog",
                                 "97yD9DBThCSxMpjmqm+xQ+9NWaFJRhdZl0edvC0aPNg="},
                      DigestCase{"EmptyKeyAndData", "", "",
                                 "thNnmggU2ex3L5XXeMNfxf8Wl8STcVZTxscSFEKSxa0="},
                      DigestCase{"NonAsciiAsQuestionMarks", "k\xC3\xA9y", "d\xF0\x9F\x9A\x93",
                                 "fh0Ina/HIlvyWvteztpOJGKPBUE7wvscpS0LfwXqkGk="}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes FB FF BF split into the 6-bit values 62, 63, 62, 63, which covers the two symbols
// where Base64 alphabets differ: "+/+/". The shorter inputs cover two, one and no padding
// characters.
TEST(Base64Test, StandardAlphabetWithPadding) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xFB\xFF\xBF", 3), "+/+/"}};
    for (const auto& [bytes, text] : vectors) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Base64::Encode(bytes), text);
        const auto decoded = Base64::Decode(text);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes);
    }
}

TEST(Base64Test, LineBreaksAreSkippedAndDamageIsRefused) {
    const auto decoded = Base64::Decode(" Zm9v\r\nYmFy\t");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), "foobar");
    // In order: too little padding, foreign characters after a good group, a lone digit whose 6
    // bits cannot make a byte, data after the padding, padding in front, and a character of the
    // URL alphabet.
    for (const char* bad : {"Zg=", "Zm9v!!!!", "Z===", "Zg==Zg==", "=Zg=", "Zm9-"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Base64::Decode(bad).has_value());
    }
}

// For text known to be valid: value() throws on anything else, which fails the test instead of
// passing on empty bytes.
std::vector<std::uint8_t> Bytes(const std::string& base64) {
    return Base64::Decode(base64).value();
}

TEST(CompressionTest, WritesOneGzipStreamInBase64) {
    const std::optional<std::string> packed = Compression::CompressStringGZip("hello");
    ASSERT_TRUE(packed.has_value());
    EXPECT_EQ(packed->find_first_of("\r\n"), std::string::npos);
    const std::vector<std::uint8_t> bytes = Bytes(*packed);
    // The smallest frame is a 10-byte header plus an 8-byte trailer. The check is fatal because
    // the lines below index into both.
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(bytes[0], 0x1f);
    EXPECT_EQ(bytes[1], 0x8b);
    EXPECT_EQ(bytes[2], 0x08);  // deflate
    // The trailer ends with the input length, little-endian.
    EXPECT_EQ(bytes[bytes.size() - 4], 5);
}

TEST(CompressionTest, ReadsStreamsOfOtherWriters) {
    // Written by Python's gzip module.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"H4sIAAAAAAAC/8tIzcnJBwCGphA2BQAAAA==", "hello"},
        {"H4sIAAAAAAAC/6tWSkwvSk1NiU9MSlayMqwFAB3c4wUQAAAA", R"({"agreed_abc":1})"},
        // A UTF-8 byte-order mark is dropped.
        {"H4sIAAAAAAAC/3u/e39GpsLhlQB6D8BuCAAAAA==", "hi \xC3\xA9"},
        // A UTF-16 one picks that encoding.
        {"H4sIAAAAAAAC//v/L4Mhk0GB4SUDAG2lgl8KAAAA", "hi \xC3\xA9"},
    };
    for (const auto& [packed, text] : vectors) {
        SCOPED_TRACE(packed);
        // The placeholder makes a refused stream show up as a readable mismatch.
        EXPECT_EQ(Compression::DecompressStringGZip(packed).value_or("<none>"), text);
    }
}

// The long text comes to 408,890 bytes and is very repetitive, so its output is many times larger
// than the packed input. The text with a zero byte needs its explicit length, because a plain
// literal would end at the zero.
TEST(CompressionTest, RoundTripsAnyText) {
    std::string large;
    for (int i = 0; i < 20000; ++i)
        large += "stats_boot_count" + std::to_string(i);
    for (const std::string& text : {std::string(), std::string("caf\xC3\xA9 \xF0\x9F\x9A\x93"),
                                    std::string("a\0b", 3), large}) {
        const std::optional<std::string> packed = Compression::CompressStringGZip(text);
        ASSERT_TRUE(packed.has_value());
        EXPECT_EQ(Compression::DecompressStringGZip(*packed), text);
    }
}

TEST(CompressionTest, DamagedStreamsGiveNothing) {
    std::vector<std::uint8_t> good = Bytes(*Compression::CompressStringGZip("hello hello hello"));
    std::vector<std::uint8_t> badCrc = good;
    // The last eight bytes are the checksum and then the length, four each, so size - 6 falls
    // inside the checksum. The data still inflates, and only the comparison at the end can refuse
    // it.
    badCrc[badCrc.size() - 6] ^= 0xFF;
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<std::uint8_t> notGzip = {'h', 'e', 'l', 'l', 'o'};
    // Zero bytes are not a gzip stream, so they are refused, whereas a packed empty text is a full
    // stream and unpacks to an empty text.
    for (const auto& bytes : {badCrc, cut, notGzip, std::vector<std::uint8_t>{}}) {
        EXPECT_FALSE(Compression::DecompressStringGZip(Base64::Encode(bytes)).has_value());
    }
    EXPECT_FALSE(Compression::DecompressStringGZip("not base64!").has_value());
}

// The byte FF cannot occur in UTF-8, so it comes back as U+FFFD, encoded EF BF BD. Such text does
// not survive a round trip unchanged.
TEST(CompressionTest, MalformedUtf8IsReplaced) {
    const std::optional<std::string> packed = Compression::CompressStringGZip(
        "a\xFF"
        "b");
    EXPECT_EQ(Compression::DecompressStringGZip(*packed),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(CompressionTest, RawBytesRoundTripAndTheOutputLimitHolds) {
    std::vector<std::uint8_t> bytes(100000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    const std::optional<std::vector<std::uint8_t>> packed = Compression::CompressGZip(bytes);
    ASSERT_TRUE(packed.has_value());
    EXPECT_EQ((*packed)[0], 0x1f);
    // The limit is inclusive: exactly 100,000 bytes pass, and a limit of 99,999 gives nothing
    // rather than a shortened result.
    EXPECT_EQ(Compression::DecompressGZip(*packed, bytes.size()), bytes);
    // One byte over the limit, a cut stream or a bad trailer give nothing.
    EXPECT_FALSE(Compression::DecompressGZip(*packed, bytes.size() - 1).has_value());
    const std::span<const std::uint8_t> all(*packed);
    EXPECT_FALSE(Compression::DecompressGZip(all.first(all.size() - 1), bytes.size()).has_value());
    std::vector<std::uint8_t> badCrc = *packed;
    // Hits the last checksum byte; the length field after it stays correct.
    badCrc[badCrc.size() - 5] ^= 0x10;
    EXPECT_FALSE(Compression::DecompressGZip(badCrc, bytes.size()).has_value());
    // Empty input still packs to a stream, and a limit of 0 is enough to unpack it. The result is
    // an empty vector, not a refusal.
    EXPECT_EQ(Compression::DecompressGZip(*Compression::CompressGZip({}), 0),
              std::vector<std::uint8_t>());
}

// Bytes that do not pack (random, or already packed) need more room than a packed text would,
// up to zlib's bound: they still come out whole at every level.
TEST(CompressionTest, BytesThatDoNotPackRoundTripAtEveryLevel) {
    std::vector<std::uint8_t> bytes(200000);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::uint64_t state = 20241219;
    for (std::uint8_t& byte : bytes) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top byte is used because the low bits of such a generator repeat quickly, the lowest
        // eight after 256 steps, and would compress. The multiplication wraps, which is defined
        // for unsigned types.
        byte = static_cast<std::uint8_t>(state >> 56);
    }
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{3000}, bytes.size()}) {
        const std::span<const std::uint8_t> input(bytes.data(), size);
        for (const int level : {Compression::DEFAULT_LEVEL, 1, 9}) {
            const auto packed = Compression::CompressGZip(input, level);
            ASSERT_TRUE(packed.has_value()) << size << " bytes, level " << level;
            // Confirms that the data really does not shrink: the result exceeds the input by at
            // least the 18 bytes of gzip framing, even for empty input.
            EXPECT_GT(packed->size(), size) << size << " bytes, level " << level;
            EXPECT_EQ(Compression::DecompressGZip(*packed, size),
                      std::vector<std::uint8_t>(input.begin(), input.end()))
                << size << " bytes, level " << level;
        }
    }
}

// A length from a file header sizes the output; it is only a hint, and the limit still holds.
struct InflateHintCase {
    const char* name;
    // Expected output size; 0 stands for no hint.
    std::size_t hint;
    std::size_t limit;
    bool inflates;
    // Measured on capacity rather than size, so memory reserved but not used counts as well. It
    // has no effect on a row that does not inflate.
    std::size_t maxCapacity;  // what the result may hold at most
};

void PrintTo(const InflateHintCase& c, std::ostream* out) {
    *out << c.name;
}

class InflateHintTest : public ::testing::TestWithParam<InflateHintCase> {};

constexpr std::size_t HINTED_BYTES = 300000;

TEST_P(InflateHintTest, InflatesTheWholeStreamWithinTheLimit) {
    const InflateHintCase& c = GetParam();
    std::vector<std::uint8_t> bytes(HINTED_BYTES);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7919) >> 5);
    const std::optional<std::vector<std::uint8_t>> packed = Compression::CompressGZip(bytes);
    ASSERT_TRUE(packed.has_value());
    const std::optional<std::vector<std::uint8_t>> out =
        Compression::DecompressGZip(*packed, c.limit, c.hint);
    // Fatal, so past this line an empty result is the expected refusal, and the test ends there
    // with nothing to compare.
    ASSERT_EQ(out.has_value(), c.inflates);
    if (!out) return;
    EXPECT_EQ(*out, bytes);
    EXPECT_LE(out->capacity(), c.maxCapacity);
}

// A wrong hint may cost memory but not correctness. A hint of 1000 for 300,000 bytes just has to
// grow, staying within 600,000; one of 1,200,000 may keep that much reserved. A hint of 2 to the
// power 40 is held to the limit, so at most 300,001 bytes are reserved. In the last row the hint
// is true but the limit is 299,999, and the stream is refused.
INSTANTIATE_TEST_SUITE_P(
    Hints, InflateHintTest,
    ::testing::Values(
        // Sized once from a true length: no chunked regrowth past it.
        InflateHintCase{"ExactLength", HINTED_BYTES, 1u << 24, true, HINTED_BYTES + 1},
        InflateHintCase{"NoHint", 0, 1u << 24, true, 2 * HINTED_BYTES},
        InflateHintCase{"HintShortOfTheStream", 1000, 1u << 24, true, 2 * HINTED_BYTES},
        InflateHintCase{"HintBeyondTheStream", 4 * HINTED_BYTES, 1u << 24, true,
                        4 * HINTED_BYTES + 1},
        // A lying header cannot make it hold more than the limit.
        InflateHintCase{"HintBeyondTheLimit", std::size_t{1} << 40, HINTED_BYTES, true,
                        HINTED_BYTES + 1},
        InflateHintCase{"StreamBeyondTheLimit", HINTED_BYTES, HINTED_BYTES - 1, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
