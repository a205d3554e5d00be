#pragma once

#include <fmt/format.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class LogLevel { Info, Warning, Error };

// Process-wide log. Silent unless echo is switched on (`police --log`) or a
// sink is installed (tests). Safe to call from any thread; never throws.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view category, std::string_view message)>;

    static void Write(LogLevel level, std::string_view category, std::string_view message) noexcept;

    template <class... A>
    static void Info(std::string_view category, fmt::format_string<A...> f, A&&... a) {
        Emit(LogLevel::Info, category, f, std::forward<A>(a)...);
    }
    template <class... A>
    static void Warning(std::string_view category, fmt::format_string<A...> f, A&&... a) {
        Emit(LogLevel::Warning, category, f, std::forward<A>(a)...);
    }
    template <class... A>
    static void Error(std::string_view category, fmt::format_string<A...> f, A&&... a) {
        Emit(LogLevel::Error, category, f, std::forward<A>(a)...);
    }

    static void SetEcho(bool toStderr);
    static bool Echo();
    // Replaces the extra sink (none by default); returns the previous one.
    static Sink SetSink(Sink sink);
    static void Reset();

private:
    template <class... A>
    static void Emit(LogLevel level, std::string_view category, fmt::format_string<A...> f,
                     A&&... a) noexcept {
        try {
            Write(level, category, fmt::format(f, std::forward<A>(a)...));
        } catch (...) {
        }
    }
};

// Test helper: records every line written while it lives.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string category;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    // True when some line's message contains `text`.
    bool Contains(std::string_view text) const;

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    Log::Sink m_previous;
};

const char* ToString(LogLevel level);

}  // namespace Platform
