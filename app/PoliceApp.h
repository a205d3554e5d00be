#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace App {

// Exit codes of `police` besides 0 (EXIT_INTERRUPTED_AGAIN: Interrupts.h).
constexpr int EXIT_SAVE_FAILED = 1;
// --window was given and no window could be opened.
constexpr int EXIT_NO_WINDOW = 3;
// A screenshot asked for (--screenshot, --screenshots) could not be saved.
constexpr int EXIT_SCREENSHOT_FAILED = 4;
// A resource folder, opening scene or template named for a preview is not there.
constexpr int EXIT_NOT_FOUND = 5;
// An autoplay run did not get through its levels (a level over its budget, a step stalled).
constexpr int EXIT_AUTOPLAY_FAILED = 6;
// The ad script (--ad-script) cannot be read or is no valid script; nothing started.
constexpr int EXIT_BAD_AD_SCRIPT = 7;

// What runs the frames.
enum class HostChoice {
    // The window when a display is there and no frame count is given, else headless.
    Automatic,
    // The deterministic headless host (stepped with a frame count, else on the wall clock).
    Headless,
    // A window (real time); the run fails without a display.
    Window,
};

struct RunOptions {
    std::optional<long long> frames;  // none: run until interrupted or asked to quit
    double dt = 1.0 / 60.0;
    std::string dataDir;
    bool log = false;
    // "" starts the stand-in backend in-process; "off" runs without one; else a base URL.
    std::string backend;
    // The backend client's holds, back-offs and re-checks times this (tests shorten them), and
    // the deadline of a call whose caller names none, in seconds.
    double backendHoldScale = 1;
    double backendDeadline = 15;
    // Every exported typed analytics record as one JSON line, appended when logged; "" for none.
    std::string analyticsLog;
    // A line for every clip started (SoundLog.h); "" for none.
    std::string soundLog;
    std::string openingScene = "Boot";
    // A missing opening scene ends the run before it starts (one named on the
    // command line) rather than being logged while the run goes on.
    bool requireOpeningScene = false;
    // The packaged resources are read from this folder instead; "" for the build's.
    std::string resources;
    // A template shown alone over the game for review (ReviewCanvas.h); "" for none.
    std::string reviewTemplate;
    // The phone to pretend to be: a profile file, then single key=value settings over it.
    std::string deviceProfile;
    std::vector<std::string> deviceSettings;
    // Trusted CA certificates for HTTPS instead of the system's (a local test backend).
    std::string caFile;
    HostChoice host = HostChoice::Automatic;
    // In a window: frames over the budget draw the world smaller
    // (platform/render/DynamicResolution.h).
    bool dynamicResolution = true;
    // In a window: the status line's frame cost shown over the game.
    bool debugOverlay = false;
    // The last frame as a PNG; "" for none.
    std::string screenshot;
    // Every `every`th frame as numbered PNGs in this folder; "" for none.
    std::string screenshotsDir;
    int every = 1;
    // The default font file for text; "" for DejaVu Sans.
    std::string font;
    // Testers: choose the client A/B groups on a screen before the player is created, instead
    // of drawing them.
    bool forceABGroups = false;
    // An input script to replay (platform/input/InputScript.h gives the format).
    std::string inputScript;
    // Store changes and reports to play by frame (MarketScript.h gives the format).
    std::string marketScript;
    // What the scripted ad-mediation SDK answers (platform/ads/ScriptedAdMediationSdk.h gives
    // the format); "" for its default: every ad fills after 1 s and closes 3 s after showing.
    std::string adScript;
    // Plays this many levels as a player would (AutoplayBot.h) on the stepped headless host,
    // then quits; 0 for none.
    int autoplay = 0;
    std::uint32_t autoplaySeed = 1;
    bool autoplayMixed = false;
    bool autoplayAdsOn = true;
    // Simulated seconds a level may take; 0 for the bot's default.
    double autoplayLevelBudget = 0;
    // Called after the last frame, before the world is torn down, so a caller
    // (a test) can look at the running game.
    std::function<void()> afterFrames;
};

// Parses the command line and runs the chosen command; returns the exit code.
int Main(int argc, char** argv);

// The game's main job: boots the opening scene and runs frames until done,
// then leaves (pause and quit notices), tears the world down and makes the
// last save of the preferences. Headless: N frames stepped by dt as fast as
// they go; without N, in real time on the wall clock until interrupted or
// asked to quit, with a status line a second on standard output. In a
// window: in real time (N frames, or until the window is closed). Returns
// 0, EXIT_SAVE_FAILED when that save failed, EXIT_NO_WINDOW when the window
// asked for cannot open, EXIT_SCREENSHOT_FAILED when a picture was not saved,
// EXIT_NOT_FOUND (before anything starts) when the resource folder, the
// template to review or a required opening scene is not there, or a log
// file asked for cannot be written.
int Run(const RunOptions& options);

// Registers the types packaged files may name and the services the start-up
// object builds: every layer's registration function (Engine::RegisterEngineTypes,
// ZBCore::RegisterCoreTypes, ..., RegisterAppTypes).
void RegisterComponents();

}  // namespace App
