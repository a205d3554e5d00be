#pragma once

#include "PackagedPaths.h"
#include "backend/FaultSwitches.h"
#include "backend/HttpServer.h"
#include "backend/Logger.h"
#include "backend/RateLimiter.h"
#include "backend/Store.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Backend {

class Content;
class RequestHandler;

struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 0;                   // 0: a free port
    std::filesystem::path dataDir;  // SQLite database; empty: in memory, gone at Stop
    std::filesystem::path contentDir = POLICE_BACKEND_CONTENT_DIR;
    std::filesystem::path tlsCert;  // both set: HTTPS
    std::filesystem::path tlsKey;
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
    bool logRequests = false;  // one line per request (method, path, status)
    Logger::Sink logSink;      // empty: stderr
    ConnectionLimits connections;
    RateLimits unsignedCalls;  // per address, for the calls that need no signature
    // What stored data may take: one player's, all those of the players made for one address,
    // and the whole database (past it 507).
    std::int64_t playerStorageBytes = Store::DEFAULT_STORAGE_QUOTA;
    std::int64_t addressStorageBytes = Store::DEFAULT_ADDRESS_QUOTA;
    std::int64_t databaseBytes = Store::DEFAULT_DATABASE_BUDGET;
    // A signed request whose request_data time is further than this from the service's clock
    // is refused.
    std::int64_t replayWindowMs = 10 * 60 * 1000;
};

// The stand-in backend: an HTTP(S) server on threads of its own, answering the backend calls
// from SQLite and the content files. Start and Stop may be called again and again.
class Service {
public:
    static constexpr const char* DATABASE_FILE = "police-backend.sqlite";

    Service();
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Returns once connections are accepted; false (with a log line) when the address, the
    // certificate or the database cannot be used.
    bool Start(const ServiceOptions& options);
    // Stops accepting, finishes the requests being answered, cuts off peers still sending
    // and joins the server's threads; it does not wait for any peer.
    void Stop();
    bool IsRunning() const { return m_running; }

    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT/" (https with TLS); the endpoints hang off it.
    std::string BaseUrl() const;

    FaultSwitches& Faults() { return m_faults; }
    // What is stored, for tests and tools; valid while running.
    Store& Data() { return m_store; }

    // The content folder a data folder uses: DIR/content, filled from `shipped` on first run.
    // Falls back to `shipped` (with a log line) when the copy cannot be made.
    static std::filesystem::path PrepareContent(const std::filesystem::path& dataDir,
                                                const std::filesystem::path& shipped, Logger& log);

    // Connections open now, and those closed at once for the cap since Start (for tests and
    // tools); 0 while stopped.
    std::size_t OpenConnections() const;
    std::size_t RefusedConnections() const;
    // Slow requests (unfinished heads, slow bodies) closed to make room for a newcomer.
    std::size_t EvictedConnections() const;
    // Bytes of request bodies and of unread answers held now; 0 while stopped.
    std::size_t BufferedBodyBytes() const;
    std::size_t BufferedAnswerBytes() const;

    // Worker threads the HTTP server keeps ready, and the most it starts under load.
    static constexpr std::size_t READY_WORKERS = ConnectionLimits{}.readyWorkers;
    static constexpr std::size_t MAX_WORKERS = ConnectionLimits{}.maxWorkers;

private:
    void Shutdown();

    ServiceOptions m_options;
    std::unique_ptr<Logger> m_log;
    Store m_store;
    FaultSwitches m_faults;
    std::unique_ptr<Content> m_content;
    std::unique_ptr<RequestHandler> m_handler;
    std::unique_ptr<HttpServer> m_server;
    std::atomic<bool> m_running{false};
    int m_port = 0;
    bool m_tls = false;
};

}  // namespace Backend
