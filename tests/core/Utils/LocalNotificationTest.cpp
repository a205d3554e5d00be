/*
 * Checks that an application pause turns the list in the settings into pending device
 * notifications and that a resume cancels them. The fixture puts its settings, text manager and
 * notification object behind the Ziroduzi facade, which must happen before the first pause because
 * the texts are looked up there. SetList swaps in a new settings view, DoOnApplicationPause acts
 * on it, and the outcome is read back from Platform::LocalNotifications, either as pending entries
 * or as the calls made. A table of delays then runs the same path around zero and the one-second
 * edge.
 */
#include "core/Utils/LocalPushNotification.h"

#include "../RecordingServices.h"
#include "../StartupTestSupport.h"
#include "core/Localisation/TextManager.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "platform/device/LocalNotifications.h"

#include <gmock/gmock.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ZBCore::Ziroduzi;
using ZBCore::Services::CoreSettingsView;
using Notification = Platform::LocalNotifications::Notification;

// The facade's settings (whose notification list the test sets) and localisation.
class LocalNotificationTest : public CoreTest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // The texts are initialised before the manager is handed to the facade, so a lookup
        // through it finds them ready.
        m_text.Initialise();
        Ziroduzi::InitialiseGameSettingsZiroduzi(&m_settings);
        Ziroduzi::InitialiseLocalisationZiroduzi(&m_text);
        // Just the notification slot is filled, which the test going through Core() relies on. The
        // other services are null or empty, so nothing here may depend on them.
        Ziroduzi::InitialiseCoreZiroduzi(nullptr, nullptr, {}, &m_notifications, nullptr, nullptr,
                                         nullptr, {}, nullptr);
    }

    void SetList(std::vector<CoreSettingsView::PushNotification> list) {
        // Each call builds a fresh view and swaps the pointer instead of editing the old one. The
        // list is read at a pause, so a change takes effect with the next one that schedules.
        auto view = std::make_shared<CoreSettingsView>();
        view->pushNotificationInfos = std::move(list);
        m_settings.coreSettings = view;
    }
    // Expected texts come from the same lookup, so a change of wording in the localisation does
    // not break the tests.
    static std::string Localised(const std::string& key) {
        return Ziroduzi::Localisation()->GetLocalisedString(key);
    }
    // Keeps the order of Pending, so the ElementsAre checks on the result cover the sequence as
    // well as the values.
    static std::vector<std::chrono::milliseconds> PendingDelays() {
        std::vector<std::chrono::milliseconds> delays;
        for (const Notification& n : Platform::LocalNotifications::Pending())
            delays.push_back(n.delay);
        return delays;
    }

    TestSupport::HeldSettings m_settings;
    ZBLocalisation::TextManager m_text;
    ZBCore::Utils::LocalPushNotification m_notifications;
};

using std::chrono::seconds;

TEST_F(LocalNotificationTest, APauseSchedulesTheListInOrderWithLocalisedTexts) {
    // Delays are given in milliseconds: 86400000 becomes 86400 seconds and 3600000 becomes 3600.
    // The longer one stands first, so the result shows list order and not an order by delay.
    SetList({{86400000, "PushMessage.Title1", "PushMessage.Body1"},
             {3600000, "PushMessage.Title2", "PushMessage.Body2"}});
    m_notifications.DoOnApplicationPause(true);
    const auto pending = Platform::LocalNotifications::Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].delay, seconds(86400));
    EXPECT_EQ(pending[0].title, Localised("PushMessage.Title1"));
    EXPECT_EQ(pending[0].message, Localised("PushMessage.Body1"));
    EXPECT_EQ(pending[1].delay, seconds(3600));
    EXPECT_EQ(pending[1].title, Localised("PushMessage.Title2"));
    EXPECT_EQ(pending[1].message, Localised("PushMessage.Body2"));
    // Ids grow in list order.
    EXPECT_LT(pending[0].id, pending[1].id);
    for (const Notification& n : pending) {
        // If the lookup merely handed back its key, the comparisons with Localised above would
        // still hold. This line would notice.
        EXPECT_NE(n.title, "PushMessage.Title1");  // texts, not keys
        EXPECT_TRUE(n.silent);
        EXPECT_EQ(n.smallIcon, Platform::LocalNotifications::SmallIcons().front());
        EXPECT_EQ(n.smallIconColor, Platform::LocalNotifications::Color{});
    }
}

