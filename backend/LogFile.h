#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

namespace Backend {

// The service's log file: one line at a time, from any thread, kept to a size. Past
// `maxBytes` the file is renamed to "NAME.1" (replacing the one before) and a new one begun,
// so a long run under load holds at most about twice that on disk.
class LogFile {
public:
    static constexpr std::uintmax_t DEFAULT_MAX_BYTES = 64u * 1024 * 1024;

    // False when the file cannot be opened for appending.
    bool Open(const std::filesystem::path& path, std::uintmax_t maxBytes = DEFAULT_MAX_BYTES);
    void Write(std::string_view line);

private:
    void RotateLocked();

    std::mutex m_mutex;
    std::filesystem::path m_path;
    std::ofstream m_stream;
    std::uintmax_t m_maxBytes = DEFAULT_MAX_BYTES;
    std::uintmax_t m_size = 0;
};

}  // namespace Backend
