#include "core/Utils/LocalPushNotification.h"

#include "platform/device/LocalNotifications.h"
#include "platform/device/Log.h"

namespace ZBCore::Utils {

void LocalPushNotification::Initialise() {
    CancelAllLocalNotifications();
}

void LocalPushNotification::DoOnApplicationPause(bool paused) {
    if (!paused) {
        CancelAllLocalNotifications();
        return;
    }
    // Scheduled from the settings document's notification list, which the
    // settings document does not carry yet: nothing to schedule.
}

void LocalPushNotification::CancelAllLocalNotifications() {
    Platform::LocalNotifications::CancelAll();
}

int LocalPushNotification::SendLocalPushNotification(std::int64_t inMilisecons,
                                                     const std::string& title,
                                                     const std::string& messageBody,
                                                     const std::string&) {
    if (inMilisecons == 0) return -1;
    const std::int64_t seconds = inMilisecons / 1000;
    Platform::Log::Warning("engine", "Set NOTIFICATION {}", seconds);
    const int id = Platform::LocalNotifications::Send(
        std::chrono::seconds(seconds), title, messageBody, {},
        Platform::LocalNotifications::SmallIcons().front(), true);
    Platform::Log::Warning("engine", "Notification Send with ID: {}", id);
    return id;
}

void LocalPushNotification::CancelLocalNotification(const std::string&, int cancelID) {
    Platform::LocalNotifications::Cancel(cancelID);
}

}  // namespace ZBCore::Utils
