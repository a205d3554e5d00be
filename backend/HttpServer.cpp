#include "backend/HttpServer.h"

#include "backend/Envelope.h"

#include <microhttpd.h>

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace Backend {

namespace {

using Clock = std::chrono::steady_clock;

enum Phase : int { READING, WORKING, ANSWERED };

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path part of a request target, its escapes decoded ("+" stays: it is a space only in
// a query). A broken escape is kept as it stands.
std::string DecodedPath(std::string_view target) {
    if (const std::size_t scheme = target.find("://");
        scheme != std::string_view::npos && target.front() != '/') {
        const std::size_t slash = target.find('/', scheme + 3);
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    target = target.substr(0, target.find_first_of("?#"));
    std::string out;
    out.reserve(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size()) {
            const int high = HexValue(target[i + 1]);
            const int low = HexValue(target[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(target[i]);
    }
    return out;
}

// An IPv4 peer on a dual-stack socket is written as IPv4 ("::ffff:1.2.3.4" -> "1.2.3.4"), so
// it counts as the same peer on either socket.
std::string AddressText(const sockaddr* address) {
    if (address == nullptr) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    } else if (address->sa_family == AF_INET6) {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
        } else {
            inet_ntop(AF_INET6, &v6, text, sizeof text);
        }
    }
    return text;
}

std::string PeerAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr) return {};
    return AddressText(info->client_addr);
}

std::string HeaderValue(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value == nullptr ? std::string() : std::string(value);
}

bool HasHeader(MHD_Connection* connection, const char* name) {
    return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name) != nullptr;
}

HttpAnswer ErrorAnswer(int status, const char* message) {
    return {status, Envelope::OuterError(status, message)};
}

// What `handler` answers the call; a handler that throws is logged and answers 500.
template <class Handler>
auto Guarded(Logger& log, const Handler& handler, const HttpCall& call) -> decltype(handler(call)) {
    try {
        return handler(call);
    } catch (const std::exception& error) {
        log.Error(fmt::format("{} {} failed: {}", call.method, call.path, error.what()));
        return ErrorAnswer(500, "internal error");
    }
}

// A header name with a space or tab before its colon: the library keeps it as another name,
// so "Transfer-Encoding : chunked" would pass for no transfer coding at all.
MHD_Result FindSpacedName(void* cls, MHD_ValueKind /*kind*/, const char* key,
                          const char* /*value*/) {
    const std::size_t size = key != nullptr ? std::strlen(key) : 0;
    if (size > 0 && (key[size - 1] == ' ' || key[size - 1] == '\t')) {
        *static_cast<bool*>(cls) = true;
        return MHD_NO;
    }
    return MHD_YES;
}

// Where the accept callback hands its decision to the start of the same connection: the
// library calls both on one thread, one right after the other.
struct AcceptDecision {
    bool reserve = false;
};
thread_local AcceptDecision t_accepted;

}  // namespace

struct HttpServer::Connection {
    int fd = -1;
    Clock::time_point opened;
    Clock::time_point deadline;
    std::string target;  // the current request's target as received
    std::string addressKey;
    std::uint64_t serial = 0;  // order of arrival, for eviction
    bool watched = true;       // under the deadline watch: still reading its request
    bool inHead = true;        // reading a request head (or idle between requests)
    bool reserve = false;      // in a loopback reserve slot
    bool evicted = false;
    bool linger = false;  // answered with body bytes still to come
};

struct HttpServer::Request {
    HttpCall call;
    bool tooLarge = false;
    std::size_t reserved = 0;  // of the body budget
    std::atomic<int> phase{READING};
    HttpAnswer answer;
};

// The library's C callbacks, each handing on to the server.
struct HttpServerCallbacks {
    static MHD_Result OnAccept(void* cls, const sockaddr* address, socklen_t /*length*/) {
        return static_cast<HttpServer*>(cls)->Accept(address) ? MHD_YES : MHD_NO;
    }

    static void* OnUri(void* cls, const char* uri, MHD_Connection* connection) {
        (void)cls;
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        if (info != nullptr && info->socket_context != nullptr) {
            static_cast<HttpServer::Connection*>(info->socket_context)->target =
                uri != nullptr ? uri : "/";
        }
        return nullptr;
    }

