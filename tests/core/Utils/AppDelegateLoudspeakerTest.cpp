/*
 * Drives an AppDelegateLoudspeaker by sending it messages by name, each with a string argument,
 * and checks which static event comes out. Handlers append to one global list, so what was raised,
 * how often and in what order is compared as plain strings. A table of messages runs through two
 * parameterised tests, with and without a subscriber; the remaining tests cover readiness, an
 * unknown name and two instances. Subscribing has to come before the message, because a handler
 * records only what is raised after it was attached.
 */
#include "../StartupTestSupport.h"

#include "core/Utils/AppDelegateLoudspeaker.h"
#include "platform/engine/GameObject.h"

#include <gmock/gmock.h>

#include <ostream>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZBCore::Events::SubscriberId;
using ZBCore::Utils::AppDelegateLoudspeaker;

namespace {

std::vector<std::string> g_heard;

// A message of the plug-in, the event it raises and the argument it carries.
struct MessageCase {
    const char* message;
    // A callable rather than a pointer to the event, because the events differ in type. It runs
    // inside the test body, so building the table subscribes nothing.
    std::function<void()> subscribe;
    // Sent with every message, also where the event carries nothing; there it is empty and leaves
    // no trace in the expected entry.
    const char* argument;
    // The one entry expected in g_heard: the label alone for an event without an argument,
    // otherwise label(argument).
    std::string heard;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the case in its output.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.message;
}

template <class E>
void Hear(E& event, const char* name) {
    // Only the chosen branch is instantiated, so each event type meets just the handler shape that
    // fits it. The name is captured as a pointer, which works because callers pass string literals
    // that live as long as the program.
    if constexpr (std::is_same_v<E, ZBCore::Events::HubEvent<>>) {
        event.Subscribe(SubscriberId::Key(&event), [name] { g_heard.push_back(name); });
    } else {
        event.Subscribe(SubscriberId::Key(&event), [name](const std::string& text) {
            g_heard.push_back(std::string(name) + "(" + text + ")");
        });
    }
}

using S = AppDelegateLoudspeaker;

class AppDelegateLoudspeakerTest : public CoreTest::StartupFixture {
protected:
    // The list is global and keeps the entries of the previous test, so it is emptied here before
    // the exact comparisons.
    void SetUp() override {
        StartupFixture::SetUp();
        g_heard.clear();
        auto* object = Engine::GameObject::Create(S::OBJECT_NAME);
        speaker = object->AddComponent<S>();
    }

