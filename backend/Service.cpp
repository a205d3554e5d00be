#include "backend/Service.h"

#include "backend/Content.h"
#include "backend/Envelope.h"
#include "backend/RequestHandler.h"
#include "backend/WorkerPool.h"

#include <httplib.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>

#include <sys/socket.h>

namespace Backend {

namespace {

const char* ErrorText(int status) {
    switch (status) {
        case 400:
            return "malformed request";
        case 404:
            return "unknown endpoint";
        case 405:
            return "method not allowed";
        case 411:
            return "a request body needs a Content-Length";
        case 413:
            return "request body too large";
        case 414:
            return "request address too long";
        case 415:
            return "unsupported media type";
        default:
            return "request failed";
    }
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Refuses, before any of the body is read, what the length limit cannot see: a chunked body
// has no length to check, a body without a length is read until the peer closes, and a
// compressed one is inflated past it. Null: go on.
const char* RefusedTransfer(const httplib::Request& req, int& status) {
    if (req.has_header("Transfer-Encoding")) {
        status = 411;
        return "send the body with a Content-Length, not in chunks";
    }
    const bool takesBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
    if (takesBody && !req.has_header("Content-Length")) {
        status = 411;
        return "a request body needs a Content-Length";
    }
    const std::string encoding = req.get_header_value("Content-Encoding");
    if (!encoding.empty() && !EqualsIgnoringCase(encoding, "identity")) {
        status = 415;
        return "compressed request bodies are not accepted";
    }
    return nullptr;
}

void MakePrivateDir(const std::filesystem::path& dir) {
    if (std::filesystem::exists(dir)) return;
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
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
        MakePrivateDir(dataDir);
        // Copy beside, then rename: a half-made copy never passes for the content folder.
        const fs::path staging = dataDir / "content.partial";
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
    if (m_running) {
        if (m_log) m_log->Error("the service is already running");
        return false;
    }
    m_options = options;
    m_log = std::make_unique<Logger>(options.logSink);
    m_faults.Clear();
    m_faults.SetStopping(false);

    try {
        std::string databasePath;
        if (!options.dataDir.empty()) {
            MakePrivateDir(options.dataDir);
            databasePath = (options.dataDir / DATABASE_FILE).string();
        }
        m_store.Open(databasePath);
    } catch (const std::exception& error) {
        m_log->Error(fmt::format("cannot open the database: {}", error.what()));
        m_store.Close();
        return false;
    }

    m_content = std::make_unique<Content>(
        options.contentDir,
        [this](const std::string& family, const std::string& hash) {
            return m_store.ContentStamp(family, hash);
        },
        *m_log);
    m_log->Info(fmt::format("serving content from {}", options.contentDir.string()));
    m_content->LoadAll();
    m_handler = std::make_unique<RequestHandler>(m_store, *m_content, m_faults, *m_log,
                                                 options.maxBodyBytes);

    m_tls = !options.tlsCert.empty() || !options.tlsKey.empty();
    if (m_tls) {
        if (options.tlsCert.empty() || options.tlsKey.empty()) {
            m_log->Error("HTTPS needs both a certificate and a key");
            Shutdown();
            return false;
        }
        auto server =
            std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
        if (!server->is_valid()) {
            m_log->Error(fmt::format("cannot use the certificate {} with the key {}",
                                     options.tlsCert.string(), options.tlsKey.string()));
            Shutdown();
            return false;
        }
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<httplib::Server>();
    }

    httplib::Server& server = *m_server;
    // The library's default also sets SO_REUSEPORT, which lets a second service bind the same
    // port and silently take half of the requests; a taken port must fail instead.
    server.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server.new_task_queue = [] { return new WorkerPool(READY_WORKERS, MAX_WORKERS); };
    server.set_payload_max_length(options.maxBodyBytes);
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        int status = 0;
        const char* refusal = RefusedTransfer(req, status);
        if (refusal == nullptr) return httplib::Server::HandlerResponse::Unhandled;
        res.status = status;
        res.set_content(Envelope::OuterError(status, refusal), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    });
    // One request per connection: a refused body is left unread, and the bytes after it
    // must not be taken for the next request.
    server.set_keep_alive_max_count(1);
    // A connection that sends nothing holds a worker, and Stop, for up to this long.
    server.set_keep_alive_timeout(1);
    server.set_read_timeout(5);
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) {
            res.set_content(Envelope::OuterError(res.status, ErrorText(res.status)),
                            "application/json");
        }
    });
    server.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
            std::string what = "unknown error";
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            m_log->Error(fmt::format("{} {} failed: {}", req.method, req.path, what));
            res.status = 500;
            res.set_content(Envelope::OuterError(500, "internal error"), "application/json");
        });
    if (options.logRequests) {
        // The path only: queries carry install ids and signatures.
        server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            m_log->Info(fmt::format("{} {} -> {}", req.method, req.path, res.status));
        });
    }
    const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        const HttpAnswer answer =
            m_handler->Handle(HttpCall{req.method, req.path, req.target, req.body, req.remote_addr,
                                       req.get_header_value("Content-Type")});
        res.status = answer.status;
        if (answer.body.empty()) {
            res.body.clear();
        } else {
            res.set_content(answer.body, "application/json");
        }
    };
    server.Get(".*", handle);
    server.Post(".*", handle);
    server.Put(".*", handle);
    server.Delete(".*", handle);
    server.Patch(".*", handle);

    if (options.port == 0) {
        m_port = server.bind_to_any_port(options.host);
    } else {
        m_port = server.bind_to_port(options.host, options.port) ? options.port : -1;
    }
    if (m_port <= 0) {
        m_log->Error(fmt::format("cannot listen on {}:{}", options.host, options.port));
        m_port = 0;
        Shutdown();
        return false;
    }

    auto listenDone = std::make_shared<std::atomic<bool>>(false);
    m_thread = std::thread([&server, listenDone] {
        server.listen_after_bind();
        *listenDone = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running() && !*listenDone && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!server.is_running()) {
        m_log->Error("the server did not start listening");
        Shutdown();
        return false;
    }
    m_running = true;
    m_log->Info(fmt::format("serving on {}", BaseUrl()));
    return true;
}

void Service::Stop() {
    if (!m_server) return;
    Shutdown();
    if (m_log) m_log->Info("stopped");
}

void Service::Shutdown() {
    // Requests sleeping in a delay switch would hold the join back.
    m_faults.SetStopping(true);
    if (m_server) m_server->stop();
    if (m_thread.joinable()) m_thread.join();
    m_server.reset();
    m_handler.reset();
    m_content.reset();
    m_store.Close();
    m_running = false;
    m_port = 0;
}

}  // namespace Backend
