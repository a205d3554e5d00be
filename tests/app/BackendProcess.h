/*
 * Forks and execs the backend binary with its stdout on a pipe, then blocks in the constructor
 * until the child prints the URL it listens on. That URL goes to the programs under test, while
 * the port cut from it serves the admin calls, which are plain HTTP over a fresh loopback socket.
 * The log and the player table are read straight from the files in the data folder, so they show
 * what the child has written by then. The object owns the child, and destroying it ends the
 * process.
 */
#pragma once

// `police-backend` in a process of its own, for runs of `police` against it: its address, its
// fault switches (set over HTTP, as a tester would), its request log and its players.

#include "AppTestPaths.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace AppTest {

class BackendProcess {
public:
    // Starts it on a free port with its database in `dir`; throws when it does not come up.
    explicit BackendProcess(std::filesystem::path dir) : m_dir(std::move(dir)) {
        std::filesystem::create_directories(m_dir);
        m_logFile = m_dir / "backend.log";
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        m_pid = ::fork();
        if (m_pid < 0) throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            // These strings must outlive the execl call, which is given only pointers into them.
            const std::string data = m_dir.string();
            const std::string log = m_logFile.string();
            ::execl(POLICE_BACKEND_BINARY, POLICE_BACKEND_BINARY, "--port", "0", "--data",
                    data.c_str(), "--log", log.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c = 0;
        // The 30 s limit applies to each byte, not to the whole line. With the parent's write end
        // closed, a child that dies early gives end of file here, so the loop ends at once with
        // whatever was read.
        pollfd ready{out[0], POLLIN, 0};
        while (::poll(&ready, 1, 30000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        ::close(out[0]);
        const std::size_t colon = line.rfind(':');
        if (line.rfind("http://", 0) != 0 || colon == std::string::npos) {
            // A constructor that throws never gets its destructor run, so the child has to be
            // ended and reaped here.
            Stop();
            throw std::runtime_error("police-backend did not start: '" + line + "'");
        }
        m_url = line;
        m_port = std::stoi(line.substr(colon + 1));
    }

    ~BackendProcess() { Stop(); }
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    void Stop() {
        // Also keeps kill from being called with 0 or -1, which address a whole group of processes
        // instead of one child.
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        // Makes a second call a no-op, as when the destructor follows an explicit Stop; the reaped
        // pid may already belong to another process.
        m_pid = -1;
    }

    const std::string& Url() const { return m_url; }

    // An admin call ("POST", "/_admin/faults", JSON); the HTTP status, 0 when none came. The
    // answer's body goes to `reply` when one is given.
    int Admin(const std::string& method, const std::string& path, const std::string& body = {},
              std::string* reply = nullptr) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string answer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // "Connection: close" asks the server to hang up after answering, so the loop below
            // can read to end of file without parsing a length.
            const std::string request = method + " " + path +
                                        " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                        "Content-Type: application/json\r\nContent-Length: " +
                                        std::to_string(body.size()) +
                                        "\r\nConnection: close\r\n\r\n" + body;
            // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
            // would kill the test. A short send counts as failure: the answer stays empty and the
            // status is 0.
            if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(request.size())) {
                char buffer[4096];
                for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                    answer.append(buffer, static_cast<std::size_t>(n));
            }
        }
        ::close(fd);
        if (reply) {
            const std::size_t end = answer.find("\r\n\r\n");
            *reply = end == std::string::npos ? std::string() : answer.substr(end + 4);
        }
        // In "HTTP/1.1 200 OK" the first space is at index 8, and atoi reads 200 and stops at the
        // next space.
        const std::size_t space = answer.find(' ');
        return space == std::string::npos ? 0 : std::atoi(answer.c_str() + space + 1);
    }

    // Reads the file afresh on each call; a file that cannot be opened gives an empty list.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::ifstream in(m_logFile);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The install id of each player the backend holds.
    std::vector<std::string> PlayerInstalls() const {
        std::vector<std::string> installs;
        sqlite3* db = nullptr;
        const std::string file = (m_dir / "police-backend.sqlite").string();
        // Read-only mode does not create a missing database, so asking too early gives an empty
        // list and leaves no stray file.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT install_id FROM players", -1, &stmt, nullptr) ==
                SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW)
                    installs.emplace_back(
                        reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            }
            sqlite3_finalize(stmt);
        }
        // SQLite wants the handle closed even when opening failed, and the statement finalized
        // before it; finalizing a null statement does nothing.
        sqlite3_close(db);
        return installs;
    }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_logFile;
    pid_t m_pid = -1;
    std::string m_url;
    int m_port = 0;
};

}  // namespace AppTest
