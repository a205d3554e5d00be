/*
 * Records each breadcrumb or exception in three places in turn: the log, an in-memory list and,
 * once UseFile has set a path, a file written by Append. The file side has its own mutex; the list
 * has none and relies on being used from one thread.
 */
#include "platform/device/CrashReporter.h"

#include "platform/device/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>

namespace Platform {

namespace {
std::vector<CrashReporter::Entry>& Kept() {
    static std::vector<CrashReporter::Entry> entries;
    return entries;
}
// The stand-in keeps the most recent ones only, as the real reporter's breadcrumb ring does.
constexpr std::size_t MAX_ENTRIES = 200;

// The mutex is held for the whole of Append, so lines cannot interleave and the path cannot change
// halfway through a write.
struct FileBackEnd {
    std::mutex mutex;
    std::filesystem::path file;
};
FileBackEnd& Back() {
    static FileBackEnd back;
    return back;
}

std::string UtcStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // Room for every field at its widest int, so nothing is ever cut.
    char text[96];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms));
    return text;
}

void Append(std::string_view kind, std::string_view text) {
    FileBackEnd& back = Back();
    std::lock_guard lock(back.mutex);
    if (back.file.empty()) return;
    const std::string line = UtcStamp() + " " + std::string(kind) + std::string(text) + "\n";
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(back.file, error);
    // A missing file sets the error and skips this. The new line counts too: at 1048500 bytes a
    // line of 76 still fits, one of 77 rotates first. The rename replaces any earlier ".1" file.
    if (!error && size + line.size() > CrashReporter::MAX_FILE_BYTES) {
        std::filesystem::path older = back.file;
        older += ".1";
        std::filesystem::rename(back.file, older, error);
    }
    // Owner-only: what a crash reporter sends is the player's.
    const int fd = ::open(back.file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // write may take only part of the line, so the loop resumes at the first unwritten byte. An
    // interrupted call is retried; another failure drops the rest.
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}
}  // namespace

void CrashReporter::UseFile(const std::filesystem::path& file) {
    std::lock_guard lock(Back().mutex);
    Back().file = file;
}

void CrashReporter::Log(std::string_view line) {
    Platform::Log::Info("CrashReporter", "{}", line);
    // The oldest entry goes first, so the list never exceeds the maximum.
    if (Kept().size() >= MAX_ENTRIES) Kept().erase(Kept().begin());
    Kept().push_back({false, std::string(line)});
    Append("", line);
}

void CrashReporter::LogException(std::string_view message) {
    Platform::Log::Warning("CrashReporter", "exception: {}", message);
    if (Kept().size() >= MAX_ENTRIES) Kept().erase(Kept().begin());
    Kept().push_back({true, std::string(message)});
    Append("exception: ", message);
}

// This is the live list, not a copy: later Log, LogException and Reset calls change it and can
// invalidate iterators.
const std::vector<CrashReporter::Entry>& CrashReporter::Entries() {
    return Kept();
}

void CrashReporter::Reset() {
    Kept().clear();
    UseFile({});
}

}  // namespace Platform
