// police-backend: the stand-in backend service, run on its own.
#include "PackagedPaths.h"
#include "backend/LogFile.h"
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

// Order matters here: the log sink is set before anything logs, the content folder is settled
// before the service starts, and the signals are blocked before it makes threads. The exit code is
// 1 when the log file cannot be opened or the service does not start.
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
    // Sizes are kept in bytes but given in megabytes of 1 << 20 bytes. Each such option starts
    // from the byte default divided down, so the help text shows the default really in force.
    double logMegabytes = static_cast<double>(Backend::LogFile::DEFAULT_MAX_BYTES) / (1 << 20);
    app.add_option("--log-max-mb", logMegabytes,
                   "past this size the log file is renamed to FILE.1 and a new one begun")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    double callsPerMinute = options.unsignedCalls.callsPerMinute;
    app.add_option("--rate-limit", callsPerMinute,
                   "unsigned calls (player creation, typed events) an address may make a minute, "
                   "and at once after a quiet spell; 0: no limit")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    double megabytesPerMinute = options.unsignedCalls.bytesPerMinute / (1 << 20);
    app.add_option("--rate-limit-mb", megabytesPerMinute,
                   "megabytes of unsigned calls an address may send a minute")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    double addressQuotaMegabytes = static_cast<double>(options.addressStorageBytes) / (1 << 20);
    app.add_option("--address-quota-mb", addressQuotaMegabytes,
                   "megabytes the players made for one address may store in all")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    double databaseMegabytes = static_cast<double>(options.databaseBytes) / (1 << 20);
    app.add_option("--database-budget-mb", databaseMegabytes,
                   "megabytes the database may grow to; past it storing calls are answered 507")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    bool limitLoopback = false;
    app.add_flag(
        "--rate-limit-loopback", limitLoopback,
        "limit calls from this machine too (off: local tests and tools share one address)");
    // Returns from main here for --help or a rejected option, with the exit code CLI11 picks, so
    // nothing below runs on unchecked values.
    CLI11_PARSE(app, argc, argv);
    // A rate of 0 turns the limit off and leaves the call rate and burst at their defaults. With
    // --rate-limit 30, an address gets 30 calls a minute and may make those 30 at once.
    options.unsignedCalls.enabled = callsPerMinute > 0;
    if (callsPerMinute > 0) {
        options.unsignedCalls.callsPerMinute = callsPerMinute;
        options.unsignedCalls.callBurst = callsPerMinute;
    }
    // Fractions work: 0.5 gives 524288 bytes a minute, and the same number as the burst.
    options.unsignedCalls.bytesPerMinute = megabytesPerMinute * (1 << 20);
    options.unsignedCalls.byteBurst = options.unsignedCalls.bytesPerMinute;
    options.unsignedCalls.exemptLoopback = !limitLoopback;
    // The cast cuts off any part of a byte: 1.5 megabytes become 1572864.
    options.addressStorageBytes = static_cast<std::int64_t>(addressQuotaMegabytes * (1 << 20));
    options.databaseBytes = static_cast<std::int64_t>(databaseMegabytes * (1 << 20));

    // The service and this function log through separate loggers; the file locks itself.
    auto file = std::make_shared<Backend::LogFile>();
    if (!logFile.empty()) {
        if (!file->Open(logFile, static_cast<std::uintmax_t>(logMegabytes * (1 << 20)))) {
            std::cerr << "police-backend: cannot open the log file " << logFile << "\n";
            return 1;
        }
        // The sink holds a share of the log file, so the file object lives as long as any copy of
        // the sink does. Without --log the sink keeps its default.
        options.logSink = [file](std::string_view line) { file->Write(line); };
    }
    Backend::Logger log(options.logSink);

    options.dataDir = dataDir;
    options.tlsCert = tlsCert;
    options.tlsKey = tlsKey;
    options.logRequests = true;
    // A folder given with --content wins, and then the content folder under --data is not
    // prepared. With neither option, contentDir keeps the default from ServiceOptions.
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
    // Threads inherit the mask of the thread that starts them. One that left these signals
    // unblocked could receive them with their default action, which ends the process before Stop
    // is called.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Backend::Service service;
    if (!service.Start(options)) return 1;
    // The address goes to standard output so that a caller who passed port 0 can learn where to
    // connect. The flush is needed because output to a pipe is buffered, and this thread blocks in
    // sigwait next.
    std::printf("%s\n", service.BaseUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    log.Info(fmt::format("signal {} received; stopping", received));
    service.Stop();
    return 0;
}
