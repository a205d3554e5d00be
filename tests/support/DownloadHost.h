#pragma once

#include "support/LoopbackServer.h"

#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

// A download host on the loopback that notes every path asked of it: "/missing.<ext>" answers
// 404, "/gate.<ext>" answers "late" once the gate opens, and every other path answers
// "body of <path>". A test adds routes of its own (tried before those) with `more`.
class DownloadHost {
public:
    explicit DownloadHost(const std::function<void(httplib::Server&)>& more = {}) {
        auto server = std::make_unique<httplib::Server>();
        server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard lock(m_mutex);
            m_paths.push_back(req.path);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        if (more) more(*server);
        server->Get(R"(/missing\..*)", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server->Get(R"(/gate\..*)", [this](const httplib::Request&, httplib::Response& res) {
            m_server->WaitAtGate();
            res.set_content("late", "application/octet-stream");
        });
        server->Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("body of " + req.path, "application/octet-stream");
        });
        m_server = std::make_unique<LoopbackServer>(std::move(server));
    }

    LoopbackServer& Server() { return *m_server; }
    std::string Url(const std::string& path) const { return m_server->Url(path); }
    // How many requests arrived, and their paths in order.
    int Hits() {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_paths.size());
    }
    std::vector<std::string> Paths() {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_paths;
    std::unique_ptr<LoopbackServer> m_server;
};

}  // namespace TestSupport
