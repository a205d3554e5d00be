#pragma once

#include "backend/Logger.h"
#include "backend/RequestHandler.h"
#include "backend/WorkerPool.h"

#include <sys/socket.h>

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
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;
struct MHD_Response;

namespace Backend {

// What one peer can hold of the server, and the threads that serve them.
struct ConnectionLimits {
    // Well above what a team's clients open. A newcomer past it takes the place of the oldest
    // connection still reading its request slower than minRequestBytesPerSecond (a head not
    // yet whole, or idle between requests, counts as slow) and open for at least
    // evictionGrace; with none, it is closed as it comes, not queued.
    unsigned maxConnections = 4000;
    // A connection this young is never closed for a newcomer: its head may simply not have
    // been read yet (an admin call just opened beside a flood from the same machine). A body
    // is judged by its rate once it has been coming for this long.
    std::chrono::milliseconds evictionGrace{500};
    // Body bytes a second since the head, below which a body under way may make room.
    std::size_t minRequestBytesPerSecond = 1024;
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
    // A body none of which has come this long after its head is closed.
    std::chrono::milliseconds bodyStartDeadline{5000};
    unsigned listenBacklog = 1024;
    // Request bodies held in memory at once, over all connections, counted as their bytes
    // come (the memory they take, not the lengths they declare, which cost nothing until
    // sent). A head whose declared length does not fit what is left is answered 503; a body
    // that grows past it is read to its end without being kept and answered 503.
    std::size_t bodyBudgetBytes = 256u * 1024 * 1024;
    // What one address's bodies may hold of it, so that no address takes it alone ...
    std::size_t perAddressBodyBytes = 32u * 1024 * 1024;
    // ... and of that, bodies from a caller not yet known (a player's creation, typed events,
    // a call naming no player).
    std::size_t perAddressUnknownBodyBytes = 4u * 1024 * 1024;
    // Answers held in memory until their peers have read them, over all connections and per
    // address; past either, a read whose answer is larger than SMALL_ANSWER is answered 503
    // instead (a change is answered whatever it holds: it was applied). Files are sent from
    // the disk and hold nothing here.
    std::size_t answerBudgetBytes = 64u * 1024 * 1024;
    std::size_t perAddressAnswerBytes = 8u * 1024 * 1024;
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

// HTTP(S) on GNU libmicrohttpd: one thread of the server's own accepts connections (and
// looks at a plain connection's first bytes), a few event threads own them from there, so a
// slow or silent peer costs a socket and a little memory, never a thread. A request is read there,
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

    // Bytes of request bodies held now (those being read or answered), and of answers not yet
    // read by their peers.
    std::size_t BufferedBodyBytes() const { return m_bodyBytes.load(); }
    std::size_t BufferedAnswerBytes() const { return m_answerBytes.load(); }
    // Connections closed to make room for a newcomer since Start.
    std::size_t EvictedConnections() const;

    static constexpr std::chrono::milliseconds DEADLINE_CHECK{100};
    // Room an answer's head needs in a connection's memory: a request head that leaves less
    // is answered 431 while there is still room to say so.
    static constexpr std::size_t ANSWER_ROOM = 4096;
    // An answer this small is always sent (errors, most reads): the connection cap bounds
    // what they hold.
    static constexpr std::size_t SMALL_ANSWER = 16 * 1024;
    // Files kept open for answers at once, each version of a file once.
    static constexpr std::size_t OPEN_FILES = 64;

private:
    struct Connection;
    struct Request;
    friend struct HttpServerCallbacks;