    static MHD_Result OnAccess(void* cls, MHD_Connection* connection, const char* /*url*/,
                               const char* method, const char* /*version*/, const char* upload,
                               std::size_t* uploadSize, void** requestContext) {
        return static_cast<HttpServer*>(cls)->Access(connection, method, upload, uploadSize,
                                                     requestContext) != 0
                   ? MHD_YES
                   : MHD_NO;
    }

    static void OnCompleted(void* cls, MHD_Connection* connection, void** requestContext,
                            MHD_RequestTerminationCode /*reason*/) {
        auto* request = static_cast<HttpServer::Request*>(*requestContext);
        static_cast<HttpServer*>(cls)->Completed(connection, request);
        delete request;
        *requestContext = nullptr;
    }

    static void OnConnection(void* cls, MHD_Connection* connection, void** socketContext,
                             MHD_ConnectionNotificationCode event) {
        auto* server = static_cast<HttpServer*>(cls);
        if (event == MHD_CONNECTION_NOTIFY_STARTED) {
            server->ConnectionStarted(connection, socketContext);
        } else {
            server->ConnectionClosed(connection, socketContext);
        }
    }

    static void OnLibraryMessage(void* cls, const char* format, va_list args) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        static_cast<HttpServer*>(cls)->LibraryMessage(text);
    }
};

HttpServer::HttpServer(Logger& log) : m_log(log) {}

HttpServer::~HttpServer() {
    Stop();
}

std::size_t HttpServer::OpenConnections() const {
    std::lock_guard lock(m_connectionsMutex);
    return m_open;
}

std::size_t HttpServer::RefusedConnections() const {
    std::lock_guard lock(m_connectionsMutex);
    return m_refused;
}

bool HttpServer::Start(const HttpServerOptions& options, Handler handler, Quick quick,
                       AtOnce atOnce) {
    Stop();
    m_options = options;
    m_handler = std::move(handler);
    m_quick = std::move(quick);
    m_atOnce = std::move(atOnce);
    m_stopping = false;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(options.port);
    const int resolved = getaddrinfo(options.host.empty() ? nullptr : options.host.c_str(),
                                     port.c_str(), &hints, &found);
    if (resolved != 0 || found == nullptr) {
        m_log.Error(fmt::format("cannot listen on {}:{}: {}", options.host, options.port,
                                gai_strerror(resolved)));
        return false;
    }
    sockaddr_storage address{};
    std::memcpy(&address, found->ai_addr, std::min<std::size_t>(found->ai_addrlen, sizeof address));
    const bool ipv6 = found->ai_family == AF_INET6;
    freeaddrinfo(found);
    // "::" means every address, IPv4 ones too.
    const bool anyAddress =
        ipv6 &&
        IN6_IS_ADDR_UNSPECIFIED(&reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr);

    const bool tls = !options.tlsCertPem.empty() && !options.tlsKeyPem.empty();
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    if (tls) flags |= MHD_USE_TLS;
    if (ipv6) flags |= anyAddress ? MHD_USE_DUAL_STACK : MHD_USE_IPv6;

    const auto fn = [](auto* function) { return reinterpret_cast<intptr_t>(function); };
    std::vector<MHD_OptionItem> items = {
        // First, so that the library's messages about the later options come here too.
        {MHD_OPTION_EXTERNAL_LOGGER, fn(&HttpServerCallbacks::OnLibraryMessage), this},
        {MHD_OPTION_SOCK_ADDR, 0, &address},
        {MHD_OPTION_LISTEN_BACKLOG_SIZE, static_cast<intptr_t>(options.limits.listenBacklog),
         nullptr},
        // The cap is kept in Accept, over all threads: the library splits its own limit among
        // its threads, so one thread could turn peers away while others have room. Set above
        // the cap, it only guards against a miscount.
        {MHD_OPTION_CONNECTION_LIMIT,
         static_cast<intptr_t>(options.limits.maxConnections + options.limits.maxConnections / 2 +
                               options.limits.loopbackReserve +
                               16 * std::max<unsigned>(options.limits.eventThreads, 1)),
         nullptr},
        // The head limit is checked on arrival; the room above it is for the answer's head,
        // which the library builds in the same memory.
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT,
         static_cast<intptr_t>(options.limits.connectionMemoryBytes + ANSWER_ROOM), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(options.limits.idleSeconds), nullptr},
        {MHD_OPTION_URI_LOG_CALLBACK, fn(&HttpServerCallbacks::OnUri), this},
        {MHD_OPTION_NOTIFY_COMPLETED, fn(&HttpServerCallbacks::OnCompleted), this},
        {MHD_OPTION_NOTIFY_CONNECTION, fn(&HttpServerCallbacks::OnConnection), this},
    };
    // One event thread is the library's own internal thread, without a pool (it says so when
    // asked for a pool of one).
    if (options.limits.eventThreads > 1) {
        items.push_back({MHD_OPTION_THREAD_POOL_SIZE,
                         static_cast<intptr_t>(options.limits.eventThreads), nullptr});
    }
    if (tls) {
        items.push_back(
            {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(m_options.tlsCertPem.c_str())});
        items.push_back(
            {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(m_options.tlsKeyPem.c_str())});
        // TLS 1.0 and 1.1 are broken; every client the game supports speaks 1.2.
        items.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0,
                         const_cast<char*>("NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2")});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});

    m_workers =
        std::make_unique<WorkerPool>(options.limits.readyWorkers, options.limits.maxWorkers);
    {
        std::lock_guard lock(m_connectionsMutex);
        m_watchStop = false;
        m_refused = 0;
        m_evicted = 0;
    }
    {
        std::lock_guard lock(m_lingerMutex);
        m_lingerStop = false;
    }
    m_watch = std::thread([this] { WatchDeadlines(); });
    m_linger = std::thread([this] { DrainLingering(); });

    // The port comes from the address above, so the port argument is unused.
    m_daemon = MHD_start_daemon(flags, 0, &HttpServerCallbacks::OnAccept, this,
                                &HttpServerCallbacks::OnAccess, this, MHD_OPTION_ARRAY,
                                items.data(), MHD_OPTION_END);
    if (m_daemon == nullptr) {
        m_log.Error(fmt::format("cannot listen on {}:{}{}", options.host, options.port,
                                tls ? " (or the certificate and key are not usable)" : ""));
        Stop();
        return false;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port = info != nullptr ? info->port : options.port;
    return true;
}

