#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace Backend {

// A regular file opened for an answer: the server sends it from the disk, so no answer holds
// a copy of it in memory. What identifies this version of it (device, inode, size, change
// time) lets the server keep one open copy for every answer of the same version.
class OpenFile {
public:
    // Nullptr when `path` cannot be opened, is a link, is not a regular file or is larger
    // than `maxBytes`.
    static std::shared_ptr<const OpenFile> Open(const std::filesystem::path& path,
                                                std::uintmax_t maxBytes);

    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Fd() const { return m_fd; }
    std::uint64_t Size() const { return m_size; }

    struct Version {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t changedNs = 0;
        auto operator<=>(const Version&) const = default;
    };
    const Version& Identity() const { return m_version; }

private:
    OpenFile(int fd, const Version& version) : m_fd(fd), m_size(version.size), m_version(version) {}

    int m_fd;
    std::uint64_t m_size;
    Version m_version;
};

}  // namespace Backend
