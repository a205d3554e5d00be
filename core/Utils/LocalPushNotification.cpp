/*
 * Schedules the settings document's reminders when the application pauses and cancels them when it
 * resumes. DoOnApplicationPause drives this, using m_scheduledForPause to keep repeated pauses
 * from scheduling the list twice. Each entry passes through Localised and then
 * SendLocalPushNotification, which turns milliseconds into whole seconds and refuses delays that
 * are too short.
 */
#include "core/Utils/LocalPushNotification.h"

#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "platform/device/LocalNotifications.h"
#include "platform/device/Log.h"

namespace ZBCore::Utils {

namespace {

// The engine log's warnings, under a category of their own.
constexpr const char* LOG = "notifications";

std::string Localised(const std::string& key) {
    // Without a localisation service the reminder is still scheduled, with the KEY_NOT_FOUND text
    // in place of the translation.
    auto* localisation = Ziroduzi::Localisation();
    return localisation ? localisation->GetLocalisedString(key)
                        : std::string(ZBLocalisation::TextManager::KEY_NOT_FOUND);
}

}  // namespace

void LocalPushNotification::Initialise() {
    CancelAllLocalNotifications();
}

void LocalPushNotification::DoOnApplicationPause(bool paused) {
    if (!paused) {
        // Clearing the flag lets the next pause schedule a fresh set.
        m_scheduledForPause = false;
        CancelAllLocalNotifications();
        return;
    }
    if (m_scheduledForPause) {
        Platform::Log::Warning(LOG,
                               "Paused again without a resume: notifications already scheduled");
        return;
    }
    auto* settings = Ziroduzi::GameSettings();
    const auto view = settings ? settings->GetCoreSettings() : nullptr;
    if (!view || !view->pushNotificationInfos) return;
    // Set only once a list is known to exist: a pause that found no settings leaves the flag down,
    // so a later pause can still schedule.
    m_scheduledForPause = true;
    for (const auto& info : *view->pushNotificationInfos) {
        const std::string title = Localised(info.title);
        const std::string message = Localised(info.message);
        // The returned ID is dropped, since resuming cancels everything at once; an entry refused
        // for its short delay does not stop the rest.
        SendLocalPushNotification(info.timeInMilliSeconds, title, message, {});
    }
}

void LocalPushNotification::CancelAllLocalNotifications() {
    Platform::LocalNotifications::CancelAll();
}

int LocalPushNotification::SendLocalPushNotification(std::int64_t inMilisecons,
                                                     const std::string& title,
                                                     const std::string& messageBody,
                                                     const std::string&) {
    // Integer division drops the remainder: 1999 ms becomes 1 second, and 999 ms becomes 0 and is
    // refused below.
    const std::int64_t seconds = inMilisecons / 1000;
    // Under a second (or a negative delay) would show the reminder at once.
    if (seconds <= 0) return -1;
    Platform::Log::Warning(LOG, "Set NOTIFICATION {}", seconds);
    const int id = Platform::LocalNotifications::Send(
        std::chrono::seconds(seconds), title, messageBody, {},
        Platform::LocalNotifications::SmallIcons().front(), true);
    Platform::Log::Warning(LOG, "Notification Send with ID: {}", id);
    return id;
}

void LocalPushNotification::CancelLocalNotification(const std::string&, int cancelID) {
    // Only the ID selects the notification; the key is ignored.
    Platform::LocalNotifications::Cancel(cancelID);
}

}  // namespace ZBCore::Utils
