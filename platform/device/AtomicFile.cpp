#include "platform/device/AtomicFile.h"

#include "platform/device/Log.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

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

constexpr std::string_view TEMP_MARK = ".tmp-";

// The writer's process id of a temporary file name (".NAME.tmp-PID-N" with an optional SQLite
// journal suffix); 0 when the name is not one.
pid_t TemporaryOwner(std::string_view name) {
    if (name.empty() || name.front() != '.') return 0;
    const size_t mark = name.rfind(TEMP_MARK);
    if (mark == std::string_view::npos || mark == 0) return 0;
    std::string_view rest = name.substr(mark + TEMP_MARK.size());
    long long pid = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || pid <= 0 || end == rest.data()) return 0;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    if (rest.empty() || rest.front() != '-') return 0;
    rest.remove_prefix(1);
    unsigned long long counter = 0;
    auto [counterEnd, counterEc] = std::from_chars(rest.data(), rest.data() + rest.size(), counter);
    if (counterEc != std::errc() || counterEnd == rest.data()) return 0;
    rest.remove_prefix(static_cast<size_t>(counterEnd - rest.data()));
    if (!rest.empty() && rest != "-journal" && rest != "-wal" && rest != "-shm") return 0;
    return static_cast<pid_t>(pid);
}

struct ProcessInfo {
    char state = '?';
    std::optional<double> started;  // seconds since the epoch
};

// What /proc says of a process; nothing when it cannot be read.
std::optional<ProcessInfo> ReadProcess(pid_t pid) {
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // "pid (name) state ..." where the name may hold spaces and parentheses: the state is the
    // first field after the last ')', the start time (clock ticks since boot) the 20th.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    ProcessInfo info;
    std::string field;
    if (!(fields >> field) || field.empty()) return std::nullopt;
    info.state = field[0];
    for (int i = 1; i < 20 && fields >> field;)
        ++i;
    if (!fields) return info;
    const double ticks = std::strtod(field.c_str(), nullptr);
    const long hz = ::sysconf(_SC_CLK_TCK);
    std::ifstream system("/proc/stat");
    for (std::string entry; hz > 0 && std::getline(system, entry);) {
        if (entry.rfind("btime ", 0) != 0) continue;
        info.started = std::strtod(entry.c_str() + 6, nullptr) + ticks / static_cast<double>(hz);
        break;
    }
    return info;
}

// Whether the writer of a temporary file last changed at `modified` (epoch seconds) may still
// be at work: a process of that id runs (a killed one may wait a while to be reaped), and it
// did not start after the file was written (ids are reused, quickly on a busy machine).
bool WriterRuns(pid_t pid, double modified) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    const std::optional<ProcessInfo> process = ReadProcess(pid);
    if (!process) return true;
    if (process->state == 'Z' || process->state == 'X') return false;
    // Boot time is kept in whole seconds: only a clearly later start counts.
    return !process->started || *process->started <= modified + 1.0;
}

bool WriteImpl(const fs::path& path, const char* data, size_t size, AtomicFile::Mode mode,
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
    const bool ownerOnly = mode == AtomicFile::Mode::OwnerOnly;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = AtomicFile::TemporaryPath(folder / path.filename());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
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
    if (ownerOnly) {
        // Exactly 0600: neither the umask nor the replaced file's bits decide.
        if (::fchmod(fd, 0600) != 0) return fail("setting owner-only permissions", errno);
    } else if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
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

bool OverCap(const fs::path& path, std::uint64_t size, const FileCap& cap) {
    if (size <= cap.maxBytes) return false;
    Log::Error("file", "{} is {} bytes, over the cap of {} bytes for a {}; not read", path.string(),
               size, cap.maxBytes, cap.kind);
    return true;
}

template <class Container>
std::optional<Container> ReadImpl(const fs::path& path, const FileCap& cap) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            Log::Warning("file", "cannot read {}: {}", path.string(), Describe(errno));
        }
        return std::nullopt;
    }
    Container out;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        if (OverCap(path, static_cast<std::uint64_t>(info.st_size), cap)) {
            ::close(fd);
            return std::nullopt;
        }
        out.reserve(static_cast<size_t>(info.st_size));
    }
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
        // A file that grows while it is read, or one with no size (a pipe, a device), is held
        // to the cap as it comes.
        if (OverCap(path, out.size() + static_cast<size_t>(n), cap)) {
            ::close(fd);
            return std::nullopt;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return out;
}

}  // namespace

bool AtomicFile::Write(const fs::path& path, std::string_view contents, Mode mode) {
    return WriteImpl(path, contents.data(), contents.size(), mode);
}

bool AtomicFile::Write(const fs::path& path, std::span<const std::uint8_t> contents, Mode mode) {
    return WriteImpl(path, reinterpret_cast<const char*>(contents.data()), contents.size(), mode);
}

bool AtomicFile::WriteKeepingPrevious(const fs::path& path, const fs::path& previous,
                                      std::span<const std::uint8_t> contents, Mode mode) {
    return WriteImpl(path, reinterpret_cast<const char*>(contents.data()), contents.size(), mode,
                     &previous);
}

fs::path AtomicFile::TemporaryPath(const fs::path& target) {
    fs::path folder = target.parent_path();
    const std::string name = fmt::format(".{}{}{}-{}", target.filename().string(), TEMP_MARK,
                                         ::getpid(), s_counter.fetch_add(1));
    return folder.empty() ? fs::path(name) : folder / name;
}

int AtomicFile::RemoveStaleTemporaries(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return 0;  // no folder yet: nothing was left in it
    const pid_t self = ::getpid();
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        const pid_t owner = TemporaryOwner(name);
        if (owner == 0 || owner == self) continue;
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        const double modified = static_cast<double>(info.st_mtim.tv_sec) +
                                static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
        if (WriterRuns(owner, modified)) continue;
        if (::unlink(it->path().c_str()) == 0) {
            ++removed;
        } else if (errno != ENOENT) {
            Log::Warning("file", "cannot remove the stale temporary file {}: {}",
                         it->path().string(), Describe(errno));
        }
    }
    if (removed > 0) {
        Log::Info("file", "removed {} temporary file(s) left in {} by ended processes", removed,
                  folder.string());
    }
    return removed;
}

std::optional<std::string> AtomicFile::Read(const fs::path& path, const FileCap& cap) {
    return ReadImpl<std::string>(path, cap);
}

std::optional<std::vector<std::uint8_t>> AtomicFile::ReadBytes(const fs::path& path,
                                                               const FileCap& cap) {
    return ReadImpl<std::vector<std::uint8_t>>(path, cap);
}

}  // namespace Platform
