#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace TestSupport {

// A cpp-httplib server on 127.0.0.1 (ephemeral port) in its own thread, with
// a gate that handlers can wait at until the test opens it.
class LoopbackServer {
public:
    explicit LoopbackServer(std::unique_ptr<httplib::Server> server) : m_server(std::move(server)) {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0) throw std::runtime_error("cannot bind a loopback port");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        for (int i = 0; i < 5000 && !m_server->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() { Stop(); }
    // Lets waiting handlers finish, then stops serving; handlers may still use
    // this object until it returns.
    void Stop() {
        OpenGate();
        m_server->stop();
        if (m_thread.joinable()) m_thread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return *m_server; }
    int port() const { return m_port; }
    std::string Url(const std::string& path, const char* scheme = "http",
                    const char* host = "127.0.0.1") const {
        return std::string(scheme) + "://" + host + ":" + std::to_string(m_port) + path;
    }

    // Called from a handler: counts the arrival, then blocks until the gate
    // opens (or a minute passes, so a broken test cannot hang the suite).
    void WaitAtGate() {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_open; });
    }
    void OpenGate() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int Waiting() {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_open = false;
};

}  // namespace TestSupport
