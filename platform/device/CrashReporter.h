#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The crash reporter's stand-in: breadcrumb lines and recorded (non-fatal) exceptions that a
// phone would send with its next crash report. Here each goes to the log and is kept, so tests
// can read what would have been reported. With a file back end (police uses
// "crash_reporter.log" in the data folder) each one is also appended to the file as one
// UTC-stamped line and flushed; at MAX_FILE_BYTES the file becomes FILE_NAME ".1" (one
// older file is kept) and a new one starts. Main thread.
class CrashReporter {
public:
    static constexpr const char* FILE_NAME = "crash_reporter.log";
    static constexpr std::uintmax_t MAX_FILE_BYTES = 1024 * 1024;

    struct Entry {
        bool exception = false;  // LogException rather than Log
        std::string text;
    };

    static void Log(std::string_view line);
    static void LogException(std::string_view message);
    static const std::vector<Entry>& Entries();
    // Appends to that file from now on; an empty path stops it.
    static void UseFile(const std::filesystem::path& file);
    // The file back end stops too.
    static void Reset();
};

}  // namespace Platform
