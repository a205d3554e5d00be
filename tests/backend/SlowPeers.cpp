/*
 * Holds many silent or trickling TCP connections open against a local server, and gives tests
 * small blocking calls for ordinary requests beside them. The constructor opens the sockets and
 * hands them to a thread running Drip, which keeps count of the peers still open; WaitOpenAtMost
 * sleeps on that count, and Stop ends the thread before the sockets are closed. The free functions
 * work without that thread: Exchange chains ConnectFrom, SendAll and ReadAnswer over one socket,
 * and StatusOf reads the code from the result.
 */
#include "tests/backend/SlowPeers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "tests/backend/BackendTestClient.h"

namespace BackendTest {

// The lifetime counts from before the first connect, so time spent opening the peers is taken from
// it. Opening stops at the first socket that fails, which leaves fewer than `count` peers;
// Opened() tells how many there are.
SlowPeers::SlowPeers(int port, std::size_t count, std::string opening, std::string drip,
                     std::chrono::milliseconds interval, std::chrono::seconds lifetime,
                     unsigned sources, const std::string& source)
    : m_drip(std::move(drip)),
      m_interval(interval),
      m_end(std::chrono::steady_clock::now() + lifetime) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (std::size_t i = 0; i < count; ++i) {
        const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (sock < 0) break;
        // A server that stops accepting would hold a blocking connect for minutes.
        timeval timeout{};
        timeout.tv_sec = 2;
        setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        bool bound = true;
        if (sources > 1) {
            // With 3 sources, peer 4 gets 4 % 3 = 1 and so 127.0.1.2. The port stays 0, which lets
            // the system pick one.
            from.sin_addr.s_addr = htonl(0x7f000101u + static_cast<std::uint32_t>(i % sources));
            ::bind(sock, reinterpret_cast<const sockaddr*>(&from), sizeof from);
        } else if (!source.empty()) {
            // A source that cannot be taken opens nothing, rather than flooding from elsewhere.
            bound = inet_pton(AF_INET, source.c_str(), &from.sin_addr) == 1 &&
                    ::bind(sock, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0;
        }
        if (!bound) {
            ::close(sock);
            break;
        }
        if (::connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(sock);
            break;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error; by default SIGPIPE
        // would end the test process.
        if (!opening.empty()) ::send(sock, opening.data(), opening.size(), MSG_NOSIGNAL);
        m_sockets.push_back(sock);
    }
    // The count and the vector must be complete before the thread starts: Drip walks m_sockets
    // without the lock.
    m_open = m_sockets.size();
    m_thread = std::thread([this] { Drip(); });
}

SlowPeers::~SlowPeers() {
    // The thread has to be joined first, or it could go on using descriptor numbers already closed
    // and perhaps reused.
    Stop();
    for (const int sock : m_sockets) {
        if (sock >= 0) ::close(sock);
    }
}

void SlowPeers::Stop() {
    {
        // Set under the lock so that Drip cannot miss the wake-up between testing the flag and
        // falling asleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    // After the first join the thread is no longer joinable, so the destructor can call this again
    // after a test did.
    if (m_thread.joinable()) m_thread.join();
    m_dripping = false;
}

bool SlowPeers::WaitOpenAtMost(std::size_t count, std::chrono::seconds bound) const {
    std::unique_lock lock(m_mutex);
    // Once Drip has ended the count no longer changes, so one that is still too high waits out the
    // whole bound.
    return m_changed.wait_for(lock, bound, [&] { return m_open <= count; });
}

void SlowPeers::Drip() {
    std::vector<bool> closed(m_sockets.size(), false);
    std::size_t at = 0;
    std::unique_lock lock(m_mutex);
    while (!m_stop && std::chrono::steady_clock::now() < m_end) {
        // The socket calls run without the lock, so that Stop and WaitOpenAtMost are not held up
        // by a long round.
        lock.unlock();
        // One byte per round, the same for all peers: a drip of "ab" sends a, b, a and so on.
        const char byte = m_drip.empty() ? ' ' : m_drip[at++ % m_drip.size()];
        std::size_t open = 0;
        for (std::size_t i = 0; i < m_sockets.size(); ++i) {
            if (closed[i]) continue;
            char sink[256];
            // An answer, an end or an error: the server is done with this peer.
            const ssize_t got = ::recv(m_sockets[i], sink, sizeof sink, MSG_DONTWAIT);
            // EAGAIN means there is nothing to read and the peer is still open. A finished peer is
            // only marked; its descriptor stays open until the destructor.
            if (got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                closed[i] = true;
                continue;
            }
            // A full send buffer also gives EAGAIN: the peer still counts as open and misses this
            // round's byte.
            if (!m_drip.empty() &&
                ::send(m_sockets[i], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                errno != EAGAIN && errno != EWOULDBLOCK) {
                closed[i] = true;
                continue;
            }
            ++open;
        }
        lock.lock();
        m_open = open;
        m_changed.notify_all();
        // Sleeps for the interval, but Stop cuts it short.
        m_changed.wait_for(lock, m_interval, [this] { return m_stop; });
    }
    m_dripping = false;
    m_changed.notify_all();
}

bool SlowPeers::RaiseFileLimit(std::size_t files) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= files) return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < files) return false;
    limit.rlim_cur = files;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// A colon in `target` picks IPv6, where `source` is not used.
int ConnectFrom(int port, const std::string& source, const std::string& target) {
    const bool v6 = target.find(':') != std::string::npos;
    const int sock = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return -1;
    timeval timeout{};
    timeout.tv_sec = PEER_TIMEOUT_SECONDS;
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    bool ok = true;
    if (v6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET6, target.c_str(), &address.sin6_addr);
        ok = ::connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    } else {
        if (!source.empty()) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            inet_pton(AF_INET, source.c_str(), &from.sin_addr);
            ok = ::bind(sock, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, target.c_str(), &address.sin_addr);
        ok =
            ok && ::connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    if (!ok) {
        ::close(sock);
        return -1;
    }
    return sock;
}

bool SendAll(int sock, const std::string& bytes) {
    std::size_t sent = 0;
    // One send may take just part of the bytes, so the loop goes on from where it ended.
    while (sent < bytes.size()) {
        const ssize_t n = ::send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string ReadAnswer(int sock) {
    std::string answer;
    char buffer[8192];
    // A close gives 0 and a timeout gives -1; both end the loop with the part read so far.
    while (AnswerLength(answer) == std::string::npos) {
        const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

std::string Exchange(int port, const std::string& source, const std::string& request,
                     const std::string& target) {
    const int sock = ConnectFrom(port, source, target);
    if (sock < 0) return {};
    std::string answer;
    if (SendAll(sock, request)) answer = ReadAnswer(sock);
    ::close(sock);
    return answer;
}

int StatusOf(const std::string& answer) {
    // "HTTP/1.1 404" is 12 characters with the status at index 9; atoi stops at the space after
    // it.
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    return std::atoi(answer.c_str() + 9);
}

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    // The first two fields are the total and the resident size in pages: 500 resident pages of
    // 4096 bytes give 2048000. If the file cannot be read, the result is 0.
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace BackendTest
