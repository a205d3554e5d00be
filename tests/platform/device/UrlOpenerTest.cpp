/*
 * Checks which links UrlOpener lets through, and that a refused link is logged and not opened.
 */
#include "platform/device/UrlOpener.h"

#include "DeviceTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

namespace DeviceTest {
namespace {

using Platform::UrlOpener;

struct UrlCase {
    std::string url;
    bool opens;
};

// PrintToString writes control characters as escapes, so the links with a newline or a NUL stay
// readable in a failure.
void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.url) << (c.opens ? " opens" : " refused");
}

class UrlOpenerTest : public DeviceFixture, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(UrlOpenerTest, OpensOnlyWebAndMailLinks) {
    const auto& c = GetParam();
    LogCapture log;
    EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.opens);
    EXPECT_EQ(UrlOpener::Open(c.url), c.opens);
    if (c.opens) {
        // Exactly one entry, unchanged, also shows that the IsAllowed call before it opened
        // nothing.
        EXPECT_THAT(UrlOpener::Opened(), ::testing::ElementsAre(c.url));
    } else {
        EXPECT_TRUE(UrlOpener::Opened().empty());
        EXPECT_TRUE(log.Contains("refused"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, UrlOpenerTest,
    ::testing::Values(
        UrlCase{"https://play.google.com/store/apps/details?id=com.example.game", true},
        UrlCase{"http://example.com/privacy", true}, UrlCase{"HTTPS://Example.com/", true},
        UrlCase{"mailto:support@example.com?subject=Hello%20there&body=Player%20id%3A%2042", true},
        UrlCase{"mailto:", true}, UrlCase{"file:///etc/passwd", false},
        UrlCase{"javascript:alert(1)", false},
        UrlCase{"intent://scan/#Intent;scheme=zxing;end", false},
        UrlCase{"market://details?id=com.example.game", false},
        UrlCase{"ftp://example.com/file", false}, UrlCase{"http:/example.com", false},
        UrlCase{"https://", false}, UrlCase{"https:///path", false},
        UrlCase{"https://exa mple.com", false}, UrlCase{"https://example.com/\n--help", false},
        UrlCase{std::string("https://example.com/\0x", 22), false},
        UrlCase{" https://example.com", false}, UrlCase{"example.com", false}, UrlCase{"", false}));

}  // namespace
}  // namespace DeviceTest
