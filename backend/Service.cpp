/*
 * Brings the backend up and down as one unit: database, content, request handler, then the HTTP
 * server on top. Start builds them in that order because each later part holds references to
 * earlier ones, and a failure after the database is open goes through Shutdown, which takes them
 * apart in reverse. Stop and the destructor end in the same teardown, so a Service can be started
 * again. Requests flow from the server's callbacks into the handler, which works on the shared
 * store, content and fault switches. PrepareContent is a separate static step that gives a data
 * folder its own editable copy of the content.
 */
#include "backend/Service.h"

#include "backend/Content.h"
#include "backend/RequestHandler.h"

#include <fmt/format.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace Backend {

namespace {

// The folder holds the creation keys. A folder that exists already is narrowed to its owner
// too, unless it is not this user's own or is a shared one such as /tmp.
void MakePrivateDir(const std::filesystem::path& dir, Logger& log) {
    namespace fs = std::filesystem;
    // create_directories leaves the mode to the umask, so the folder is set to 0700 afterwards;
    // parents made on the way keep the mode they got. Failures here throw, and both callers catch
    // them.
    if (!fs::exists(dir)) {
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
        return;
    }
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0) return;
    if (info.st_uid != ::geteuid() || (info.st_mode & S_ISVTX) != 0) {
        log.Warn(
            fmt::format("the data folder {} is open to other users; the database itself is "
                        "owner-only",
                        dir.string()));
        return;
    }
    // Only the owner's bits and set-group-ID survive: 02755 becomes 02700. A bit the owner lacked
    // is not added.
    if (::chmod(dir.c_str(), info.st_mode & (S_IRWXU | S_ISGID)) == 0) {
        log.Info(fmt::format("made the data folder {} owner-only", dir.string()));
    }
}

// Reads the whole file unchanged, in binary mode. An empty file counts as a failure, so an empty
// certificate or key stops Start before the server sees it.
bool ReadText(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return !in.bad() && !out.empty();
}

// Each connection is a file descriptor: the cap needs as many, and a few for the rest. The
// soft limit is raised as far as the hard one allows; past that the cap comes down.
unsigned FitConnectionsToFileLimit(unsigned wanted, Logger& log) {
    constexpr rlim_t SPARE = 256;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
    const rlim_t needed = static_cast<rlim_t>(wanted) + SPARE;
    if (limit.rlim_cur < needed) {
        rlimit raised = limit;
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur >= needed) return wanted;
    // With 1000 wanted, 1256 descriptors are needed; under a hard limit of 1024 the soft limit
    // rises to 1024 and 768 connections remain. At 512 or below, taking off the whole spare would
    // leave few or none, so half is used: 400 gives 200.
    const unsigned fits = limit.rlim_cur > 2 * SPARE ? static_cast<unsigned>(limit.rlim_cur - SPARE)
                                                     : static_cast<unsigned>(limit.rlim_cur / 2);
    log.Warn(fmt::format("open files are limited to {}; at most {} connections at once",
                         static_cast<unsigned long long>(limit.rlim_cur), fits));
    return fits;
}

}  // namespace

Service::Service() = default;

Service::~Service() {
    Stop();
}

std::string Service::BaseUrl() const {
    std::string host = m_options.host;
    if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
    if (host == "::") host = "::1";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return fmt::format("{}://{}:{}/", m_tls ? "https" : "http", host, m_port);
}

std::filesystem::path Service::PrepareContent(const std::filesystem::path& dataDir,
                                              const std::filesystem::path& shipped, Logger& log) {
    namespace fs = std::filesystem;
    const fs::path target = dataDir / "content";
    try {
        if (fs::is_directory(target)) {
            // Copied once only, so edits made there stay; later changes to the shipped
            // content do not reach it.
            log.Info(fmt::format("using the content in {}, copied from {} on the first run",
                                 target.string(), shipped.string()));
            return target;
        }
        MakePrivateDir(dataDir, log);
        // Copy beside, then rename: a half-made copy never passes for the content folder.
        const fs::path staging = dataDir / "content.partial";
        // Clears what an interrupted copy left behind; a plain recursive copy fails on files that
        // already exist. The staging folder sits beside the target, so the rename stays on one
        // file system.
        fs::remove_all(staging);
        fs::copy(shipped, staging, fs::copy_options::recursive);
        fs::rename(staging, target);
        log.Info(fmt::format("copied the shipped content to {}; edit it there", target.string()));
        return target;
    } catch (const fs::filesystem_error& error) {
        log.Error(fmt::format("cannot copy the content to {} ({}); serving {}", target.string(),
                              error.what(), shipped.string()));
        return shipped;
    }
}

