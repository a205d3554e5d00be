#include "backend/OpenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Backend {

std::shared_ptr<const OpenFile> OpenFile::Open(const std::filesystem::path& path,
                                               std::uintmax_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) return nullptr;
    // What is opened is checked, not what the path named a moment before.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return nullptr;
    }
    Version version;
    version.device = static_cast<std::uint64_t>(info.st_dev);
    version.inode = static_cast<std::uint64_t>(info.st_ino);
    version.size = static_cast<std::uint64_t>(info.st_size);
    // Any write moves the change time, also one that keeps the size and the modified time.
    version.changedNs =
        static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return std::shared_ptr<const OpenFile>(new OpenFile(fd, version));
}

OpenFile::~OpenFile() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace Backend
