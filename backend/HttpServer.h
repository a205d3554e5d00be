#pragma once

#include "backend/Logger.h"
#include "backend/RequestHandler.h"
#include "backend/WorkerPool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct MHD_Daemon;
struct sockaddr;
struct MHD_Connection;

namespace Backend {

// What one peer can hold of the server, and the threads that serve them.
struct ConnectionLimits {
    // Well above what a team's clients open. A newcomer past it takes the place of the oldest
    // connection still reading a head (or idle between requests) and open for at least
    // evictionGrace; with none, it is closed as it comes, not queued.
    unsigned maxConnections = 4000;
    // A connection this young is never closed for a newcomer: its head may simply not have
    // been read yet (an admin call just opened beside a flood from the same machine).
    std::chrono::milliseconds evictionGrace{500};
    // One address holds at most this many of them, so a single peer cannot take every slot.
    unsigned perAddressConnections = 256;
    // Slots past both caps for this machine's admin calls (fault switches in a test that
    // floods the service from this machine); any other request there is answered 503.
    unsigned loopbackReserve = 8;
    // Request head and everything the library keeps of a connection, read buffer included;
    // a longer head is answered 431 (a longer request line 414).
    std::size_t connectionMemoryBytes = 64 * 1024;
    // A connection that sends nothing for this long is closed (an unfinished TLS handshake
    // included).
    unsigned idleSeconds = 10;
    // From accept to the last byte of the request, however slowly it comes.
    std::chrono::milliseconds requestDeadline{30000};
    unsigned listenBacklog = 1024;
    // Request bodies held in memory at once, over all connections, counted by their declared
    // lengths; a body past it is answered 503 before any of it is read.
    std::size_t bodyBudgetBytes = 256u * 1024 * 1024;
    // After an answer that leaves a body unread, the rest is read and dropped for at most this
    // long and this much before the connection closes: closing at once would reset it under
    // a peer still sending, and the peer would never see the answer.
    std::chrono::milliseconds lingerTime{5000};
    std::size_t lingerBytes = 16u * 1024 * 1024;
    unsigned maxLingering = 512;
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
    // The body a request may bring, from its head alone and the length it declares (empty:
    // maxBodyBytes for every one): a caller not yet known gets a small one.
    std::function<std::size_t(const HttpCall& head, std::size_t declared)> bodyLimit;
    bool logRequests = false;  // one line per answered request (method, path, status)
    ConnectionLimits limits;
};

// HTTP(S) on GNU libmicrohttpd: a few event threads own every connection, so a slow or
// silent peer costs a socket and a little memory, never a thread. A request is read there,
// then answered on a worker thread (the event threads never wait for the store or a delay
// switch) unless `quick` says it may be answered on the spot. A connection stays open for the
// next request, unless its answer left a body unread.
class HttpServer {
public:
    using Handler = std::function<HttpAnswer(const HttpCall&)>;
    using Quick = std::function<bool(const HttpCall&)>;
    // The answer to a call that can be made on the event thread without waiting (a read),
    // or nullopt: it goes to a worker as any other.
    using AtOnce = std::function<std::optional<HttpAnswer>(const HttpCall&)>;

    explicit HttpServer(Logger& log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // False, with a log line, when the address cannot be used or TLS does not start.
    bool Start(const HttpServerOptions& options, Handler handler, Quick quick, AtOnce atOnce = {});
    // Returns once every connection is closed and every thread joined: the requests being
    // answered finish first, peers that are still sending are cut off.
    void Stop();

    int Port() const { return m_port; }
    // Connections now open, and those closed at once for the cap since Start (for tests and
    // the benchmark).
    std::size_t OpenConnections() const;
    std::size_t RefusedConnections() const;

    // Bytes of request bodies held now (declared lengths of those being read or answered).
    std::size_t BufferedBodyBytes() const { return m_bodyBytes.load(); }
    // Connections closed to make room for a newcomer since Start.
    std::size_t EvictedConnections() const;

    static constexpr std::chrono::milliseconds DEADLINE_CHECK{100};
    // Room an answer's head needs in a connection's memory: a request head that leaves less
    // is answered 431 while there is still room to say so.
    static constexpr std::size_t ANSWER_ROOM = 4096;

private:
    struct Connection;
    struct Request;
    friend struct HttpServerCallbacks;

    // Whether a connection just accepted may stay: the caps on open connections, per address
    // and in all; a full service makes room by closing its oldest unfinished head.
    bool Accept(const sockaddr* address);
    int Access(MHD_Connection* connection, const char* method, const char* upload,
               std::size_t* uploadSize, void** requestContext);
    // Checks the head before any of the body is read; nullopt: go on.
    std::optional<HttpAnswer> RefuseHead(MHD_Connection* connection, const HttpCall& call) const;
    // `close`: the connection ends after this answer (its body, if any, was not read).
    int Answer(MHD_Connection* connection, const Request& request, const HttpAnswer& answer,
               bool close = false);
    void ConnectionStarted(MHD_Connection* connection, void** socketContext);
    void ConnectionClosed(MHD_Connection* connection, void** socketContext);
    // The request has come whole: its connection leaves the deadline watch.
    void Received(MHD_Connection* connection);
    // The request is done and its connection kept: the next request gets a fresh deadline.
    void Completed(MHD_Connection* connection, Request* request);
    void WatchDeadlines();
    // Oldest connection still reading its head (in the reserve or not) and past the grace
    // period; closes it.
    bool EvictOldestLocked(bool reserve);
    bool ReserveBody(std::size_t bytes);
    void Linger(int fd);
    void DrainLingering();
    void LibraryMessage(const char* text);

    Logger& m_log;
    HttpServerOptions m_options;
    Handler m_handler;
    Quick m_quick;
    AtOnce m_atOnce;
    MHD_Daemon* m_daemon = nullptr;
    std::unique_ptr<WorkerPool> m_workers;
    std::atomic<bool> m_stopping{false};
    int m_port = 0;

    // Connections still reading their request, for the deadline watch, and the count of all
    // open ones.
    mutable std::mutex m_connectionsMutex;
    std::condition_variable m_watchWake;
    std::map<MHD_Connection*, Connection*> m_connections;
    std::map<std::string, unsigned> m_perAddress;
    std::size_t m_open = 0;
    std::size_t m_inReserve = 0;
    std::size_t m_evicting = 0;
    std::size_t m_refused = 0;
    std::size_t m_evicted = 0;
    std::uint64_t m_nextSerial = 0;
    std::atomic<std::size_t> m_bodyBytes{0};

    // Closed connections whose unread bytes are drained before the socket goes.
    struct Lingering {
        int fd;
        std::chrono::steady_clock::time_point until;
        std::size_t left;
    };
    std::mutex m_lingerMutex;
    std::vector<Lingering> m_lingering;
    bool m_lingerStop = false;
    std::condition_variable m_lingerWake;  // Stop: the drain ends without finishing its nap
    std::thread m_linger;
    bool m_watchStop = false;
    std::thread m_watch;

    std::mutex m_messageMutex;
    std::chrono::steady_clock::time_point m_messageWindow;
    int m_messages = 0;
    int m_messagesDropped = 0;
};

}  // namespace Backend