void HttpServer::Stop() {
    // New requests are answered 503 on the spot from here on; those with a worker finish and
    // wake their connections, which the library requires before it stops.
    m_stopping = true;
    if (m_workers) m_workers->shutdown();
    if (m_daemon != nullptr) {
        MHD_stop_daemon(m_daemon);
        m_daemon = nullptr;
    }
    m_workers.reset();
    {
        std::lock_guard lock(m_connectionsMutex);
        m_watchStop = true;
    }
    m_watchWake.notify_all();
    if (m_watch.joinable()) m_watch.join();
    {
        std::lock_guard lock(m_lingerMutex);
        m_lingerStop = true;
    }
    m_lingerWake.notify_all();
    if (m_linger.joinable()) m_linger.join();
    m_port = 0;
}

std::size_t HttpServer::EvictedConnections() const {
    std::lock_guard lock(m_connectionsMutex);
    return m_evicted;
}

bool HttpServer::EvictOldestLocked(bool reserve) {
    const Clock::time_point openedBefore = Clock::now() - m_options.limits.evictionGrace;
    Connection* oldest = nullptr;
    for (const auto& [connection, state] : m_connections) {
        if (!state->inHead || state->evicted || state->reserve != reserve) continue;
        if (state->opened > openedBefore) continue;
        if (oldest == nullptr || state->serial < oldest->serial) oldest = state;
    }
    if (oldest == nullptr || oldest->fd < 0) return false;
    // Its next read sees the end, and the library closes it the usual way.
    ::shutdown(oldest->fd, SHUT_RDWR);
    oldest->evicted = true;
    ++m_evicting;
    ++m_evicted;
    return true;
}

bool HttpServer::Accept(const sockaddr* address) {
    const std::string text = AddressText(address);
    const std::string key = RateLimiter::AddressKey(text);
    const bool loopback = RequestHandler::IsLoopback(text);
    const ConnectionLimits& limits = m_options.limits;
    std::lock_guard lock(m_connectionsMutex);
    t_accepted = {};
    // Threads accepting at the same moment may each let one more in: a few past the caps.
    const auto found = m_perAddress.find(key);
    const bool addressFull =
        found != m_perAddress.end() && found->second >= limits.perAddressConnections;
    const bool serviceFull = m_open - m_inReserve - m_evicting >= limits.maxConnections;
    if (!addressFull && (!serviceFull || EvictOldestLocked(false))) return true;
    if (loopback && limits.loopbackReserve > 0 &&
        (m_inReserve < limits.loopbackReserve || EvictOldestLocked(true))) {
        t_accepted.reserve = true;
        return true;
    }
    ++m_refused;
    return false;
}