bool Service::Start(const ServiceOptions& options) {
    // Checked before anything is touched, so a second Start leaves the running service's options,
    // logger and switches as they are.
    if (m_running) {
        if (m_log) m_log->Error("the service is already running");
        return false;
    }
    m_options = options;
    m_log = std::make_unique<Logger>(options.logSink);
    // Switches set in an earlier run do not carry over, and the stopping mark that Shutdown left
    // is taken back.
    m_faults.Clear();
    m_faults.SetStopping(false);

    try {
        std::string databasePath;
        if (!options.dataDir.empty()) {
            MakePrivateDir(options.dataDir, *m_log);
            databasePath = (options.dataDir / DATABASE_FILE).string();
        }
        m_store.Open(databasePath);
        m_store.SetStorageQuota(options.playerStorageBytes);
        m_store.SetAddressQuota(options.addressStorageBytes);
        m_store.SetDatabaseBudget(options.databaseBytes);
    } catch (const std::exception& error) {
        m_log->Error(fmt::format("cannot open the database: {}", error.what()));
        // Nothing but the logger and the store exists yet, so closing the store is the whole
        // cleanup.
        m_store.Close();
        return false;
    }

    // The callback reads m_store, so the content must be gone before the store is closed; Shutdown
    // keeps that order.
    m_content = std::make_unique<Content>(
        options.contentDir,
        [this](const std::string& family, const std::string& hash) {
            return m_store.ContentStamp(family, hash);
        },
        *m_log);
    m_log->Info(fmt::format("serving content from {}", options.contentDir.string()));
    m_content->LoadAll();

    m_handler = std::make_unique<RequestHandler>(m_store, *m_content, m_faults, *m_log,
                                                 options.maxBodyBytes, options.unsignedCalls,
                                                 options.replayWindowMs);

    HttpServerOptions http;
    http.host = options.host;
    http.port = options.port;
    http.maxBodyBytes = options.maxBodyBytes;
    http.logRequests = options.logRequests;
    http.limits = options.connections;
    http.limits.maxConnections = FitConnectionsToFileLimit(http.limits.maxConnections, *m_log);
    // Either path alone turns TLS on, so a half-filled pair ends in an error instead of quietly
    // serving plain HTTP.
    m_tls = !options.tlsCert.empty() || !options.tlsKey.empty();
    if (m_tls) {
        if (options.tlsCert.empty() || options.tlsKey.empty()) {
            m_log->Error("HTTPS needs both a certificate and a key");
            Shutdown();
            return false;
        }
        if (!ReadText(options.tlsCert, http.tlsCertPem) ||
            !ReadText(options.tlsKey, http.tlsKeyPem)) {
            m_log->Error(fmt::format("cannot read the certificate {} or the key {}",
                                     options.tlsCert.string(), options.tlsKey.string()));
            Shutdown();
            return false;
        }
    }

    m_server = std::make_unique<HttpServer>(*m_log);
    // The callbacks below capture the handler by reference and run on the server's threads, so the
    // handler has to outlive the server.
    RequestHandler& handler = *m_handler;
    http.bodyLimit = [&handler](const HttpCall& head, std::size_t declared) {
        return handler.BodyLimit(head, declared);
    };
    const bool started = m_server->Start(
        http, [&handler](const HttpCall& call) { return handler.Handle(call); },
        [](const HttpCall& call) { return RequestHandler::IsAdmin(call); },
        [&handler](const HttpCall& call) { return handler.HandleAtOnce(call); });
    if (!started) {
        Shutdown();
        return false;
    }
    // With port 0 the real port is known only after the server has bound, so the base URL can be
    // given to the content no earlier than this.
    m_port = m_server->Port();
    m_content->SetBaseUrl(BaseUrl());
    m_running = true;
    m_log->Info(fmt::format("serving on {}", BaseUrl()));
    return true;
}

void Service::Stop() {
    // No server means never started, or already stopped; a repeated Stop, or the destructor after
    // one, does nothing and logs nothing.
    if (!m_server) return;
    Shutdown();
    if (m_log) m_log->Info("stopped");
}

// The server object exists only between Start and Shutdown; the null check here and in the getters
// below turns its absence into 0.
std::size_t Service::OpenConnections() const {
    return m_server ? m_server->OpenConnections() : 0;
}

std::size_t Service::RefusedConnections() const {
    return m_server ? m_server->RefusedConnections() : 0;
}

std::size_t Service::EvictedConnections() const {
    return m_server ? m_server->EvictedConnections() : 0;
}

std::size_t Service::BufferedBodyBytes() const {
    return m_server ? m_server->BufferedBodyBytes() : 0;
}

std::size_t Service::BufferedAnswerBytes() const {
    return m_server ? m_server->BufferedAnswerBytes() : 0;
}

// Also undoes a Start that failed halfway, so each part may still be null. The logger stays, since
// Stop writes to it afterwards.
void Service::Shutdown() {
    // Requests sleeping in a delay switch would hold the stop back.
    m_faults.SetStopping(true);
    // The server goes first: once its threads are joined, no request can still be using the
    // handler, the content or the store released below.
    if (m_server) m_server->Stop();
    m_server.reset();
    m_handler.reset();
    m_content.reset();
    m_store.Close();
    m_running = false;
    m_port = 0;
}

}  // namespace Backend
