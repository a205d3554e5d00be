/*
 * Passes each log line to up to two outputs, stderr when echo is on and the installed sink, one
 * line at a time under a single mutex. LogCapture builds on the sink: it installs one that copies
 * lines into its own list and puts the earlier one back when it is destroyed.
 */
#include "platform/device/Log.h"

#include <atomic>
#include <cstdio>

namespace Platform {

namespace {

std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
std::atomic<bool> s_echo{false};
Log::Sink s_sink;

}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

// The sink runs with the log mutex held, so it must not log, swap sinks or call Reset itself: the
// mutex is not recursive.
void Log::Write(LogLevel level, std::string_view category, std::string_view message) noexcept {
    try {
        std::lock_guard lock(LogMutex());
        if (s_echo.load(std::memory_order_relaxed)) {
            std::fprintf(stderr, "[%s] %.*s: %.*s\n", ToString(level),
                         static_cast<int>(category.size()), category.data(),
                         static_cast<int>(message.size()), message.data());
        }
        if (s_sink) s_sink(level, category, message);
    } catch (...) {
        // Logging must never take the caller down.
    }
}

void Log::SetEcho(bool toStderr) { s_echo.store(toStderr); }

bool Log::Echo() { return s_echo.load(); }

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    // After the swap the parameter holds the old sink, ready to be returned.
    std::swap(s_sink, sink);
    return sink;
}

void Log::Reset() {
    std::lock_guard lock(LogMutex());
    s_echo = false;
    s_sink = nullptr;
}

LogCapture::LogCapture() {
    m_previous = Log::SetSink([this](LogLevel level, std::string_view category, std::string_view message) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({level, std::string(category), std::string(message)});
        // Chaining would re-enter the log mutex; the previous sink is restored on destruction.
    });
}

// SetSink waits for the log mutex, so no write is still inside the lambda when the members go.
// Nested captures must end in reverse order, or an outdated sink is put back.
LogCapture::~LogCapture() { Log::SetSink(std::move(m_previous)); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    for (const auto& line : m_lines) {
        if (line.message.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace Platform
