#pragma once

#include "backend/Logger.h"
#include "backend/RequestHandler.h"
#include "backend/WorkerPool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct MHD_Daemon;
struct MHD_Connection;

namespace Backend {

// What one peer can hold of the server, and the threads that serve them.
struct ConnectionLimits {
    // Open connections past this are closed as they come, not queued; well above what a
    // team's clients open.
    unsigned maxConnections = 4000;
    // Request head and everything the library keeps of a connection, read buffer included;
    // a longer head is answered 431 (a longer request line 414).
    std::size_t connectionMemoryBytes = 64 * 1024;
    // A connection that sends nothing for this long is closed (an unfinished TLS handshake
    // included).
    unsigned idleSeconds = 10;
    // From accept to the last byte of the request, however slowly it comes.
    std::chrono::milliseconds requestDeadline{30000};
    unsigned listenBacklog = 1024;
    unsigned eventThreads = 4;
    std::size_t readyWorkers = 4;
    std::size_t maxWorkers = 128;
};

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;            // 0: a free port
    std::string tlsCertPem;  // both set: HTTPS
    std::string tlsKeyPem;
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
    bool logRequests = false;  // one line per answered request (method, path, status)
    ConnectionLimits limits;
};

// HTTP(S) on GNU libmicrohttpd: a few event threads own every connection, so a slow or
// silent peer costs a socket and a little memory, never a thread. A request is read there,
// then answered on a worker thread (the event threads never wait for the store or a delay
// switch) unless `quick` says it may be answered on the spot.
class HttpServer {
public:
    using Handler = std::function<HttpAnswer(const HttpCall&)>;
    using Quick = std::function<bool(const HttpCall&)>;

    explicit HttpServer(Logger& log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // False, with a log line, when the address cannot be used or TLS does not start.
    bool Start(const HttpServerOptions& options, Handler handler, Quick quick);
    // Returns once every connection is closed and every thread joined: the requests being
    // answered finish first, peers that are still sending are cut off.
    void Stop();

    int Port() const { return m_port; }
    // Connections now open, and those closed at once for the cap since Start (for tests and
    // the benchmark).
    std::size_t OpenConnections() const;
    std::size_t RefusedConnections() const;

    static constexpr std::chrono::milliseconds DEADLINE_CHECK{100};

private:
    struct Connection;
    struct Request;
    friend struct HttpServerCallbacks;

    // Whether a connection just accepted may stay: the cap on open connections.
    bool Accept();
    int Access(MHD_Connection* connection, const char* method, const char* upload,
               std::size_t* uploadSize, void** requestContext);
    // Checks the head before any of the body is read; nullopt: go on.
    std::optional<HttpAnswer> RefuseHead(MHD_Connection* connection, const HttpCall& call) const;
    int Answer(MHD_Connection* connection, const Request& request, const HttpAnswer& answer);
    void ConnectionStarted(MHD_Connection* connection, void** socketContext);
    void ConnectionClosed(MHD_Connection* connection, void** socketContext);
    // The request has come whole: its connection leaves the deadline watch.
    void Received(MHD_Connection* connection);
    void WatchDeadlines();
    void LibraryMessage(const char* text);

    Logger& m_log;
    HttpServerOptions m_options;
    Handler m_handler;
    Quick m_quick;
    MHD_Daemon* m_daemon = nullptr;
    std::unique_ptr<WorkerPool> m_workers;
    std::atomic<bool> m_stopping{false};
    int m_port = 0;

    // Connections still reading their request, for the deadline watch, and the count of all
    // open ones.
    mutable std::mutex m_connectionsMutex;
    std::condition_variable m_watchWake;
    std::map<MHD_Connection*, Connection*> m_connections;
    std::size_t m_open = 0;
    std::size_t m_refused = 0;
    bool m_watchStop = false;
    std::thread m_watch;

    std::mutex m_messageMutex;
    std::chrono::steady_clock::time_point m_messageWindow;
    int m_messages = 0;
    int m_messagesDropped = 0;
};

}  // namespace Backend
