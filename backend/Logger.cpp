/*
 * Formats each message as one stamped line and hands it to the sink, or to stderr when there is
 * none. Info and Error go straight to Write, while Warn first passes a limit per time window.
 * Write escapes the message and holds the mutex just for the output.
 */
#include "backend/Logger.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Backend {

Logger::Logger(Sink sink) : m_sink(std::move(sink)) {}

// Keeps one message on one line, whatever it contains. The backslash is doubled too, so a real
// newline and a typed \n stay distinct in the log.
std::string Logger::Escape(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (const char c : message) {
        // Where char is signed, UTF-8 bytes would be negative and pass for control characters
        // below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            out += fmt::format("\\x{:02x}", u);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void Logger::Info(std::string_view message) {
    Write("info", message);
}
void Logger::Warn(std::string_view message) {
    int dropped = 0;
    {
        // Write locks the same mutex, so this scope has to end before either call to it.
        std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (now - m_warnWindow >= std::chrono::seconds(1)) {
            m_warnWindow = now;
            m_warnings = 0;
        }
        if (++m_warnings > WARNINGS_PER_SECOND) {
            ++m_warningsDropped;
            return;
        }
        // The dropped count outlives its window and is reported by the next warning let through:
        // after 5 drops, that one is preceded by "5 more warnings not shown".
        dropped = m_warningsDropped;
        m_warningsDropped = 0;
    }
    if (dropped > 0) Write("warn", fmt::format("{} more warnings not shown", dropped));
    Write("warn", message);
}
void Logger::Error(std::string_view message) {
    Write("error", message);
}

void Logger::Write(std::string_view level, std::string_view message) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    const std::string line =
        fmt::format("{}.{:03}Z police-backend {}: {}", stamp, millis, level, Escape(message));

    // The stamp was taken before this lock, so lines from different threads can come out slightly
    // out of time order.
    std::lock_guard lock(m_mutex);
    if (m_sink) {
        m_sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

}  // namespace Backend