void HttpServer::ConnectionStarted(MHD_Connection* connection, void** socketContext) {
    auto* state = new Connection;
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    state->fd = info != nullptr ? info->connect_fd : -1;
    state->opened = Clock::now();
    state->deadline = state->opened + m_options.limits.requestDeadline;
    state->addressKey = RateLimiter::AddressKey(PeerAddress(connection));
    state->reserve = t_accepted.reserve;
    t_accepted = {};
    *socketContext = state;
    std::lock_guard lock(m_connectionsMutex);
    state->serial = m_nextSerial++;
    m_connections.emplace(connection, state);
    ++m_open;
    if (state->reserve) {
        ++m_inReserve;
    } else {
        ++m_perAddress[state->addressKey];
    }
}

void HttpServer::ConnectionClosed(MHD_Connection* connection, void** socketContext) {
    auto* state = static_cast<Connection*>(*socketContext);
    if (state == nullptr) return;
    {
        std::lock_guard lock(m_connectionsMutex);
        // The library closes the socket only after this, so the watch never touches a
        // number the system has given to another file.
        m_connections.erase(connection);
        --m_open;
        if (state->evicted) --m_evicting;
        if (state->reserve) {
            --m_inReserve;
        } else if (const auto found = m_perAddress.find(state->addressKey);
                   found != m_perAddress.end() && --found->second == 0) {
            m_perAddress.erase(found);
        }
    }
    // The socket outlives the library's close by a copy of it, which drains what the peer
    // still sends; the answer already went.
    if (state->linger && state->fd >= 0 && !m_stopping) Linger(::dup(state->fd));
    delete state;
    *socketContext = nullptr;
}

void HttpServer::Received(MHD_Connection* connection) {
    std::lock_guard lock(m_connectionsMutex);
    const auto found = m_connections.find(connection);
    if (found == m_connections.end()) return;
    found->second->watched = false;
}

void HttpServer::Completed(MHD_Connection* connection, Request* request) {
    if (request != nullptr && request->reserved > 0) m_bodyBytes -= request->reserved;
    std::lock_guard lock(m_connectionsMutex);
    const auto found = m_connections.find(connection);
    if (found == m_connections.end()) return;
    Connection* state = found->second;
    state->watched = true;
    state->inHead = true;
    state->deadline = Clock::now() + m_options.limits.requestDeadline;
}

void HttpServer::WatchDeadlines() {
    std::unique_lock lock(m_connectionsMutex);
    while (!m_watchStop) {
        const Clock::time_point now = Clock::now();
        for (const auto& [connection, state] : m_connections) {
            if (!state->watched || state->deadline > now) continue;
            // Ends the connection from outside the library: its next read sees the end, and
            // it closes the connection the usual way.
            if (state->fd >= 0) ::shutdown(state->fd, SHUT_RDWR);
            state->watched = false;
        }
        m_watchWake.wait_for(lock, DEADLINE_CHECK, [this] { return m_watchStop; });
    }
}

bool HttpServer::ReserveBody(std::size_t bytes) {
    std::size_t held = m_bodyBytes.load();
    do {
        if (held + bytes > m_options.limits.bodyBudgetBytes) return false;
    } while (!m_bodyBytes.compare_exchange_weak(held, held + bytes));
    return true;
}

void HttpServer::Linger(int fd) {
    if (fd < 0) return;
    std::lock_guard lock(m_lingerMutex);
    if (m_lingerStop || m_lingering.size() >= m_options.limits.maxLingering) {
        ::close(fd);
        return;
    }
    ::shutdown(fd, SHUT_WR);
    m_lingering.push_back(
        {fd, Clock::now() + m_options.limits.lingerTime, m_options.limits.lingerBytes});
}

