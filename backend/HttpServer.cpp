#include "backend/HttpServer.h"

#include "backend/Envelope.h"

#include <microhttpd.h>

#include <fmt/format.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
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

constexpr const char* TLS_PRIORITIES =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-CIPHER-ALL:+AES-256-GCM:+CHACHA20-POLY1305:"
    "+AES-128-GCM:+AES-256-CCM:+AES-128-CCM:-MAC-ALL:+AEAD";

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

// RFC 9110 token characters, what a method is made of.
bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

MHD_Result CountHost(void* cls, MHD_ValueKind /*kind*/, const char* key, const char* /*value*/) {
    if (key != nullptr && EqualsIgnoringCase(key, "Host")) ++*static_cast<int*>(cls);
    return MHD_YES;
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
    // The body being read: when its head was done, what it declares and what has come.
    Clock::time_point bodyStart;
    std::size_t bodyDeclared = 0;
    std::size_t bodyReceived = 0;
};

struct HttpServer::Request {
    HttpCall call;
    std::string addressKey;
    bool head = false;  // HEAD: answered as the GET, the library leaves the body out
    bool unknownCaller = false;
    bool tooLarge = false;
    // Past the body budget: the rest is read and not kept, and the request answered 503.
    bool dropped = false;
    std::size_t declared = 0;
    std::size_t bodyCharged = 0;  // of the body budget: the body's capacity
    std::size_t answerCharged = 0;
    std::atomic<int> phase{READING};
    HttpAnswer answer;
};

// The library's C callbacks, each handing on to the server.
struct HttpServerCallbacks {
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
    m_tls = tls;
    // The service accepts its connections itself and hands them to the library.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG |
                     MHD_USE_ITC | MHD_USE_NO_LISTEN_SOCKET;
    if (tls) flags |= MHD_USE_TLS;
    m_listenFd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    const int v6only = anyAddress ? 0 : 1;
    const socklen_t addressLength = ipv6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (m_listenFd < 0 || ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        (ipv6 &&
         ::setsockopt(m_listenFd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only) != 0) ||
        ::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), addressLength) != 0 ||
        ::listen(m_listenFd, static_cast<int>(options.limits.listenBacklog)) != 0) {
        m_log.Error(fmt::format("cannot listen on {}:{}: {}", options.host, options.port,
                                std::strerror(errno)));
        Stop();
        return false;
    }

    const auto fn = [](auto* function) { return reinterpret_cast<intptr_t>(function); };
    std::vector<MHD_OptionItem> items = {
        // First, so that the library's messages about the later options come here too.
        {MHD_OPTION_EXTERNAL_LOGGER, fn(&HttpServerCallbacks::OnLibraryMessage), this},
        // The cap is kept in Admit, over all threads: the library splits its own limit among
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
        // TLS 1.0 and 1.1 are broken; every client the game supports speaks 1.2, and with it
        // the AEAD ciphers (CBC with its separate MAC is what padding-oracle attacks go for).
        items.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(TLS_PRIORITIES)});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});

    // One response for every answer of a file, read at its own offset by each connection.
    m_shareFiles = MHD_is_feature_supported(MHD_FEATURE_RESPONSES_SHARED_FD) == MHD_YES;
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

    m_daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &HttpServerCallbacks::OnAccess, this,
                                MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
    if (m_daemon == nullptr) {
        m_log.Error(fmt::format("cannot serve on {}:{}{}", options.host, options.port,
                                tls ? " (the certificate and key are not usable)" : ""));
        Stop();
        return false;
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    m_acceptEpoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_acceptWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event listening{};
    listening.events = EPOLLIN;
    listening.data.fd = m_listenFd;
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.fd = m_acceptWake;
    if (m_acceptEpoll < 0 || m_acceptWake < 0 ||
        ::epoll_ctl(m_acceptEpoll, EPOLL_CTL_ADD, m_listenFd, &listening) != 0 ||
        ::epoll_ctl(m_acceptEpoll, EPOLL_CTL_ADD, m_acceptWake, &wake) != 0) {
        m_log.Error(fmt::format("cannot accept connections: {}", std::strerror(errno)));
        Stop();
        return false;
    }
    m_acceptStop = false;
    m_acceptor = std::thread([this] { AcceptLoop(); });
    return true;
}

