/*
 * Checks what LocalNotifications::Send accepts, what stays pending and what is recorded as a call.
 * Send returns a positive id, or -1 when it refuses, and that id is the handle Cancel takes.
 * Pending shows what is still scheduled, while Calls keeps the history, cancels included. The
 * exact counts below need an empty schedule and an empty history at the start of a test.
 */
#include "platform/device/LocalNotifications.h"

#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

namespace DeviceTest {
namespace {

using Platform::LocalNotifications;
using namespace std::chrono_literals;
using Kind = LocalNotifications::Call::Kind;

class LocalNotificationsTest : public DeviceFixture {
protected:
    // Fixes the body, a default colour, the default icon and silent = true, so a test that needs
    // other values calls LocalNotifications::Send itself.
    static int Send(std::chrono::milliseconds delay, const char* title) {
        return LocalNotifications::Send(delay, title, std::string(title) + " body", {},
                                        LocalNotifications::DEFAULT_SMALL_ICON, true);
    }
};

TEST_F(LocalNotificationsTest, KeepsWhatWasScheduledInOrderWithEveryField) {
    const LocalNotifications::Color colour{0.1f, 0.2f, 0.3f, 1.0f};
    const int first = LocalNotifications::Send(86400s, "Come back", "Your car waits", colour,
                                               LocalNotifications::SmallIcons().front(), false);
    const int second = Send(1s, "Second");
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);

    const auto pending = LocalNotifications::Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].id, first);
    EXPECT_EQ(pending[0].delay, 86400s);
    EXPECT_EQ(pending[0].title, "Come back");
    EXPECT_EQ(pending[0].message, "Your car waits");
    EXPECT_EQ(pending[0].smallIconColor, colour);
    // The first entry of SmallIcons() was passed in, so this also pins the default icon to the
    // head of that list.
    EXPECT_EQ(pending[0].smallIcon, LocalNotifications::DEFAULT_SMALL_ICON);
    EXPECT_FALSE(pending[0].silent);
    EXPECT_EQ(pending[1].id, second);
    EXPECT_TRUE(pending[1].silent);
}

TEST_F(LocalNotificationsTest, CancelRemovesOneCancelAllRemovesEveryOne) {
    const int a = Send(10s, "A");
    const int b = Send(20s, "B");
    const int c = Send(30s, "C");
    LocalNotifications::Cancel(b);
    LocalNotifications::Cancel(12345);
    auto pending = LocalNotifications::Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].id, a);
    EXPECT_EQ(pending[1].id, c);

    LocalNotifications::CancelAll();
    EXPECT_TRUE(LocalNotifications::Pending().empty());
    // Ids are never reused.
    EXPECT_GT(Send(1s, "D"), c);

    const auto calls = LocalNotifications::Calls();
    // Three sends, two cancels, CancelAll and the send of D make seven. Cancelling the unknown id
    // 12345 takes slot 4, which is why CancelAll is at index 5.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[3].kind, Kind::Cancel);
    EXPECT_EQ(calls[3].id, b);
    EXPECT_EQ(calls[5].kind, Kind::CancelAll);
}

TEST_F(LocalNotificationsTest, ANegativeDelayOrAnUnknownIconIsRefused) {
    LogCapture log;
    EXPECT_EQ(Send(-1ms, "Past"), -1);
    EXPECT_EQ(LocalNotifications::Send(1s, "Icon", "", {}, "no_such_icon", true), -1);
    EXPECT_TRUE(LocalNotifications::Pending().empty());
    EXPECT_TRUE(log.Contains("refused"));
    // A zero delay is "now", which the service accepts.
    EXPECT_GT(Send(0ms, "Now"), 0);
}

}  // namespace
}  // namespace DeviceTest
