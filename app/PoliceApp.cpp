#include "app/PoliceApp.h"

#include "app/AppTypes.h"
#include "app/PrefsDump.h"
#include "backend/Service.h"
#include "platform/device/Device.h"
#include "platform/device/HttpClient.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/SceneManager.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <thread>

namespace App {

namespace {

std::atomic<bool> s_interrupted{false};

extern "C" void OnSignal(int) {
    s_interrupted.store(true);
}

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Keeps the embedded stand-in backend for the length of a run.
std::unique_ptr<Backend::Service> StartEmbeddedBackend() {
    auto service = std::make_unique<Backend::Service>();
    Backend::ServiceOptions options;
    options.dataDir = Platform::Paths::PersistentDataPath() / "backend";
    options.logSink = [](std::string_view line) {
        Platform::Log::Write(Platform::LogLevel::Info, "backend", line);
    };
    if (!service->Start(options)) {
        Platform::Log::Error("app", "the embedded backend did not start; running without it");
        return nullptr;
    }
    Platform::Log::Info("app", "embedded backend at {}", service->BaseUrl());
    return service;
}

// The device profile of the run; a bad file or setting is logged and the
// defaults stand for it.
void ConfigureDevice(const RunOptions& options) {
    Platform::DeviceProfile profile;
    if (!options.deviceProfile.empty()) profile.LoadFile(options.deviceProfile);
    for (const auto& setting : options.deviceSettings)
        profile.ApplySetting(setting);
    Platform::Log::Info("app", "device {}, language {}, region {}, network {}", profile.deviceModel,
                        profile.language, profile.country,
                        Platform::ToString(profile.reachability));
    Platform::Device::SetProfile(std::move(profile));
    if (!options.caFile.empty()) Platform::HttpClient::SetCaFile(options.caFile);
}

}  // namespace

void RegisterComponents() {
    // Each layer's registration function, lowest first.
    Engine::RegisterEngineTypes();
    RegisterAppTypes();
}

int Run(const RunOptions& options) {
    Platform::Log::SetEcho(options.log);
    if (!options.dataDir.empty()) Platform::Paths::SetDataDir(options.dataDir);
    ConfigureDevice(options);
    InstallSignalHandlers();

    std::unique_ptr<Backend::Service> backend;
    if (options.backend.empty()) {
        backend = StartEmbeddedBackend();
    } else if (options.backend != "off") {
        Platform::Log::Info("app", "backend at {}", options.backend);
    }

    RegisterComponents();
    Engine::SceneManager::LoadScene(
        options.openingScene, Engine::LoadSceneMode::Additive,
        [](Engine::Scene scene, bool loaded) {
            if (!loaded) {
                Platform::Log::Error("app", "opening scene '{}' did not load", scene.name());
            }
        });

    Engine::HeadlessHost host(options.dt);
    // A bounded run goes as fast as it can; an open-ended one keeps to real
    // time instead of spinning a core.
    const auto frameTime = std::chrono::duration<double>(options.dt);
    auto nextFrame = std::chrono::steady_clock::now();
    long long frames = 0;
    while (!s_interrupted.load() && !Engine::Application::quitRequested()) {
        if (options.frames && frames >= *options.frames) break;
        host.Step();
        ++frames;
        if (!options.frames) {
            nextFrame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
            std::this_thread::sleep_until(nextFrame);
        }
    }
    if (s_interrupted.load()) Platform::Log::Info("app", "interrupted after {} frames", frames);

    // Leaving the app: the same notices a phone sends when the game is closed.
    host.Pause(true);
    host.Quit();
    Platform::Prefs::Save();
    // Transfers still running end here, before the backend they may talk to.
    Platform::HttpClient::Shutdown();
    if (backend) backend->Stop();
    return 0;
}

int Main(int argc, char** argv) {
    CLI::App cli{"Police: the game, headless by default"};
    cli.require_subcommand(0, 1);

    RunOptions run;
    long long frames = -1;
    cli.add_option("--frames", frames, "Run N frames, then quit (default: until interrupted)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--dt", run.dt, "Headless frame step in seconds")
        ->check(CLI::Range(1e-6, 10.0))
        ->capture_default_str();
    cli.add_option("--data-dir", run.dataDir, "Keep saves and caches under DIR");
    cli.add_flag("--log", run.log, "Print log lines to standard error");
    cli.add_option("--backend", run.backend,
                   "Backend base URL, or 'off' (default: start the stand-in in-process)");
    cli.add_option("--device-profile", run.deviceProfile,
                   "JSON file of the phone to pretend to be (default: a desktop)");
    cli.add_option("--device", run.deviceSettings,
                   "One device setting KEY=VALUE over the profile (repeatable)")
        ->expected(1)
        ->take_all();
    cli.add_option("--ca-file", run.caFile, "Trust these CA certificates (PEM) for HTTPS");

    std::string prefsDataDir;
    CLI::App* prefs = cli.add_subcommand("prefs", "Print every saved preference as JSON lines");
    prefs->add_option("--data-dir", prefsDataDir, "Read the saves under DIR");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    if (prefs->parsed()) {
        if (!prefsDataDir.empty()) Platform::Paths::SetDataDir(prefsDataDir);
        DumpPrefs(std::cout);
        return 0;
    }
    if (frames >= 0) run.frames = frames;
    return Run(run);
}

}  // namespace App