    // A connection just accepted, counted, or nullptr when it may not stay: the caps on open
    // connections, per address and in all; a full service makes room by closing its oldest
    // slow request.
    Connection* Admit(int fd, const sockaddr* address);
    // Takes a connection out of the counts (locked).
    void ForgetLocked(Connection* state);
    // Accepts connections and looks at their first bytes before the library has them: a
    // request line the library would drop without a word is answered 400 here.
    void AcceptLoop();
    enum class FirstBytes { WAIT, GOOD, BAD };
    static FirstBytes JudgeFirstBytes(std::string_view bytes, bool full);
    void HandOver(int fd, Connection* state, const sockaddr_storage& address, socklen_t length);
    void RefuseRequestLine(int fd, Connection* state);
    int Access(MHD_Connection* connection, const char* method, const char* upload,
               std::size_t* uploadSize, void** requestContext);
    // Checks the head before any of the body is read; nullopt: go on. `unknownCaller` is set
    // when the body's limit is a caller's not yet known.
    std::optional<HttpAnswer> RefuseHead(MHD_Connection* connection, const HttpCall& call,
                                         bool& unknownCaller) const;
    // `close`: the connection ends after this answer (its body, if any, was not read).
    int Answer(MHD_Connection* connection, Request& request, const HttpAnswer& answer,
               bool close = false);
    // The library's response for a file answer: one for every answer of the same version of
    // the file while the library can share one (`shared`: not to be destroyed after use).
    MHD_Response* FileResponse(const HttpAnswer& answer, bool close, bool& shared);
    void ConnectionStarted(MHD_Connection* connection, void** socketContext);
    void ConnectionClosed(MHD_Connection* connection, void** socketContext);
    // The request has come whole: its connection leaves the deadline watch.
    void Received(MHD_Connection* connection);
    // The request is done and its connection kept: the next request gets a fresh deadline.
    void Completed(MHD_Connection* connection, Request* request);
    void WatchDeadlines();
    // Oldest connection still reading its request slowly (a head, or a body below the minimum
    // rate), in the reserve or not, and past the grace period; closes it.
    bool EvictOldestLocked(bool reserve);
    // Whether `bytes` more of a body fit the budget and its address's shares (locked).
    bool BodyFitsLocked(const Request& request, std::size_t bytes) const;
    // Takes `bytes` more for the request's body; false (nothing taken) when they do not fit.
    bool ChargeBody(Request& request, std::size_t bytes);
    // Takes an answer's bytes; false (nothing taken) when they pass a share and `mayRefuse`.
    bool ChargeAnswer(Request& request, std::size_t bytes, bool mayRefuse);
    void Release(Request& request);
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
    // Every connection counted: those the library has, those it is being handed and those
    // still waiting for their first bytes.
    std::set<Connection*> m_states;
    std::map<int, Connection*> m_handoff;  // by descriptor, until the library starts them
    std::map<std::string, unsigned> m_perAddress;
    // Body and answer bytes each address holds now.
    struct Held {
        std::size_t bodies = 0;
        std::size_t unknownBodies = 0;
        std::size_t answers = 0;
    };
    std::map<std::string, Held> m_held;
    std::size_t m_open = 0;
    std::size_t m_inReserve = 0;
    std::size_t m_evicting = 0;
    std::size_t m_refused = 0;
    std::size_t m_evicted = 0;
    std::uint64_t m_nextSerial = 0;
    std::atomic<std::size_t> m_bodyBytes{0};
    std::atomic<std::size_t> m_answerBytes{0};

    // Responses for files, by the version of the file and its content type.
    struct FileKey {
        OpenFile::Version version;
        std::string type;
        auto operator<=>(const FileKey&) const = default;
    };
    struct CachedFile {
        MHD_Response* response = nullptr;
        std::uint64_t used = 0;
    };
    std::mutex m_filesMutex;
    std::map<FileKey, CachedFile> m_files;
    std::uint64_t m_filesUsed = 0;
    bool m_shareFiles = false;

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

    int m_listenFd = -1;
    int m_acceptEpoll = -1;
    int m_acceptWake = -1;
    std::atomic<bool> m_acceptStop{false};
    std::thread m_acceptor;
    bool m_tls = false;

    std::mutex m_messageMutex;
    std::chrono::steady_clock::time_point m_messageWindow;
    int m_messages = 0;
    int m_messagesDropped = 0;
};

}  // namespace Backend