TEST_F(LocalNotificationTest, AResumeCancelsAllThoseMadeThroughTheCoreAccessToo) {
    SetList({{60000, "PushMessage.Title1", "PushMessage.Body1"}});
    m_notifications.DoOnApplicationPause(true);
    // Goes around the settings list, so that the resume has one notification from each source to
    // cancel.
    Ziroduzi::Core()->CreateLocalPushNotification(120000, "direct", "body", "");
    EXPECT_EQ(Platform::LocalNotifications::Pending().size(), 2u);
    m_notifications.DoOnApplicationPause(false);
    EXPECT_TRUE(Platform::LocalNotifications::Pending().empty());
    // One CancelAll clears both, with no cancelling one by one.
    EXPECT_THAT(CoreTest::NotificationCalls(), ElementsAre("Send", "Send", "CancelAll"));
}

TEST_F(LocalNotificationTest, ASecondPauseWithoutAResumeSchedulesNoDuplicates) {
    SetList({{60000, "PushMessage.Title1", "PushMessage.Body1"},
             {120000, "PushMessage.Title2", "PushMessage.Body2"}});
    m_notifications.DoOnApplicationPause(true);
    // The set from the first pause is still pending, so this call must send nothing. The call list
    // at the end confirms it: two sends, the cancel, and two more sends after the resume.
    m_notifications.DoOnApplicationPause(true);
    EXPECT_THAT(PendingDelays(), ElementsAre(seconds(60), seconds(120)));
    // After a resume the next pause schedules the set again.
    m_notifications.DoOnApplicationPause(false);
    m_notifications.DoOnApplicationPause(true);
    EXPECT_THAT(PendingDelays(), ElementsAre(seconds(60), seconds(120)));
    EXPECT_THAT(CoreTest::NotificationCalls(),
                ElementsAre("Send", "Send", "CancelAll", "Send", "Send"));
}

TEST_F(LocalNotificationTest, WithoutADocumentOrListAPauseSchedulesNothing) {
    // First there is no settings view at all, then a view whose list was left at its default. Both
    // must pass quietly.
    m_settings.coreSettings = nullptr;
    m_notifications.DoOnApplicationPause(true);
    m_settings.coreSettings = std::make_shared<CoreSettingsView>();  // no list
    m_notifications.DoOnApplicationPause(true);
    // Looks at the calls and not at the pending entries, which proves that the device layer was
    // not touched at all.
    EXPECT_TRUE(Platform::LocalNotifications::Calls().empty());
    // The list arrives: the next pause schedules it.
    SetList({{5000, "PushMessage.Title1", "PushMessage.Body1"}});
    // The two empty pauses must not count as having scheduled a set. Otherwise the guard against
    // repeated pauses would swallow this one.
    m_notifications.DoOnApplicationPause(true);
    EXPECT_THAT(PendingDelays(), ElementsAre(seconds(5)));
}

// One row of the table: a delay as it stands in the settings and the whole seconds expected at the
// device.
struct DelayCase {
    std::int64_t milliseconds;
    int scheduledSeconds;  // -1: not scheduled
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the value in its output.
// Without it the struct would be printed as raw bytes.
void PrintTo(const DelayCase& c, std::ostream* os) {
    *os << c.milliseconds << " ms";
}

class NotificationDelayTest : public LocalNotificationTest,
                              public ::testing::WithParamInterface<DelayCase> {};

TEST_P(NotificationDelayTest, OnlyWholeSecondsAfterNowAreScheduled) {
    const DelayCase& c = GetParam();
    // The second entry is a control: refusing the first must not end the walk through the list.
    SetList({{c.milliseconds, "PushMessage.Title1", "PushMessage.Body1"},
             {7000, "PushMessage.Title2", "PushMessage.Body2"}});
    m_notifications.DoOnApplicationPause(true);
    if (c.scheduledSeconds < 0) {
        EXPECT_THAT(PendingDelays(), ElementsAre(seconds(7)));  // the rest still are
        // A direct send with the same delay is refused too and says so by returning -1.
        EXPECT_EQ(m_notifications.SendLocalPushNotification(c.milliseconds, "t", "m", ""), -1);
    } else {
        EXPECT_THAT(PendingDelays(), ElementsAre(seconds(c.scheduledSeconds), seconds(7)));
    }
}

// Milliseconds are cut down to whole seconds and a result below 1 is refused. So 999 gives 0 and
// is dropped, 1000 is the smallest delay accepted, and 1999 still gives 1.
INSTANTIATE_TEST_SUITE_P(Delays, NotificationDelayTest,
                         ::testing::Values(DelayCase{0, -1}, DelayCase{-5000, -1},
                                           DelayCase{999, -1}, DelayCase{1000, 1},
                                           DelayCase{1999, 1}, DelayCase{86400000, 86400}));

}  // namespace