void HttpServer::DrainLingering() {
    std::vector<pollfd> polled;
    std::vector<Lingering> batch;
    char sink[16384];
    for (;;) {
        {
            std::lock_guard lock(m_lingerMutex);
            if (m_lingerStop) {
                for (const Lingering& l : m_lingering)
                    ::close(l.fd);
                m_lingering.clear();
                return;
            }
            batch.swap(m_lingering);
        }
        polled.clear();
        for (const Lingering& l : batch)
            polled.push_back({l.fd, POLLIN, 0});
        if (polled.empty()) {
            std::unique_lock lock(m_lingerMutex);
            m_lingerWake.wait_for(lock, std::chrono::milliseconds(20),
                                  [this] { return m_lingerStop; });
        } else {
            ::poll(polled.data(), polled.size(), 20);
        }
        const Clock::time_point now = Clock::now();
        std::vector<Lingering> kept;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            Lingering& l = batch[i];
            bool done = now >= l.until;
            if (!done && (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = ::recv(l.fd, sink, sizeof sink, MSG_DONTWAIT);
                if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
                    done = true;
                } else if (n > 0) {
                    l.left = static_cast<std::size_t>(n) >= l.left ? 0 : l.left - n;
                    done = l.left == 0;
                }
            }
            if (done) {
                ::close(l.fd);
            } else {
                kept.push_back(l);
            }
        }
        std::lock_guard lock(m_lingerMutex);
        m_lingering.insert(m_lingering.end(), kept.begin(), kept.end());
        batch.clear();
    }
}

void HttpServer::LibraryMessage(const char* text) {
    std::string_view line(text);
    // The library quotes the page it answers with; the status says enough.
    if (const std::size_t page = line.find(" ('<"); page != std::string_view::npos) {
        line = line.substr(0, page);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // A flood of peers can make the library say the same thing thousands of times a second.
    constexpr int PER_SECOND = 10;
    int dropped = 0;
    {
        std::lock_guard lock(m_messageMutex);
        const Clock::time_point now = Clock::now();
        if (now - m_messageWindow >= std::chrono::seconds(1)) {
            dropped = m_messagesDropped;
            m_messageWindow = now;
            m_messages = 0;
            m_messagesDropped = 0;
        }
        if (++m_messages > PER_SECOND) {
            ++m_messagesDropped;
            return;
        }
    }
    if (dropped > 0) m_log.Warn(fmt::format("http: {} more messages not shown", dropped));
    m_log.Warn(fmt::format("http: {}", line));
}

std::optional<HttpAnswer> HttpServer::RefuseHead(MHD_Connection* connection,
                                                 const HttpCall& call) const {
    bool spacedName = false;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &FindSpacedName, &spacedName);
    if (spacedName) return ErrorAnswer(400, "a header name is followed by a space");
    // Past the limit less the answer's room, the library would run the request and then find
    // no memory to answer in.
    const MHD_ConnectionInfo* head =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (head != nullptr && head->header_size > m_options.limits.connectionMemoryBytes) {
        return ErrorAnswer(431, "request head too large");
    }
    // What the length limit cannot see is refused from the head: a chunked body has no
    // length to check, and a compressed one would be inflated past it.
    if (HasHeader(connection, "Transfer-Encoding")) {
        return ErrorAnswer(411, "send the body with a Content-Length, not in chunks");
    }
    const bool takesBody = call.method == "POST" || call.method == "PUT" || call.method == "PATCH";
    const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
    if (takesBody && length == nullptr) {
        return ErrorAnswer(411, "a request body needs a Content-Length");
    }
    const std::string encoding = HeaderValue(connection, "Content-Encoding");
    if (!encoding.empty() && !EqualsIgnoringCase(encoding, "identity")) {
        return ErrorAnswer(415, "compressed request bodies are not accepted");
    }
    // Refused before the body is read, and before "100 Continue" would invite it.
    if (length != nullptr) {
        char* end = nullptr;
        const unsigned long long declared = std::strtoull(length, &end, 10);
        const std::size_t limit =
            m_options.bodyLimit
                ? std::min(m_options.bodyLimit(call, static_cast<std::size_t>(declared)),
                           m_options.maxBodyBytes)
                : m_options.maxBodyBytes;
        if (end == length || *end != '\0' || declared > limit) {
            return ErrorAnswer(413, "request body too large");
        }
    }
    return std::nullopt;
}