void HttpServer::Stop() {
    // New requests are answered 503 on the spot from here on; those with a worker finish and
    // wake their connections, which the library requires before it stops.
    m_stopping = true;
    if (m_acceptor.joinable()) {
        m_acceptStop = true;
        const std::uint64_t one = 1;
        if (::write(m_acceptWake, &one, sizeof one) < 0) {
            // The loop looks at the flag at least every 100 ms anyway.
        }
        m_acceptor.join();
    }
    for (int* fd : {&m_listenFd, &m_acceptEpoll, &m_acceptWake}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (m_workers) m_workers->shutdown();
    if (m_daemon != nullptr) {
        MHD_stop_daemon(m_daemon);
        m_daemon = nullptr;
    }
    m_workers.reset();
    {
        std::lock_guard lock(m_connectionsMutex);
        // Handed to the library and never started there.
        for (const auto& [fd, state] : m_handoff) {
            ForgetLocked(state);
            delete state;
        }
        m_handoff.clear();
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
    {
        std::lock_guard lock(m_filesMutex);
        for (auto& [key, cached] : m_files)
            MHD_destroy_response(cached.response);
        m_files.clear();
    }
    m_port = 0;
}

std::size_t HttpServer::EvictedConnections() const {
    std::lock_guard lock(m_connectionsMutex);
    return m_evicted;
}

bool HttpServer::EvictOldestLocked(bool reserve) {
    const ConnectionLimits& limits = m_options.limits;
    const Clock::time_point now = Clock::now();
    const Clock::time_point openedBefore = now - limits.evictionGrace;
    Connection* oldest = nullptr;
    for (Connection* state : m_states) {
        if (!state->watched || state->evicted || state->reserve != reserve) continue;
        if (state->opened > openedBefore) continue;
        // A body under way stays while it comes at a fair rate: a slow one holds its slot as
        // a silent head does.
        if (!state->inHead) {
            if (state->bodyStart > openedBefore) continue;
            const double seconds = std::chrono::duration<double>(now - state->bodyStart).count();
            if (static_cast<double>(state->bodyReceived) >=
                seconds * static_cast<double>(limits.minRequestBytesPerSecond)) {
                continue;
            }
        }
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

HttpServer::Connection* HttpServer::Admit(int fd, const sockaddr* address) {
    const std::string text = AddressText(address);
    const std::string key = RateLimiter::AddressKey(text);
    const bool loopback = RequestHandler::IsLoopback(text);
    const ConnectionLimits& limits = m_options.limits;
    std::lock_guard lock(m_connectionsMutex);
    const auto found = m_perAddress.find(key);
    const bool addressFull =
        found != m_perAddress.end() && found->second >= limits.perAddressConnections;
    const bool serviceFull = m_open - m_inReserve - m_evicting >= limits.maxConnections;
    bool reserve = false;
    if (addressFull || (serviceFull && !EvictOldestLocked(false))) {
        if (!loopback || limits.loopbackReserve == 0 ||
            (m_inReserve >= limits.loopbackReserve && !EvictOldestLocked(true))) {
            ++m_refused;
            return nullptr;
        }
        reserve = true;
    }
    auto* state = new Connection;
    state->fd = fd;
    state->opened = Clock::now();
    state->deadline = state->opened + limits.requestDeadline;
    state->addressKey = key;
    state->reserve = reserve;
    state->serial = m_nextSerial++;
    m_states.insert(state);
    ++m_open;
    if (reserve) {
        ++m_inReserve;
    } else {
        ++m_perAddress[key];
    }
    return state;
}

void HttpServer::ForgetLocked(Connection* state) {
    m_states.erase(state);
    --m_open;
    if (state->evicted) --m_evicting;
    if (state->reserve) {
        --m_inReserve;
    } else if (const auto found = m_perAddress.find(state->addressKey);
               found != m_perAddress.end() && --found->second == 0) {
        m_perAddress.erase(found);
    }
}

void HttpServer::ConnectionStarted(MHD_Connection* connection, void** socketContext) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    const int fd = info != nullptr ? info->connect_fd : -1;
    std::lock_guard lock(m_connectionsMutex);
    Connection* state = nullptr;
    if (const auto found = m_handoff.find(fd); found != m_handoff.end()) {
        state = found->second;
        state->watched = true;
        m_handoff.erase(found);
    } else {
        // Every connection comes through Admit; this only keeps the counts whole otherwise.
        state = new Connection;
        state->fd = fd;
        state->opened = Clock::now();
        state->deadline = state->opened + m_options.limits.requestDeadline;
        state->addressKey = RateLimiter::AddressKey(PeerAddress(connection));
        state->serial = m_nextSerial++;
        m_states.insert(state);
        ++m_open;
        ++m_perAddress[state->addressKey];
    }
    m_connections.emplace(connection, state);
    *socketContext = state;
}

void HttpServer::ConnectionClosed(MHD_Connection* connection, void** socketContext) {
    auto* state = static_cast<Connection*>(*socketContext);
    if (state == nullptr) return;
    {
        std::lock_guard lock(m_connectionsMutex);
        // The library closes the socket only after this, so the watch never touches a
        // number the system has given to another file.
        m_connections.erase(connection);
        ForgetLocked(state);
    }
    // The socket outlives the library's close by a copy of it, which drains what the peer
    // still sends; the answer already went.
    if (state->linger && state->fd >= 0 && !m_stopping) Linger(::dup(state->fd));
    delete state;
    *socketContext = nullptr;
}

HttpServer::FirstBytes HttpServer::JudgeFirstBytes(std::string_view bytes, bool full) {
    // Empty lines before a request are allowed.
    const std::size_t start = bytes.find_first_not_of("\r\n");
    if (start == std::string_view::npos) return full ? FirstBytes::BAD : FirstBytes::WAIT;
    const std::string_view line = bytes.substr(start);
    const std::size_t space = line.find(' ');
    const std::string_view method = line.substr(0, space);
    if (!method.empty() && !IsToken(method)) return FirstBytes::BAD;
    if (space == std::string_view::npos) return full ? FirstBytes::BAD : FirstBytes::WAIT;
    // A method and a space: the library reads on from there.
    return method.empty() ? FirstBytes::BAD : FirstBytes::GOOD;
}

void HttpServer::HandOver(int fd, Connection* state, const sockaddr_storage& address,
                          socklen_t length) {
    {
        // Out of the watch until the library has it: its descriptor is the library's now.
        std::lock_guard lock(m_connectionsMutex);
        state->watched = false;
        m_handoff[fd] = state;
    }
    // The library closes the socket itself when it cannot take it.
    if (MHD_add_connection(m_daemon, fd, reinterpret_cast<const sockaddr*>(&address), length) ==
        MHD_YES) {
        return;
    }
    std::lock_guard lock(m_connectionsMutex);
    if (const auto found = m_handoff.find(fd); found != m_handoff.end() && found->second == state) {
        m_handoff.erase(found);
        ForgetLocked(state);
        delete state;
    }
}

void HttpServer::RefuseRequestLine(int fd, Connection* state) {
    const std::string body = Envelope::OuterError(400, "malformed request line");
    const std::string answer = fmt::format(
        "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Type: application/json\r\n"
        "Content-Length: {}\r\n\r\n{}",
        body.size(), body);
    // A few hundred bytes into an empty send buffer: they go at once or not at all.
    const ssize_t sent = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    std::string address;
    {
        std::lock_guard lock(m_connectionsMutex);
        address = state->addressKey;
        ForgetLocked(state);
        delete state;
    }
    if (m_options.logRequests) {
        m_log.Info(fmt::format("a malformed request line from {} -> 400{}", address,
                               sent < 0 ? " (not sent)" : ""));
    }
    // What the peer sent and still sends is drained before the socket goes.
    Linger(fd);
}

void HttpServer::AcceptLoop() {
    struct Pending {
        Connection* state;
        sockaddr_storage address;
        socklen_t length;
        Clock::time_point until;
        bool watched = false;  // in the accept loop's epoll
    };
    std::map<int, Pending> pending;
    const auto close = [&](int fd) {
        if (pending[fd].watched) ::epoll_ctl(m_acceptEpoll, EPOLL_CTL_DEL, fd, nullptr);
        {
            std::lock_guard lock(m_connectionsMutex);
            ForgetLocked(pending[fd].state);
            delete pending[fd].state;
        }
        pending.erase(fd);
        ::close(fd);
    };
    // Whether the connection's first bytes settle it: handed over, refused or closed.
    const auto watch = [&](int fd) {
        if (pending[fd].watched) return;
        // Added while readable, it is reported at once: no byte is missed.
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
        event.data.fd = fd;
        ::epoll_ctl(m_acceptEpoll, EPOLL_CTL_ADD, fd, &event);
        pending[fd].watched = true;
    };
    const auto judge = [&](int fd, std::uint32_t events) {
        char bytes[1024];
        const ssize_t got = ::recv(fd, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
        const bool ended = (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && !ended) {
            watch(fd);
            return;
        }
        bool dropped = false;
        {
            std::lock_guard lock(m_connectionsMutex);
            dropped = pending[fd].state->evicted || !pending[fd].state->watched;
        }
        if (got <= 0 || dropped) {
            close(fd);
            return;
        }
        FirstBytes verdict = JudgeFirstBytes(std::string_view(bytes, static_cast<std::size_t>(got)),
                                             static_cast<std::size_t>(got) == sizeof bytes);
        // A line the peer ended before it was whole is as malformed as a wrong one.
        if (verdict == FirstBytes::WAIT && ended) verdict = FirstBytes::BAD;
        if (verdict == FirstBytes::WAIT) {
            watch(fd);
            return;
        }
        if (pending[fd].watched) ::epoll_ctl(m_acceptEpoll, EPOLL_CTL_DEL, fd, nullptr);
        const Pending taken = pending[fd];
        pending.erase(fd);
        if (verdict == FirstBytes::GOOD) {
            HandOver(fd, taken.state, taken.address, taken.length);
        } else {
            RefuseRequestLine(fd, taken.state);
        }
    };
    const auto acceptAll = [&] {
        for (;;) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: the peers wait in the backlog a moment.
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return;
            }
            Connection* state = Admit(fd, reinterpret_cast<const sockaddr*>(&address));
            if (state == nullptr) {
                ::close(fd);
                continue;
            }
            // TLS bytes say nothing before the handshake: the library takes those at once.
            if (m_tls) {
                HandOver(fd, state, address, length);
                continue;
            }
            pending[fd] = {state, address, length,
                           Clock::now() + std::chrono::seconds(m_options.limits.idleSeconds)};
            // The request usually comes with the connection: watched only when it has not.
            judge(fd, 0);
        }
    };

    epoll_event events[64];
    while (!m_acceptStop) {
        const int ready = ::epoll_wait(m_acceptEpoll, events, 64, 100);
        for (int i = 0; i < ready && !m_acceptStop; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_acceptWake) continue;
            if (fd == m_listenFd) {
                acceptAll();
            } else if (pending.count(fd) > 0) {
                judge(fd, events[i].events);
            }
        }
        // Nothing within the idle time, or closed for a newcomer meanwhile.
        const Clock::time_point now = Clock::now();
        std::vector<int> expired;
        for (const auto& [fd, waiting] : pending) {
            if (now >= waiting.until) expired.push_back(fd);
        }
        for (const int fd : expired)
            close(fd);
    }
    std::vector<int> left;
    for (const auto& [fd, waiting] : pending)
        left.push_back(fd);
    for (const int fd : left)
        close(fd);
}

void HttpServer::Received(MHD_Connection* connection) {
    std::lock_guard lock(m_connectionsMutex);
    const auto found = m_connections.find(connection);
    if (found == m_connections.end()) return;
    found->second->watched = false;
}

void HttpServer::Completed(MHD_Connection* connection, Request* request) {
    if (request != nullptr) Release(*request);
    std::lock_guard lock(m_connectionsMutex);
    const auto found = m_connections.find(connection);
    if (found == m_connections.end()) return;
    Connection* state = found->second;
    state->watched = true;
    state->inHead = true;
    state->bodyDeclared = 0;
    state->bodyReceived = 0;
    state->deadline = Clock::now() + m_options.limits.requestDeadline;
}

void HttpServer::WatchDeadlines() {
    std::unique_lock lock(m_connectionsMutex);
    while (!m_watchStop) {
        const Clock::time_point now = Clock::now();
        for (Connection* state : m_states) {
            if (!state->watched) continue;
            // A head may declare a body and send none of it: that costs no budget here, but
            // it holds the slot, so it gets a short while to begin.
            const bool bodyLate = !state->inHead && state->bodyDeclared > 0 &&
                                  state->bodyReceived == 0 &&
                                  now >= state->bodyStart + m_options.limits.bodyStartDeadline;
            if (!bodyLate && state->deadline > now) continue;
            // Ends the connection from outside the library: its next read sees the end, and
            // it closes the connection the usual way.
            if (state->fd >= 0) ::shutdown(state->fd, SHUT_RDWR);
            state->watched = false;
        }
        m_watchWake.wait_for(lock, DEADLINE_CHECK, [this] { return m_watchStop; });
    }
}

bool HttpServer::BodyFitsLocked(const Request& request, std::size_t bytes) const {
    const ConnectionLimits& limits = m_options.limits;
    if (m_bodyBytes.load() + bytes > limits.bodyBudgetBytes) return false;
    const auto found = m_held.find(request.addressKey);
    const Held none;
    const Held& held = found != m_held.end() ? found->second : none;
    if (held.bodies + bytes > limits.perAddressBodyBytes) return false;
    return !request.unknownCaller ||
           held.unknownBodies + bytes <= limits.perAddressUnknownBodyBytes;
}

bool HttpServer::ChargeBody(Request& request, std::size_t bytes) {
    std::lock_guard lock(m_connectionsMutex);
    if (!BodyFitsLocked(request, bytes)) return false;
    Held& held = m_held[request.addressKey];
    held.bodies += bytes;
    if (request.unknownCaller) held.unknownBodies += bytes;
    m_bodyBytes += bytes;
    request.bodyCharged += bytes;
    return true;
}

bool HttpServer::ChargeAnswer(Request& request, std::size_t bytes, bool mayRefuse) {
    const ConnectionLimits& limits = m_options.limits;
    std::lock_guard lock(m_connectionsMutex);
    Held& held = m_held[request.addressKey];
    if (mayRefuse && (m_answerBytes.load() + bytes > limits.answerBudgetBytes ||
                      held.answers + bytes > limits.perAddressAnswerBytes)) {
        if (held.bodies == 0 && held.answers == 0) m_held.erase(request.addressKey);
        return false;
    }
    held.answers += bytes;
    m_answerBytes += bytes;
    request.answerCharged += bytes;
    return true;
}

void HttpServer::Release(Request& request) {
    if (request.bodyCharged == 0 && request.answerCharged == 0) return;
    std::lock_guard lock(m_connectionsMutex);
    m_bodyBytes -= request.bodyCharged;
    m_answerBytes -= request.answerCharged;
    if (const auto found = m_held.find(request.addressKey); found != m_held.end()) {
        Held& held = found->second;
        held.bodies -= std::min(held.bodies, request.bodyCharged);
        if (request.unknownCaller) {
            held.unknownBodies -= std::min(held.unknownBodies, request.bodyCharged);
        }
        held.answers -= std::min(held.answers, request.answerCharged);
        if (held.bodies == 0 && held.answers == 0) m_held.erase(found);
    }
    request.bodyCharged = 0;
    request.answerCharged = 0;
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

std::optional<HttpAnswer> HttpServer::RefuseHead(MHD_Connection* connection, const HttpCall& call,
                                                 bool& unknownCaller) const {
    unknownCaller = false;
    // The library takes any word for a method; a request line that is not one is malformed.
    if (!IsToken(call.method)) return ErrorAnswer(400, "malformed request line");
    bool spacedName = false;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &FindSpacedName, &spacedName);
    if (spacedName) return ErrorAnswer(400, "a header name is followed by a space");
    // Two hosts leave it open which one the request is for.
    int hosts = 0;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &CountHost, &hosts);
    if (hosts > 1) return ErrorAnswer(400, "more than one Host header");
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
        std::size_t limit = m_options.maxBodyBytes;
        if (m_options.bodyLimit) {
            limit = std::min(m_options.bodyLimit(call, static_cast<std::size_t>(declared)), limit);
            // A smaller limit is one for a caller not yet known.
            unknownCaller = limit < m_options.maxBodyBytes;
        }
        if (end == length || *end != '\0' || declared > limit) {
            return ErrorAnswer(413, "request body too large");
        }
    }
    return std::nullopt;
}

