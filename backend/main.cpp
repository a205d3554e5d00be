// police-backend: the stand-in backend service, run on its own.
#include "backend/Service.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>

int main(int argc, char** argv) {
    CLI::App app{"police-backend: the stand-in backend service for the police game"};
    Backend::ServiceOptions options;
    std::string dataDir;
    std::string contentDir;
    std::string tlsCert;
    std::string tlsKey;
    std::string logFile;
    app.add_option("--host", options.host, "address to listen on")->capture_default_str();
    app.add_option("--port", options.port, "port to listen on; 0 picks a free one")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--data", dataDir,
                   "folder for the database; its content/ folder is filled from the shipped "
                   "content on first run");
    app.add_option("--content", contentDir, "serve content from this folder instead");
    app.add_option("--tls-cert", tlsCert, "PEM certificate: serve HTTPS");
    app.add_option("--tls-key", tlsKey, "PEM private key of the certificate");
    app.add_option("--log", logFile, "append log lines to this file instead of stderr");
    CLI11_PARSE(app, argc, argv);

    // The service and this function log through separate loggers, so the file sink locks itself.
    struct LogFile {
        std::mutex mutex;
        std::ofstream stream;
    };
    auto file = std::make_shared<LogFile>();
    if (!logFile.empty()) {
        file->stream.open(logFile, std::ios::app);
        if (!file->stream) {
            std::cerr << "police-backend: cannot open the log file " << logFile << "\n";
            return 1;
        }
        options.logSink = [file](std::string_view line) {
            std::lock_guard lock(file->mutex);
            file->stream << line << '\n';
            file->stream.flush();
        };
    }
    Backend::Logger log(options.logSink);

    options.dataDir = dataDir;
    options.tlsCert = tlsCert;
    options.tlsKey = tlsKey;
    options.logRequests = true;
    if (!contentDir.empty()) {
        options.contentDir = contentDir;
    } else if (!dataDir.empty()) {
        options.contentDir =
            Backend::Service::PrepareContent(dataDir, POLICE_BACKEND_CONTENT_DIR, log);
    }
    if (dataDir.empty()) log.Warn("no --data folder: players live in memory until exit");

    // Block the stop signals before any thread starts, so only sigwait below sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Backend::Service service;
    if (!service.Start(options)) return 1;
    std::printf("%s\n", service.BaseUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    log.Info(fmt::format("signal {} received; stopping", received));
    service.Stop();
    return 0;
}
