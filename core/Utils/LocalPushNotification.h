#pragma once

#include <cstdint>
#include <string>

namespace ZBCore::Utils {

// The device's local reminders: scheduled from the settings document each
// time the application goes to the background, all cancelled when it comes
// back.
class LocalPushNotification {
public:
    static constexpr const char* CANCEL_KEY = "cancelkey";

    // Cancels every notification of the application.
    void Initialise();
    void DoOnApplicationPause(bool paused);
    void CancelAllLocalNotifications();
    // Schedules one; its id, or -1 (nothing scheduled) when `inMilisecons` is 0.
    int SendLocalPushNotification(std::int64_t inMilisecons, const std::string& title,
                                  const std::string& messageBody, const std::string& cancelKey);
    void CancelLocalNotification(const std::string& cancelKey, int cancelID);
};

}  // namespace ZBCore::Utils