int HttpServer::Access(MHD_Connection* connection, const char* method, const char* upload,
                       std::size_t* uploadSize, void** requestContext) {
    auto* request = static_cast<Request*>(*requestContext);
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto* state = info != nullptr ? static_cast<Connection*>(info->socket_context) : nullptr;
    if (request == nullptr) {
        // The head is in: nothing of the body has been read yet.
        request = new Request;
        *requestContext = request;
        HttpCall& call = request->call;
        call.method = method != nullptr ? method : "";
        // Answered as the GET it stands for; the library sends the head alone.
        if (call.method == "HEAD") {
            request->head = true;
            call.method = "GET";
        }
        call.target = state != nullptr && !state->target.empty() ? state->target : "/";
        call.path = DecodedPath(call.target);
        call.remoteAddr = PeerAddress(connection);
        call.contentType = HeaderValue(connection, "Content-Type");
        call.host = HeaderValue(connection, "Host");
        request->addressKey =
            state != nullptr ? state->addressKey : RateLimiter::AddressKey(call.remoteAddr);
        bool reserve = false;
        {
            std::lock_guard lock(m_connectionsMutex);
            if (state != nullptr) {
                state->inHead = false;
                state->bodyStart = Clock::now();
                reserve = state->reserve;
            }
        }
        std::optional<HttpAnswer> refusal = RefuseHead(connection, call, request->unknownCaller);
        if (!refusal && reserve && !(m_quick && m_quick(call))) {
            refusal = ErrorAnswer(503, "too many connections from this address");
            refusal->headers.emplace_back("Retry-After", "1");
        }
        if (!refusal) {
            const char* length =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
            request->declared = length != nullptr ? std::strtoull(length, nullptr, 10) : 0;
            if (request->declared > 0) {
                // Nothing is taken before the bytes come, but a body that could not be held
                // now is refused before it is sent.
                std::lock_guard lock(m_connectionsMutex);
                if (!BodyFitsLocked(*request, request->declared)) {
                    refusal = ErrorAnswer(503, "the service is holding too many request bodies");
                    refusal->headers.emplace_back("Retry-After", "1");
                } else if (state != nullptr) {
                    state->bodyDeclared = request->declared;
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
        const std::size_t size = *uploadSize;
        *uploadSize = 0;
        std::string& body = request->call.body;
        // The declared length was checked; this only guards against a library that lets
        // more through.
        if (body.size() + size > m_options.maxBodyBytes) request->tooLarge = true;
        if (!request->tooLarge && !request->dropped && body.size() + size > body.capacity()) {
            // Grown in steps, each taken from the budget before it is allocated.
            const std::size_t wanted =
                std::min(std::max({body.size() + size, 2 * body.capacity(), std::size_t{16384}}),
                         std::max(request->declared, body.size() + size));
            if (ChargeBody(*request, wanted - std::min(wanted, request->bodyCharged))) {
                body.reserve(wanted);
            } else {
                request->dropped = true;
                std::string().swap(body);
                Release(*request);
            }
        }
        if (!request->tooLarge && !request->dropped) body.append(upload, size);
        std::lock_guard lock(m_connectionsMutex);
        if (state != nullptr) state->bodyReceived += size;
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
    if (request->dropped) {
        // Read to its end, so the connection can go on.
        HttpAnswer busy = ErrorAnswer(503, "the service is holding too many request bodies");
        busy.headers.emplace_back("Retry-After", "1");
        return Answer(connection, *request, busy);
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

MHD_Response* HttpServer::FileResponse(const HttpAnswer& answer, bool close, bool& shared) {
    std::string type;
    for (const auto& [name, value] : answer.headers) {
        if (EqualsIgnoringCase(name, "Content-Type")) type = value;
    }
    const auto make = [&]() -> MHD_Response* {
        // The library closes its own copy of the descriptor with the response.
        const int fd = ::fcntl(answer.file->Fd(), F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return nullptr;
        MHD_Response* response = MHD_create_response_from_fd64(answer.file->Size(), fd);
        if (response == nullptr) {
            ::close(fd);
            return nullptr;
        }
        for (const auto& [name, value] : answer.headers)
            MHD_add_response_header(response, name.c_str(), value.c_str());
        return response;
    };
    shared = m_shareFiles && !close;
    if (!shared) {
        MHD_Response* response = make();
        if (response != nullptr && close) {
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        }
        return response;
    }
    FileKey key{answer.file->Identity(), type};
    std::lock_guard lock(m_filesMutex);
    if (const auto found = m_files.find(key); found != m_files.end()) {
        found->second.used = ++m_filesUsed;
        return found->second.response;
    }
    MHD_Response* response = make();
    if (response == nullptr) return nullptr;
    if (m_files.size() >= OPEN_FILES) {
        // Answers still sending the one let go keep it until they are done.
        auto least = m_files.begin();
        for (auto it = m_files.begin(); it != m_files.end(); ++it) {
            if (it->second.used < least->second.used) least = it;
        }
        MHD_destroy_response(least->second.response);
        m_files.erase(least);
    }
    m_files.emplace(std::move(key), CachedFile{response, ++m_filesUsed});
    return response;
}

int HttpServer::Answer(MHD_Connection* connection, Request& request, const HttpAnswer& given,
                       bool close) {
    const HttpCall& call = request.call;
    const char* method = request.head ? "HEAD" : call.method.c_str();
    if (given.dropConnection) {
        if (m_options.logRequests) {
            m_log.Info(fmt::format("{} {} -> connection dropped", method, call.path));
        }
        return 0;  // the library closes the connection without a word
    }
    const HttpAnswer* answer = &given;
    HttpAnswer busy;
    MHD_Response* response = nullptr;
    bool shared = false;
    if (given.file) {
        response = FileResponse(given, close || m_stopping, shared);
        if (response == nullptr) {
            busy = ErrorAnswer(503, "cannot send the file now");
            busy.headers.emplace_back("Retry-After", "1");
            answer = &busy;
        }
    }
    if (response == nullptr) {
        // Held here until the peer has read it: a read past the answer budget waits.
        const std::size_t bytes = answer->body.size();
        if (!ChargeAnswer(request, bytes, bytes > SMALL_ANSWER && call.method == "GET")) {
            busy = ErrorAnswer(503, "the service is holding too many answers");
            busy.headers.emplace_back("Retry-After", "1");
            answer = &busy;
            ChargeAnswer(request, busy.body.size(), false);
        }
        response = MHD_create_response_from_buffer(
            answer->body.size(), const_cast<char*>(answer->body.data()), MHD_RESPMEM_MUST_COPY);
        if (response == nullptr) return 0;
        const bool typed = std::any_of(
            answer->headers.begin(), answer->headers.end(),
            [](const auto& header) { return EqualsIgnoringCase(header.first, "Content-Type"); });
        if (!answer->body.empty() && !typed) {
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/json");
        }
        // A refused body is left unread, and its bytes must not be taken for the next
        // request; otherwise the connection stays for the next one.
        if (close || m_stopping) {
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        }
        for (const auto& [name, value] : answer->headers)
            MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(answer->status), response);
    if (!shared) MHD_destroy_response(response);
    if (m_options.logRequests) {
        // The path only: queries carry install ids and signatures.
        m_log.Info(fmt::format("{} {} -> {}{}", method, call.path, answer->status,
                               answer->note.empty() ? std::string() : " (" + answer->note + ")"));
    }
    return queued == MHD_YES ? 1 : 0;
}

}  // namespace Backend
