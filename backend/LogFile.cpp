/*
 * Appends lines to a file under a mutex, tracking its size so that it is swapped out before a line
 * would take it past the limit.
 */
#include "backend/LogFile.h"

#include <system_error>

namespace Backend {

bool LogFile::Open(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    std::lock_guard lock(m_mutex);
    m_path = path;
    m_maxBytes = maxBytes > 0 ? maxBytes : DEFAULT_MAX_BYTES;
    m_stream.open(path, std::ios::app | std::ios::binary);
    if (!m_stream) return false;
    std::error_code error;
    // Bytes from earlier runs count towards the limit, so a restart does not reset it.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    m_size = error ? 0 : size;
    return true;
}

void LogFile::Write(std::string_view line) {
    std::lock_guard lock(m_mutex);
    if (!m_stream.is_open()) return;
    // The 1 is the newline: with a limit of 100 and 90 held, 9 characters fit and 10 rotate. An
    // empty file takes even an overlong line, as rotating would gain nothing.
    if (m_size > 0 && m_size + line.size() + 1 > m_maxBytes) RotateLocked();
    m_stream << line << '\n';
    m_stream.flush();
    m_size += line.size() + 1;
}

void LogFile::RotateLocked() {
    m_stream.close();
    std::error_code error;
    std::filesystem::path old = m_path;
    old += ".1";
    std::filesystem::rename(m_path, old, error);
    // A file that cannot be renamed is started over rather than grown without end.
    m_stream.open(m_path,
                  error ? std::ios::trunc | std::ios::binary : std::ios::app | std::ios::binary);
    m_size = 0;
}

}  // namespace Backend
