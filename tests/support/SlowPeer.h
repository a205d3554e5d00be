/*
 * Runs one acceptor thread that hands each connection to a writer thread of its own, so several
 * slow answers can be under way at once. The request is never read; whoever connects gets the same
 * fixed answer. The threads watch one shared stop flag, and stopping joins them before the
 * listener is closed.
 */
#pragma once

// A loopback HTTP peer that answers as slowly as a peer can without going silent: a status line
// that promises a long body, then one byte a second for as long as the connection stays open.
// It counts the connections it accepted, so it also serves as a port that must hear nothing.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

class SlowPeer {
public:
    explicit SlowPeer(std::chrono::milliseconds byteEvery = std::chrono::seconds(1))
        : m_byteEvery(byteEvery) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener < 0) throw std::runtime_error("socket failed");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port was left at 0, so bind takes a free one and getsockname writes it back into the
        // address.
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 64) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(m_listener);
            throw std::runtime_error("listening failed");
        }
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { Accept(); });
    }

    ~SlowPeer() { Stop(); }
    SlowPeer(const SlowPeer&) = delete;
    SlowPeer& operator=(const SlowPeer&) = delete;

    // The acceptor is joined first, since it alone adds writers; after that the list taken below
    // is complete. A repeated call, such as the destructor's after an explicit stop, returns at
    // once.
    void Stop() {
        if (m_stopping.exchange(true)) return;
        m_acceptor.join();
        std::vector<std::thread> writers;
        {
            std::lock_guard lock(m_mutex);
            writers.swap(m_writers);
        }
        for (std::thread& writer : writers)
            writer.join();
        ::close(m_listener);
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    int Accepted() const { return m_accepted.load(); }

private:
    void Accept() {
        while (!m_stopping) {
            pollfd ready{m_listener, POLLIN, 0};
            // Waits at most 50 ms at a time, so a stop is noticed even when nobody connects.
            if (::poll(&ready, 1, 50) <= 0) continue;
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            ++m_accepted;
            std::lock_guard lock(m_mutex);
            m_writers.emplace_back([this, connection] { Dribble(connection); });
        }
    }

    void Dribble(int connection) {
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n" +
            std::string(100000, ' ');
        auto next = std::chrono::steady_clock::now();
        // The pace covers the header too: its 75 bytes at one a second put the first body byte
        // about 75 seconds in.
        for (std::size_t sent = 0; !m_stopping && sent < answer.size();) {
            if (std::chrono::steady_clock::now() >= next) {
                // With MSG_NOSIGNAL a closed connection makes send fail and ends the loop, instead
                // of raising SIGPIPE.
                if (::send(connection, answer.data() + sent, 1, MSG_NOSIGNAL) != 1) break;
                ++sent;
                // Counts from the planned time, not from now, so the 20 ms naps add no drift.
                next += m_byteEvery;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(connection);
    }

    std::chrono::milliseconds m_byteEvery;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::mutex m_mutex;
    std::thread m_acceptor;
    std::vector<std::thread> m_writers;
};

}  // namespace TestSupport