    S* speaker = nullptr;
};

class LoudspeakerMessageTest : public AppDelegateLoudspeakerTest,
                               public ::testing::WithParamInterface<MessageCase> {};

TEST_P(LoudspeakerMessageTest, RaisesItsEventOnceWithTheArgumentUnchanged) {
    GetParam().subscribe();
    ASSERT_TRUE(speaker->ReceiveMessage(GetParam().message, GetParam().argument));
    EXPECT_THAT(g_heard, ElementsAre(GetParam().heard));
}

// The events are static, so a subscription surviving from an earlier test would write to the list
// here. Having no listener does not make a message unknown: it is still accepted.
TEST_P(LoudspeakerMessageTest, DoesNothingWithoutSubscribers) {
    EXPECT_TRUE(speaker->ReceiveMessage(GetParam().message, GetParam().argument));
    EXPECT_THAT(g_heard, IsEmpty());
}

// The expected text also pins the event's type: had the failure event carried a string, Hear would
// have recorded "Failed()" instead of "Failed". The accented token shows that UTF-8 bytes pass
// through unaltered.
INSTANTIATE_TEST_SUITE_P(
    Messages, LoudspeakerMessageTest,
    ::testing::Values(
        MessageCase{"_BroadcastUIApplicationDidRegisterForRemoteNotificationsNotification",
                    [] { Hear(S::RegisteredForRemoteNotifications, "Registered"); },
                    "tok\xc3\xa9n 1", "Registered(tok\xc3\xa9n 1)"},
        MessageCase{"_BroadcastUIApplicationDidFailToRegisterForRemoteNotificationsNotification",
                    [] { Hear(S::FailedToRegisterForRemoteNotifications, "Failed"); }, "",
                    "Failed"},
        MessageCase{"_BroadcastUIApplicationDidReceiveRemoteNotificationNotification",
                    [] { Hear(S::ReceivedRemoteNotification, "Remote"); }, "{\"a\":1}",
                    "Remote({\"a\":1})"},
        MessageCase{"_BroadcastUIApplicationDidReceiveLocalNotificationNotification",
                    [] { Hear(S::ReceivedLocalNotification, "Local"); }, "", "Local"},
        MessageCase{"_BroadcastUIApplicationDidOpenURL", [] { Hear(S::OpenURL, "OpenURL"); },
                    "https://example.org/x", "OpenURL(https://example.org/x)"},
        MessageCase{"_BroadcastUIApplicationDidReceiveMemoryWarningNotification",
                    [] { Hear(S::ReceivedMemoryWarning, "Memory"); }, "", "Memory"},
        MessageCase{"_BroadcastUIApplicationSignificantTimeChangeNotification",
                    [] { Hear(S::SignificantTimeChange, "Time"); }, "", "Time"},
        MessageCase{"_BroadcastUIApplicationWillChangeStatusBarFrameNotification",
                    [] { Hear(S::WillChangeStatusBarFrame, "Frame"); }, "", "Frame"},
        MessageCase{"_BroadcastUIApplicationWillChangeStatusBarOrientationNotification",
                    [] { Hear(S::WillChangeStatusBarOrientation, "Orientation"); }, "",
                    "Orientation"},
        MessageCase{"_BroadcastUIApplicationDidFinishLaunchingNotification",
                    [] { Hear(S::ApplicationDidFinishLaunching, "Launched"); }, "", "Launched"},
        MessageCase{"_BroadcastUIApplicationDidBecomeActiveNotification",
                    [] { Hear(S::ApplicationDidBecomeActive, "Active"); }, "", "Active"},
        MessageCase{"_BroadcastUIApplicationWillResignActiveNotification",
                    [] { Hear(S::ApplicationWillResignActive, "Resign"); }, "", "Resign"},
        MessageCase{"_BroadcastUIApplicationWillTerminateNotification",
                    [] { Hear(S::ApplicationWillTerminate, "Terminate"); }, "", "Terminate"}));

// The handler reads the start count at the moment it runs, so the entry itself proves the order: a
// count of 0 gives "ready before start". The call list then shows that Start did follow, once.
TEST_F(AppDelegateLoudspeakerTest, ReadinessIsAnnouncedThenThePlugInStarted) {
    S::ApplicationReadyToRecieveMessages.Subscribe(SubscriberId::Key(this), [] {
        g_heard.push_back(Platform::Broadcast::StartCount() == 0 ? "ready before start"
                                                                 : "ready after start");
    });
    speaker->SetReadyForMessages();
    EXPECT_THAT(g_heard, ElementsAre("ready before start"));
    EXPECT_THAT(Platform::Broadcast::Calls(), ElementsAre("Start"));
}

TEST_F(AppDelegateLoudspeakerTest, AnUnknownMessageIsRefusedAndLogged) {
    // Opened before the message is sent, so that the line logged during the call is captured.
    Platform::LogCapture capture;
    EXPECT_FALSE(speaker->ReceiveMessage("_BroadcastSomethingElse"));
    EXPECT_TRUE(capture.Contains("_BroadcastSomethingElse"));
}

// One subscription hears both components because the event belongs to the class, not to an object.
TEST_F(AppDelegateLoudspeakerTest, EventsAreSharedByEveryInstance) {
    auto* other = Engine::GameObject::Create(S::OBJECT_NAME)->AddComponent<S>();
    Hear(S::OpenURL, "OpenURL");
    speaker->_BroadcastUIApplicationDidOpenURL("a");
    other->_BroadcastUIApplicationDidOpenURL("b");
    EXPECT_THAT(g_heard, ElementsAre("OpenURL(a)", "OpenURL(b)"));
}

}  // namespace
