/*
 * Holds one append handle for the whole process: Open replaces it, Write adds a line through it
 * and does nothing while it is null.
 */
#include "services/analytics/AnalyticsExportLog.h"

#include "platform/device/Log.h"

#include <cstdio>

namespace ZBAnalytics::Analytics {

namespace {
std::FILE* s_file = nullptr;
}

bool AnalyticsExportLog::Open(const std::filesystem::path& file) {
    Close();
    // Close has already run, so an empty path leaves logging off and still counts as success.
    if (file.empty()) return true;
    s_file = std::fopen(file.c_str(), "ab");
    if (!s_file) {
        Platform::Log::Warning("Analytics", "cannot open the analytics log {}", file.string());
        return false;
    }
    return true;
}

void AnalyticsExportLog::Close() {
    if (s_file) std::fclose(s_file);
    s_file = nullptr;
}

bool AnalyticsExportLog::IsOpen() {
    return s_file != nullptr;
}

void AnalyticsExportLog::Write(std::string_view jsonLine) {
    if (!s_file) return;
    std::fwrite(jsonLine.data(), 1, jsonLine.size(), s_file);
    std::fputc('\n', s_file);
    std::fflush(s_file);
}

}  // namespace ZBAnalytics::Analytics
