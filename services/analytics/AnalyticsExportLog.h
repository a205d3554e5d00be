#pragma once

#include <filesystem>
#include <string_view>

namespace ZBAnalytics::Analytics {

// An optional file that gets every exported typed record as one JSON line, written and flushed
// when the record is logged (`police --analytics-log FILE`), so a test can compare what the game
// meant to send with what arrived, even across a killed run. Appends; main thread.
class AnalyticsExportLog {
public:
    // An empty path switches it off. False when the file cannot be opened (one log line).
    static bool Open(const std::filesystem::path& file);
    static void Close();
    static bool IsOpen();
    static void Write(std::string_view jsonLine);
};

}  // namespace ZBAnalytics::Analytics
