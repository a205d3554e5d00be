#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The phone's local-notification service: reminders the device shows at a
// set time after they were scheduled, while the game is in the background.
// The desktop shows none: what is scheduled is kept in a list (Pending) and
// every call in a journal (Calls), for tests and the headless run to read.
// Process-wide; safe from any thread.
class LocalNotifications {
public:
    static constexpr const char* DEFAULT_SMALL_ICON = "icon_small";

    struct Color {
        float r = 0, g = 0, b = 0, a = 0;
        friend bool operator==(const Color&, const Color&) = default;
    };

    struct Notification {
        int id = 0;
        std::chrono::milliseconds delay{0};
        std::string title;
        std::string message;
        Color smallIconColor;
        std::string smallIcon;
        bool silent = false;
    };

    struct Call {
        enum class Kind { Send, Cancel, CancelAll } kind;
        int id;  // the new or cancelled notification's id; -1 for CancelAll or a refused Send
    };

    // The service's icons; the first is the default.
    static const std::vector<std::string>& SmallIcons();

    // Schedules one notification; its id (1, 2, ... for the process), or -1
    // for a negative delay or an icon not in SmallIcons (logged, nothing kept).
    static int Send(std::chrono::milliseconds delay, std::string_view title,
                    std::string_view message, Color smallIconColor, std::string_view smallIcon,
                    bool silent);
    // Unknown ids are ignored.
    static void Cancel(int id);
    static void CancelAll();

    // Scheduled and not cancelled, in the order they were sent.
    static std::vector<Notification> Pending();
    static std::vector<Call> Calls();

    static void Reset();
};

}  // namespace Platform
