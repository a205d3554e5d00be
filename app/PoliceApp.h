#pragma once

#include <optional>
#include <string>
#include <vector>

namespace App {

struct RunOptions {
    std::optional<long long> frames;  // none: run until interrupted or asked to quit
    double dt = 1.0 / 60.0;
    std::string dataDir;
    bool log = false;
    // "" starts the stand-in backend in-process; "off" runs without one; else a base URL.
    std::string backend;
    std::string openingScene = "Boot";
    // The phone to pretend to be: a profile file, then single key=value settings over it.
    std::string deviceProfile;
    std::vector<std::string> deviceSettings;
    // Trusted CA certificates for HTTPS instead of the system's (a local test backend).
    std::string caFile;
};

// Parses the command line and runs the chosen command; returns the exit code.
int Main(int argc, char** argv);

// The game's main job: boots the opening scene and steps frames until done,
// then sends pause and quit and saves the preferences.
int Run(const RunOptions& options);

// Registers the types packaged files may name: every layer's registration
// function (Engine::RegisterEngineTypes, RegisterAppTypes, ...).
void RegisterComponents();

}  // namespace App
