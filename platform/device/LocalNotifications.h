#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// Stand-in for the device's local-notification service: schedules nothing,
// records what it was asked and hands out increasing identifiers from 1.
class LocalNotifications {
public:
    struct Scheduled {
        int id;
        std::int64_t delaySeconds;
        std::string title;
        std::string message;
        bool silent;
    };

    static int Send(std::int64_t delaySeconds, const std::string& title, const std::string& message,
                    bool silent);
    static void Cancel(int id);
    static void CancelAll();

    // What is scheduled now, and every call by name ("Send", "Cancel", "CancelAll").
    static std::vector<Scheduled> Pending();
    static std::vector<std::string> Calls();
    static void Reset();
};

}  // namespace Platform
