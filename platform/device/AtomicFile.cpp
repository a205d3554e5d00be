#include "platform/device/AtomicFile.h"

#include "platform/device/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace Platform {

namespace {

std::atomic<unsigned> s_counter{0};

std::string Describe(int error) {
    return std::strerror(error);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable: the folder entry lives in the folder.
// Returns 0 or the error number.
int SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

bool WriteImpl(const fs::path& path, const char* data, size_t size,
               const fs::path* previous = nullptr) {
    if (path.filename().empty()) {
        Log::Error("file", "cannot write '{}': not a file name", path.string());
        return false;
    }
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";

    // Unique beside the target: same file system, so the rename is atomic.
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = folder / fmt::format(".{}.tmp-{}-{}", path.filename().string(), ::getpid(),
                                    s_counter.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        Log::Error("file", "cannot write {}: creating a temporary file failed: {}", path.string(),
                   Describe(errno));
        return false;
    }

    auto fail = [&](const char* step, int error) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        Log::Error("file", "cannot write {}: {} failed: {}; the old file is unchanged",
                   path.string(), step, Describe(error));
        return false;
    };

    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    if (!WriteAll(fd, data, size)) return fail("write", errno);
    if (::fsync(fd) != 0) return fail("flush", errno);
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("close", errno);
    bool kept = false;
    if (previous) {
        kept = ::rename(path.c_str(), previous->c_str()) == 0;
        if (!kept && errno != ENOENT) return fail("keeping the previous file", errno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        if (!kept) return fail("rename", error);
        ::unlink(temp.c_str());
        Log::Error("file", "cannot write {}: rename failed: {}; the old file is now {}",
                   path.string(), Describe(error), previous->string());
        return false;
    }
    if (int error = SyncFolder(folder); error != 0) {
        Log::Warning("file", "wrote {} but could not flush its folder: {}", path.string(),
                     Describe(error));
    }
    return true;
}

template <class Container>
std::optional<Container> ReadImpl(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            Log::Warning("file", "cannot read {}: {}", path.string(), Describe(errno));
        }
        return std::nullopt;
    }
    Container out;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) out.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            Log::Warning("file", "cannot read {}: {}", path.string(), Describe(error));
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return out;
}

}  // namespace

bool AtomicFile::Write(const fs::path& path, std::string_view contents) {
    return WriteImpl(path, contents.data(), contents.size());
}

bool AtomicFile::Write(const fs::path& path, std::span<const std::uint8_t> contents) {
    return WriteImpl(path, reinterpret_cast<const char*>(contents.data()), contents.size());
}

bool AtomicFile::WriteKeepingPrevious(const fs::path& path, const fs::path& previous,
                                      std::span<const std::uint8_t> contents) {
    return WriteImpl(path, reinterpret_cast<const char*>(contents.data()), contents.size(),
                     &previous);
}

std::optional<std::string> AtomicFile::Read(const fs::path& path) {
    return ReadImpl<std::string>(path);
}

std::optional<std::vector<std::uint8_t>> AtomicFile::ReadBytes(const fs::path& path) {
    return ReadImpl<std::vector<std::uint8_t>>(path);
}

}  // namespace Platform