int HttpServer::Access(MHD_Connection* connection, const char* method, const char* upload,
                       std::size_t* uploadSize, void** requestContext) {
    auto* request = static_cast<Request*>(*requestContext);
    if (request == nullptr) {
        // The head is in: nothing of the body has been read yet.
        request = new Request;
        *requestContext = request;
        HttpCall& call = request->call;
        call.method = method != nullptr ? method : "";
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        auto* state = info != nullptr ? static_cast<Connection*>(info->socket_context) : nullptr;
        call.target = state != nullptr && !state->target.empty() ? state->target : "/";
        call.path = DecodedPath(call.target);
        call.remoteAddr = PeerAddress(connection);
        call.contentType = HeaderValue(connection, "Content-Type");
        call.host = HeaderValue(connection, "Host");
        bool reserve = false;
        {
            std::lock_guard lock(m_connectionsMutex);
            if (state != nullptr) {
                state->inHead = false;
                reserve = state->reserve;
            }
        }
        std::optional<HttpAnswer> refusal = RefuseHead(connection, call);
        if (!refusal && reserve && !(m_quick && m_quick(call))) {
            refusal = ErrorAnswer(503, "too many connections from this address");
            refusal->headers.emplace_back("Retry-After", "1");
        }
        if (!refusal) {
            const char* length =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
            const std::size_t declared = length != nullptr ? std::strtoull(length, nullptr, 10) : 0;
            if (declared > 0) {
                if (ReserveBody(declared)) {
                    request->reserved = declared;
                    call.body.reserve(declared);
                } else {
                    refusal = ErrorAnswer(503, "the service is holding too many request bodies");
                    refusal->headers.emplace_back("Retry-After", "1");
                }
            }
        }
        if (refusal) {
            Received(connection);
            // The body may be on its way: the connection closes after the answer, lingering
            // so that the peer reads it.
            {
                std::lock_guard lock(m_connectionsMutex);
                if (state != nullptr) state->linger = true;
            }
            return Answer(connection, *request, *refusal, true);
        }
        return 1;
    }

    if (*uploadSize > 0) {
        // The declared length was checked; this only guards against a library that lets
        // more through.
        if (request->call.body.size() + *uploadSize > m_options.maxBodyBytes) {
            request->tooLarge = true;
        } else {
            request->call.body.append(upload, *uploadSize);
        }
        *uploadSize = 0;
        return 1;
    }

    switch (request->phase.load(std::memory_order_acquire)) {
        case ANSWERED:
            return Answer(connection, *request, request->answer);
        case WORKING:
            return 1;  // woken before the answer is in; not expected
        default:
            break;
    }

    Received(connection);
    if (request->tooLarge) {
        return Answer(connection, *request, ErrorAnswer(413, "request body too large"), true);
    }
    if (m_stopping) {
        return Answer(connection, *request, ErrorAnswer(503, "the service is stopping"), true);
    }
    if (m_quick && m_quick(request->call)) {
        return Answer(connection, *request, Guarded(m_log, m_handler, request->call));
    }

    if (m_atOnce) {
        // Handing a read to a worker and back costs more than the read.
        const std::optional<HttpAnswer> answer = Guarded(m_log, m_atOnce, request->call);
        if (answer) return Answer(connection, *request, *answer);
    }

    // The answer is made on a worker; the connection sleeps until it is in.
    request->phase.store(WORKING, std::memory_order_relaxed);
    MHD_suspend_connection(connection);
    const bool queued = m_workers->enqueue([this, connection, request] {
        request->answer = Guarded(m_log, m_handler, request->call);
        request->phase.store(ANSWERED, std::memory_order_release);
        // Past this the request may be gone: the library answers and completes it.
        MHD_resume_connection(connection);
    });
    if (!queued) {
        request->answer = ErrorAnswer(503, "the service is stopping");
        request->phase.store(ANSWERED, std::memory_order_release);
        MHD_resume_connection(connection);
    }
    return 1;
}

int HttpServer::Answer(MHD_Connection* connection, const Request& request, const HttpAnswer& answer,
                       bool close) {
    const HttpCall& call = request.call;
    if (answer.dropConnection) {
        if (m_options.logRequests) {
            m_log.Info(fmt::format("{} {} -> connection dropped", call.method, call.path));
        }
        return 0;  // the library closes the connection without a word
    }
    MHD_Response* response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return 0;
    const bool typed = std::any_of(
        answer.headers.begin(), answer.headers.end(),
        [](const auto& header) { return EqualsIgnoringCase(header.first, "Content-Type"); });
    if (!answer.body.empty() && !typed) {
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/json");
    }
    // A refused body is left unread, and its bytes must not be taken for the next request;
    // otherwise the connection stays for the next one.
    if (close || m_stopping) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    for (const auto& [name, value] : answer.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    MHD_destroy_response(response);
    if (m_options.logRequests) {
        // The path only: queries carry install ids and signatures.
        m_log.Info(fmt::format("{} {} -> {}{}", call.method, call.path, answer.status,
                               answer.note.empty() ? std::string() : " (" + answer.note + ")"));
    }
    return queued == MHD_YES ? 1 : 0;
}

}  // namespace Backend
