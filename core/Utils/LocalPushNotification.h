#pragma once

#include <cstdint>
#include <string>

namespace ZBCore::Utils {

// The device's local reminders: scheduled from the settings document's
// notification list each time the application goes to the background, all
// cancelled when it comes back.
class LocalPushNotification {
public:
    static constexpr const char* CANCEL_KEY = "cancelkey";

    // Cancels every notification of the application.
    void Initialise();
    // Paused: one notification per entry of the settings' pushNotificationInfos,
    // in list order, with the title and message localised now; nothing without
    // a document or list, and nothing again for a pause that follows a pause
    // without a resume (the first set stands). Resumed: cancels them all.
    void DoOnApplicationPause(bool paused);
    void CancelAllLocalNotifications();
    // Schedules one after the whole seconds of `inMilisecons`; its id, or -1
    // (nothing scheduled) when that delay is zero or less.
    int SendLocalPushNotification(std::int64_t inMilisecons, const std::string& title,
                                  const std::string& messageBody, const std::string& cancelKey);
    void CancelLocalNotification(const std::string& cancelKey, int cancelID);

private:
    // The list has been scheduled for this stay in the background.
    bool m_scheduledForPause = false;
};

}  // namespace ZBCore::Utils
