#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace BackendTest {

// Connections that never finish their request: each sends `opening`, then one byte of `drip`
// (nothing when it is empty) per `interval` for at most `lifetime`, from one thread for all of
// them. A peer the server answers or closes is noticed at the next interval and left alone.
// They come from `sources` loopback addresses in turn (127.0.1.1, 127.0.1.2, ...), as peers
// from many machines would; with one, from `source` (empty: 127.0.0.1).
class SlowPeers {
public:
    SlowPeers(int port, std::size_t count, std::string opening, std::string drip,
              std::chrono::milliseconds interval = std::chrono::milliseconds(500),
              std::chrono::seconds lifetime = std::chrono::seconds(30), unsigned sources = 1,
              const std::string& source = {});
    ~SlowPeers();
    SlowPeers(const SlowPeers&) = delete;
    SlowPeers& operator=(const SlowPeers&) = delete;

    std::size_t Opened() const { return m_sockets.size(); }
    // Connections the server has not closed yet, as of the last drip.
    std::size_t Open() const { return m_open; }
    // Still dripping (not past its lifetime, not stopped).
    bool Dripping() const { return m_dripping; }
    // Waits, up to `bound`, until at most `count` are open.
    bool WaitOpenAtMost(std::size_t count, std::chrono::seconds bound) const;
    void Stop();

    // The soft limit on open files raised to fit `files`; false when the hard limit is lower.
    static bool RaiseFileLimit(std::size_t files);

private:
    void Drip();

    std::vector<int> m_sockets;
    std::string m_drip;
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_end;
    std::atomic<std::size_t> m_open{0};
    std::atomic<bool> m_dripping{true};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stop = false;
    std::thread m_thread;
};

// Resident memory of this process, in bytes.
std::size_t ResidentBytes();

// Raw peers of the service. A blocking connection from `source` (an address of this machine;
// empty: any) whose reads and writes give up after PEER_TIMEOUT_SECONDS; -1 when refused.
constexpr long PEER_TIMEOUT_SECONDS = 20;
int ConnectFrom(int port, const std::string& source, const std::string& target = "127.0.0.1");
bool SendAll(int sock, const std::string& bytes);
// One whole answer from the socket; what came when it closes or stalls first.
std::string ReadAnswer(int sock);
// The answer to `request` sent on a connection of its own.
std::string Exchange(int port, const std::string& source, const std::string& request,
                     const std::string& target = "127.0.0.1");
// The status of an answer; 0 for none.
int StatusOf(const std::string& answer);

}  // namespace BackendTest
