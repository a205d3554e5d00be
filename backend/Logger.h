#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace Backend {

// One line per event, to a sink chosen by the host (stderr by default). Lines never carry
// creation keys, signatures or request queries: callers pass only what is safe to show.
// Messages often quote what a peer sent (a path, a journal entry's type), so line breaks and
// other control characters in them are written as escapes: a peer cannot add a line.
class Logger {
public:
    using Sink = std::function<void(std::string_view line)>;

    explicit Logger(Sink sink = {});

    void Info(std::string_view message);
    void Warn(std::string_view message);
    void Error(std::string_view message);

    // Warnings past this many a second are counted, not written: a peer that sends what
    // warns on every call cannot flood the log. The count comes with the next one written.
    static constexpr int WARNINGS_PER_SECOND = 20;

    // "\n" for a line feed, "\x01" for other control characters, "\\" for a backslash.
    static std::string Escape(std::string_view message);

private:
    void Write(std::string_view level, std::string_view message);

    Sink m_sink;
    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_warnWindow;
    int m_warnings = 0;
    int m_warningsDropped = 0;
};

}  // namespace Backend
