/*
 * Exercises three independent helpers by direct calls, with no service running: query-string
 * decoding, splitting of concatenated JSON objects, and the HMAC and random functions. The parsers
 * report bad input through an empty optional, so the tests keep that apart from a valid but empty
 * result.
 */
#include "backend/Crypto.h"
#include "backend/JsonStream.h"
#include "backend/QueryString.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace BackendTest {
namespace {

TEST(QueryStringTest, DecodesBothSpaceFormsAndRejectsBrokenEscapes) {
    EXPECT_EQ(Backend::QueryString::Decode("a+b%20c%2Bd%2b"), "a b c+d+");
    EXPECT_EQ(Backend::QueryString::Decode("%7B%22k%22%3A1%7D"), "{\"k\":1}");
    // In turn: no digits, one digit, two characters that are not hex, and a bad second digit after
    // valid text.
    for (const char* broken : {"%", "%4", "%zz", "abc%g1"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(Backend::QueryString::Decode(broken).has_value());
    }
    // The empty piece between "&&" is skipped, and "b=" and a bare "c" both give an empty value.
    // Splitting comes before decoding, so the %3D in d's value becomes "=" without acting as a
    // separator.
    const auto pairs = Backend::QueryString::Parse("a=1&&b=&c&d=x%3Dy");
    ASSERT_TRUE(pairs.has_value());
    const Backend::QueryString::Pairs expected = {{"a", "1"}, {"b", ""}, {"c", ""}, {"d", "x=y"}};
    EXPECT_EQ(*pairs, expected);
    EXPECT_EQ(Backend::QueryString::Decode(Backend::QueryString::Encode("a b+/=é")), "a b+/=é");
}

TEST(JsonStreamTest, SplitsObjectsWrittenBackToBack) {
    // The braces inside the second object's string must not count, and its escaped quote must not
    // end the string. The space between the first two objects is allowed.
    const auto pieces =
        Backend::JsonStream::SplitObjects(R"({"a":{"b":[1,{}]}} {"s":"}\"{"}{})", 10);
    ASSERT_TRUE(pieces.has_value());
    ASSERT_EQ(pieces->size(), 3u);
    EXPECT_EQ((*pieces)[1], R"({"s":"}\"{"})");
    EXPECT_EQ((*pieces)[2], "{}");
    // Empty input is a success with no pieces, unlike the broken texts below.
    EXPECT_TRUE(Backend::JsonStream::SplitObjects("", 10)->empty());
    for (const char* broken : {"[1]", "{\"a\":1", "{} x", "{\"s\":\"}", "}{"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(Backend::JsonStream::SplitObjects(broken, 10).has_value());
    }
    // Past the maximum count the whole input is refused, rather than cut to its first two objects.
    EXPECT_FALSE(Backend::JsonStream::SplitObjects("{}{}{}", 2).has_value());
}

TEST(CryptoTest, HmacMatchesAKnownVectorAndComparesByContent) {
    // RFC 4231, test case 2.
    EXPECT_EQ(Backend::Crypto::HmacSha256Base64("Jefe", "what do ya want for nothing?"),
              "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
    EXPECT_TRUE(Backend::Crypto::SecureEquals("abc", "abc"));
    EXPECT_FALSE(Backend::Crypto::SecureEquals("abc", "abd"));
    EXPECT_FALSE(Backend::Crypto::SecureEquals("abc", "abcd"));
    const std::string a = Backend::Crypto::RandomHex(32);
    // 32 counts random bytes, each written as two hex digits.
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, Backend::Crypto::RandomHex(32));
}

// The MAC context is kept for each thread and reused: every call must take its own key,
// an empty one too, in any order and on any thread.
TEST(CryptoTest, EachCallTakesItsOwnKeyOnAnyThread) {
    struct Vector {
        std::string key;
        const char* message;
        const char* mac;
    };
    const std::vector<Vector> vectors = {
        {"", "", "thNnmggU2ex3L5XXeMNfxf8Wl8STcVZTxscSFEKSxa0="},
        {std::string(20, '\x0b'), "Hi There", "sDRMYdjbOFNcqK/OrwvxK4gdwgDJgz2nJuk3bC4yz/c="},
        {"Jefe", "what do ya want for nothing?", "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM="},
        // Longer than the hash's block: the key is hashed first.
        {std::string(100, 'k'), "long key", "WQPu3v4Luj8VtlhxXkHXHxhIc5vd8Z5JfpaN9XI9zVY="},
    };
    // The second round puts the empty key right after the 100-byte one, so a key left over in a
    // reused context would show up as a wrong MAC.
    const auto check = [&] {
        for (int round = 0; round < 2; ++round) {
            for (const Vector& v : vectors) {
                SCOPED_TRACE(v.mac);
                EXPECT_EQ(Backend::Crypto::HmacSha256Base64(v.key, v.message), v.mac);
            }
        }
    };
    check();
    // The new thread begins without the first thread's context. It is joined before `vectors`,
    // captured by reference, goes out of scope.
    std::thread other(check);
    other.join();
}

}  // namespace
}  // namespace BackendTest
