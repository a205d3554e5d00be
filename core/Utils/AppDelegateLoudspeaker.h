/*
 * Declares a component that relays application notices to static events, so code can subscribe
 * without holding an instance. A message enters through ReceiveMessage, which picks the handler by
 * name, and the handler raises the event that subscribers listen to. Handlers are instance
 * methods, but the state they touch is shared, so a message given to any instance reaches the same
 * subscribers. Subscribe before SetReadyForMessages is called, or the readiness event will be
 * missed.
 */
#pragma once

#include "core/Events/HubEvent.h"
#include "platform/engine/Component.h"

#include <string>
#include <string_view>

namespace ZBCore::Utils {

// Turns the application notices the platform plug-in delivers (as named
// messages to the object OBJECT_NAME) into static events. The events are
// shared by every instance; each message raises its event once, in
// subscription order, and does nothing without subscribers.
class AppDelegateLoudspeaker final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.Utils.AppDelegateLoudspeaker";
    static constexpr const char* OBJECT_NAME = "AppDelegateLoudspeaker";

    using RegisteredForRemoteNotificationsDelegate = Events::HubEvent<const std::string&>;
    using FailedToRegisterForRemoteNotificationsDelegate = Events::HubEvent<>;
    using ReceivedRemoteNotificationDelegate = Events::HubEvent<const std::string&>;
    using ReceivedLocalNotificationDelegate = Events::HubEvent<>;
    using OpenedURLDelegate = Events::HubEvent<const std::string&>;
    using ReceivedMemoryWarningDelegate = Events::HubEvent<>;
    using SignificantTimeChangeDelegate = Events::HubEvent<>;
    using WillChangeStatusBarFrameDelegate = Events::HubEvent<>;
    using WillChangeStatusBarOrientationDelegate = Events::HubEvent<>;
    using ApplicationDidFinishLaunchingDelegate = Events::HubEvent<>;
    using ApplicationDidBecomeActiveDelegate = Events::HubEvent<>;
    using ApplicationWillResignActiveDelegate = Events::HubEvent<>;
    using ApplicationWillTerminateDelegate = Events::HubEvent<>;
    using ApplicationReadyToRecieveMessagesDelegate = Events::HubEvent<>;

    // As inline static members these are defined right here, once for the whole program, and need
    // no definition in a source file.
    static inline RegisteredForRemoteNotificationsDelegate RegisteredForRemoteNotifications;
    static inline FailedToRegisterForRemoteNotificationsDelegate
        FailedToRegisterForRemoteNotifications;
    static inline ReceivedRemoteNotificationDelegate ReceivedRemoteNotification;
    static inline ReceivedLocalNotificationDelegate ReceivedLocalNotification;
    // Carries the URL text exactly as the message delivered it.
    static inline OpenedURLDelegate OpenURL;
    static inline ReceivedMemoryWarningDelegate ReceivedMemoryWarning;
    static inline SignificantTimeChangeDelegate SignificantTimeChange;
    static inline WillChangeStatusBarFrameDelegate WillChangeStatusBarFrame;
    static inline WillChangeStatusBarOrientationDelegate WillChangeStatusBarOrientation;
    static inline ApplicationDidFinishLaunchingDelegate ApplicationDidFinishLaunching;
    static inline ApplicationDidBecomeActiveDelegate ApplicationDidBecomeActive;
    static inline ApplicationWillResignActiveDelegate ApplicationWillResignActive;
    static inline ApplicationWillTerminateDelegate ApplicationWillTerminate;
    // The one event without a message handler: it is raised by SendReadyToRecieveMessagesEvent.
    static inline ApplicationReadyToRecieveMessagesDelegate ApplicationReadyToRecieveMessages;

    // Raises ApplicationReadyToRecieveMessages, then starts the plug-in.
    void SetReadyForMessages();
    // Needs no instance, since the event is shared. Called on its own, it announces readiness
    // without starting the plug-in.
    static void SendReadyToRecieveMessagesEvent();

    // The plug-in's messages.
    void _BroadcastUIApplicationDidRegisterForRemoteNotificationsNotification(
        const std::string& token);
    // Takes no text, so a failure reason sent along with the message does not reach subscribers.
    void _BroadcastUIApplicationDidFailToRegisterForRemoteNotificationsNotification();
    void _BroadcastUIApplicationDidReceiveRemoteNotificationNotification(
        const std::string& payload);
    // Unlike the remote notification, this one passes no payload on; subscribers learn only that
    // it arrived.
    void _BroadcastUIApplicationDidReceiveLocalNotificationNotification();
    void _BroadcastUIApplicationDidOpenURL(const std::string& url);
    // From here down the handlers take no text, and ReceiveMessage ignores any argument sent with
    // them.
    void _BroadcastUIApplicationDidReceiveMemoryWarningNotification();
    void _BroadcastUIApplicationSignificantTimeChangeNotification();
    void _BroadcastUIApplicationWillChangeStatusBarFrameNotification();
    void _BroadcastUIApplicationWillChangeStatusBarOrientationNotification();
    void _BroadcastUIApplicationDidFinishLaunchingNotification();
    void _BroadcastUIApplicationDidBecomeActiveNotification();
    void _BroadcastUIApplicationWillResignActiveNotification();
    void _BroadcastUIApplicationWillTerminateNotification();

    // Delivers a message by its method name; false (logged) for an unknown name.
    bool ReceiveMessage(std::string_view method, const std::string& argument = {});

    static void RegisterType();
    // Drops every subscriber (tests).
    static void Reset();
};

}  // namespace ZBCore::Utils
