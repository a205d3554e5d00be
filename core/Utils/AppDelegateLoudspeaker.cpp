/*
 * Takes messages that arrive as a method name plus optional text and raises the matching static
 * event. ReceiveMessage looks the name up in two tables and calls the handler found there, and
 * each handler does nothing but raise its own event. The readiness event stands apart: no message
 * name leads to it, and SetReadyForMessages raises it before starting the broadcast source. A new
 * message needs an event, a handler, a table row and a Clear in Reset.
 */
#include "core/Utils/AppDelegateLoudspeaker.h"

#include "core/Debugger.h"
#include "platform/device/Broadcast.h"

#include <fmt/format.h>

#include <functional>
#include <utility>

namespace ZBCore::Utils {

// The order matters: listeners are told of readiness before the plug-in starts, so they can
// prepare before its messages begin.
void AppDelegateLoudspeaker::SetReadyForMessages() {
    SendReadyToRecieveMessagesEvent();
    Platform::Broadcast::Start();
}

void AppDelegateLoudspeaker::SendReadyToRecieveMessagesEvent() {
    ApplicationReadyToRecieveMessages.Raise();
}

// The text is handed on as received, with no check or parsing, so subscribers must cope with an
// empty or malformed token.
void AppDelegateLoudspeaker::_BroadcastUIApplicationDidRegisterForRemoteNotificationsNotification(
    const std::string& token) {
    RegisteredForRemoteNotifications.Raise(token);
}
void AppDelegateLoudspeaker::
    _BroadcastUIApplicationDidFailToRegisterForRemoteNotificationsNotification() {
    FailedToRegisterForRemoteNotifications.Raise();
}
// The payload stays raw text here; making sense of it is left to the subscribers.
void AppDelegateLoudspeaker::_BroadcastUIApplicationDidReceiveRemoteNotificationNotification(
    const std::string& payload) {
    ReceivedRemoteNotification.Raise(payload);
}
void AppDelegateLoudspeaker::_BroadcastUIApplicationDidReceiveLocalNotificationNotification() {
    ReceivedLocalNotification.Raise();
}
void AppDelegateLoudspeaker::_BroadcastUIApplicationDidOpenURL(const std::string& url) {
    OpenURL.Raise(url);
}
void AppDelegateLoudspeaker::_BroadcastUIApplicationDidReceiveMemoryWarningNotification() {
    ReceivedMemoryWarning.Raise();
}
void AppDelegateLoudspeaker::_BroadcastUIApplicationSignificantTimeChangeNotification() {
    SignificantTimeChange.Raise();
}
void AppDelegateLoudspeaker::_BroadcastUIApplicationWillChangeStatusBarFrameNotification() {
    WillChangeStatusBarFrame.Raise();
}
void AppDelegateLoudspeaker::_BroadcastUIApplicationWillChangeStatusBarOrientationNotification() {
    WillChangeStatusBarOrientation.Raise();
}
void AppDelegateLoudspeaker::_BroadcastUIApplicationDidFinishLaunchingNotification() {
    ApplicationDidFinishLaunching.Raise();
}
void AppDelegateLoudspeaker::_BroadcastUIApplicationDidBecomeActiveNotification() {
    ApplicationDidBecomeActive.Raise();
}
void AppDelegateLoudspeaker::_BroadcastUIApplicationWillResignActiveNotification() {
    ApplicationWillResignActive.Raise();
}
void AppDelegateLoudspeaker::_BroadcastUIApplicationWillTerminateNotification() {
    ApplicationWillTerminate.Raise();
}

// Names must match exactly, including case and the leading underscore. True means a handler was
// found and called, not that anyone was subscribed to its event.
bool AppDelegateLoudspeaker::ReceiveMessage(std::string_view method, const std::string& argument) {
    using Self = AppDelegateLoudspeaker;
    // Two row types are needed because a pointer to a member function fixes the parameter list, so
    // handlers with and without text cannot share one table.
    struct WithText {
        std::string_view name;
        void (Self::*handler)(const std::string&);
    };
    struct WithoutText {
        std::string_view name;
        void (Self::*handler)();
    };
    // The names are plain strings that the compiler cannot check against the handlers, so renaming
    // a handler leaves its row's name as it was, and the name must keep matching what the sender
    // uses.
    static constexpr WithText WITH_TEXT[] = {
        {"_BroadcastUIApplicationDidRegisterForRemoteNotificationsNotification",
         &Self::_BroadcastUIApplicationDidRegisterForRemoteNotificationsNotification},
        {"_BroadcastUIApplicationDidReceiveRemoteNotificationNotification",
         &Self::_BroadcastUIApplicationDidReceiveRemoteNotificationNotification},
        {"_BroadcastUIApplicationDidOpenURL", &Self::_BroadcastUIApplicationDidOpenURL},
    };
    // A handler that takes no text belongs here, and whatever argument came with its message is
    // dropped.
    static constexpr WithoutText WITHOUT_TEXT[] = {
        {"_BroadcastUIApplicationDidFailToRegisterForRemoteNotificationsNotification",
         &Self::_BroadcastUIApplicationDidFailToRegisterForRemoteNotificationsNotification},
        {"_BroadcastUIApplicationDidReceiveLocalNotificationNotification",
         &Self::_BroadcastUIApplicationDidReceiveLocalNotificationNotification},
        {"_BroadcastUIApplicationDidReceiveMemoryWarningNotification",
         &Self::_BroadcastUIApplicationDidReceiveMemoryWarningNotification},
        {"_BroadcastUIApplicationSignificantTimeChangeNotification",
         &Self::_BroadcastUIApplicationSignificantTimeChangeNotification},
        {"_BroadcastUIApplicationWillChangeStatusBarFrameNotification",
         &Self::_BroadcastUIApplicationWillChangeStatusBarFrameNotification},
        {"_BroadcastUIApplicationWillChangeStatusBarOrientationNotification",
         &Self::_BroadcastUIApplicationWillChangeStatusBarOrientationNotification},
        {"_BroadcastUIApplicationDidFinishLaunchingNotification",
         &Self::_BroadcastUIApplicationDidFinishLaunchingNotification},
        {"_BroadcastUIApplicationDidBecomeActiveNotification",
         &Self::_BroadcastUIApplicationDidBecomeActiveNotification},
        {"_BroadcastUIApplicationWillResignActiveNotification",
         &Self::_BroadcastUIApplicationWillResignActiveNotification},
        {"_BroadcastUIApplicationWillTerminateNotification",
         &Self::_BroadcastUIApplicationWillTerminateNotification},
    };
    // For a message sent without text the argument is the empty default, so these events are still
    // raised, with an empty string.
    for (const auto& m : WITH_TEXT) {
        if (m.name == method) {
            (this->*m.handler)(argument);
            return true;
        }
    }
    // Reached only when no text row matched. A name should stand in one table only, as a match
    // above returns first and would hide a row here.
    for (const auto& m : WITHOUT_TEXT) {
        if (m.name == method) {
            (this->*m.handler)();
            return true;
        }
    }
    // An unknown name is logged and reported to the caller rather than treated as fatal, and no
    // event is raised.
    Debugger::Warning(fmt::format("AppDelegateLoudspeaker: no handler for message '{}'", method),
                      SharedSystems::OS_MESSAGES);
    return false;
}

// Clears the readiness event as well as those tied to messages. The events are static, so
// subscriptions outlive any single component, and one left out here would carry over into the next
// test.
void AppDelegateLoudspeaker::Reset() {
    RegisteredForRemoteNotifications.Clear();
    FailedToRegisterForRemoteNotifications.Clear();
    ReceivedRemoteNotification.Clear();
    ReceivedLocalNotification.Clear();
    OpenURL.Clear();
    ReceivedMemoryWarning.Clear();
    SignificantTimeChange.Clear();
    WillChangeStatusBarFrame.Clear();
    WillChangeStatusBarOrientation.Clear();
    ApplicationDidFinishLaunching.Clear();
    ApplicationDidBecomeActive.Clear();
    ApplicationWillResignActive.Clear();
    ApplicationWillTerminate.Clear();
    ApplicationReadyToRecieveMessages.Clear();
}

}  // namespace ZBCore::Utils
