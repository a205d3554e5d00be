#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The crash reporter's stand-in: breadcrumb lines and recorded (non-fatal) exceptions that a
// phone would send with its next crash report. Here each goes to the log and is kept, so tests
// can read what would have been reported. Main thread.
class CrashReporter {
public:
    struct Entry {
        bool exception = false;  // LogException rather than Log
        std::string text;
    };

    static void Log(std::string_view line);
    static void LogException(std::string_view message);
    static const std::vector<Entry>& Entries();
    static void Reset();
};

}  // namespace Platform
