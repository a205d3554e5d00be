#include "app/PoliceApp.h"

#include "PackagedPaths.h"
#include "app/AppTypes.h"
#include "app/AutoplayBot.h"
#include "app/InputBridge.h"
#include "app/Interrupts.h"
#include "app/MarketScript.h"
#include "app/PrefsDump.h"
#include "app/ReviewCanvas.h"
#include "app/SoundLog.h"
#include "app/StatusLine.h"
#include "app/WebPages.h"
#include "backend/Logger.h"
#include "backend/Service.h"
#include "core/CoreTypes.h"
#include "core/Utils/WaitForThreadedTask.h"
#include "core/WebResources/WebResourcesManager.h"
#include "game/GameTypes.h"
#include "game/devtools/ContentValidator.h"
#include "gameplay/common/GameplayTypes.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/ScriptedAdMediationSdk.h"
#include "platform/analytics/SdkCallLog.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/camera/CameraTypes.h"
#include "platform/device/CrashReporter.h"
#include "platform/device/Device.h"
#include "platform/device/HttpClient.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/device/ScriptedWebView.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/GLContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/WindowHost.h"
#include "platform/text/Fonts.h"
#include "platform/ui/UITypes.h"
#include "platform/video/VideoPlayer.h"
#include "server/ClientABTestSystem.h"
#include "server/ServerBuildSettings.h"
#include "server/ServerTypes.h"
#include "services/ads/AdsTypes.h"
#include "services/analytics/AnalyticsExportLog.h"
#include "services/analytics/AnalyticsTypes.h"
#include "services/attribution/AttributionTypes.h"
#include "services/gdpr/GDPRTypes.h"
#include "services/market/MarketTypes.h"
#include "services/market/SpecialOfferManager.h"
#include "services/promotion/PromotionTypes.h"
#include "services/promotion/XPromoManager.h"
#include "settings/SettingsTypes.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace App {

namespace {

// In a stepped run frames may be held this long, in all, for one HTTP exchange or one awaited
// worker task to end, so each answer lands on the same frame in every run.
constexpr double STEPPED_IO_WAIT_SECONDS = 2.0;

// Sets the waits for the length of a run, and takes them back after.
struct SteppedIOWaits {
    explicit SteppedIOWaits(bool stepped) {
        const double wait = stepped ? STEPPED_IO_WAIT_SECONDS : 0.0;
        Platform::HttpClient::SetPollWait(wait);
        ZBCore::Utils::WaitForThreadedTask::SetFrameWait(wait);
    }
    ~SteppedIOWaits() {
        Platform::HttpClient::SetPollWait(0);
        ZBCore::Utils::WaitForThreadedTask::SetFrameWait(0);
    }
};

// A run whose pictures nobody sees plays its videos without waiting for their frames.
struct UnseenVideoFrames {
    explicit UnseenVideoFrames(bool unseen) { Platform::VideoPlayer::SetFramesSeen(!unseen); }
    ~UnseenVideoFrames() { Platform::VideoPlayer::SetFramesSeen(true); }
};

// Keeps the embedded stand-in backend for the length of a run.
std::unique_ptr<Backend::Service> StartEmbeddedBackend() {
    auto service = std::make_unique<Backend::Service>();
    Backend::ServiceOptions options;
    options.dataDir = Platform::Paths::PersistentDataPath() / "backend";
    options.logSink = [](std::string_view line) {
        Platform::Log::Write(Platform::LogLevel::Info, "backend", line);
    };
    // One client, this game: a thread of each kind to start with (workers are added under
    // load), so start-up and quitting make and join a few threads, not ten.
    options.connections.eventThreads = 1;
    options.connections.readyWorkers = 1;
    // As the stand-alone stand-in does: its content is copied into the data folder on the first
    // run and served from there, so edits made there change what the game is sent.
    Backend::Logger contentLog(options.logSink);
    options.contentDir =
        Backend::Service::PrepareContent(options.dataDir, POLICE_BACKEND_CONTENT_DIR, contentLog);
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
    // The bot plays where no consent is asked, unless the profile or a setting says otherwise.
    if (options.autoplay > 0) profile.country = "US";
    if (!options.deviceProfile.empty()) profile.LoadFile(options.deviceProfile);
    for (const auto& setting : options.deviceSettings)
        profile.ApplySetting(setting);
    Platform::Log::Info("app", "device {}, language {}, region {}, network {}", profile.deviceModel,
                        profile.language, profile.country,
                        Platform::ToString(profile.reachability));
    Platform::Device::SetProfile(std::move(profile));
    if (!options.caFile.empty()) Platform::HttpClient::SetCaFile(options.caFile);
}

// What a preview names must be there before anything starts: the resource
// folder (made the root here), the opening scene, the template. The problem
// in one line, or "".
std::string PreparePreview(const RunOptions& options) {
    if (!options.resources.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options.resources, ec))
            return "--resources: no folder at '" + options.resources + "'";
        Platform::Resources::SetRoot(options.resources);
    }
    if (options.requireOpeningScene && !Engine::SceneManager::CanLoadScene(options.openingScene))
        return "--scene: no scene '" + options.openingScene + "' under " +
               Platform::Resources::Root().string();
    if (!options.reviewTemplate.empty()) {
        const auto json = Engine::Templates::Exists(options.reviewTemplate)
                              ? Platform::Resources::LoadJson(options.reviewTemplate)
                              : std::nullopt;
        if (!json || !json->is_object())
            return "--template: no template '" + options.reviewTemplate + "' under " +
                   Platform::Resources::Root().string();
    }
    return {};
}

// Puts the packaged resources back for whoever runs next in this process.
struct ResourceRootScope {
    explicit ResourceRootScope(bool changed) : m_changed(changed) {}
    ~ResourceRootScope() {
        if (m_changed) Platform::Resources::Reset();
    }
    bool m_changed;
};

// `police validate`: every problem on its own line, then exit 1; or a summary and 0.
int Validate(const std::string& resources) {
    const ResourceRootScope resourceRoot(!resources.empty());
    if (!resources.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(resources, ec)) {
            std::cerr << "police: --resources: no folder at '" << resources << "'\n";
            return EXIT_NOT_FOUND;
        }
        Platform::Resources::SetRoot(resources);
    }
    RegisterComponents();
    const ContentValidator::Report report = ContentValidator::Run();
    for (const ContentValidator::Problem& problem : report.problems)
        std::cout << problem.ToString() << '\n';
    if (!report.problems.empty()) return 1;
    std::cout << "ok: " << report.levels << " levels, " << report.scenes << " scenes\n";
    return 0;
}

}  // namespace

void RegisterComponents() {
    // Each layer's registration function, lowest first.
    Engine::RegisterEngineTypes();
    Engine::RegisterAnimTypes();
    Engine::RegisterAudioTypes();
    Engine::UI::RegisterUITypes();
    Engine::RegisterCameraTypes();
    Engine::RegisterRenderTypes();
    Engine::RegisterPhysicsTypes();
    ZBCore::RegisterCoreTypes();
    ZBServer::RegisterServerTypes();
    ZBGameSettings::RegisterSettingsTypes();
    ZBGameplay::RegisterGameplayTypes();
    ZBAnalytics::RegisterAnalyticsTypes();
    ZBGDPR::RegisterGDPRTypes();
    ZBMarket::RegisterMarketTypes();
    ZBAds::RegisterAdsTypes();
    ZBAttribution::RegisterAttributionTypes();
    ZBXPromo::RegisterPromotionTypes();
    RegisterGameTypes();
    RegisterAppTypes();
}

int Run(const RunOptions& options) {
    const ResourceRootScope resourceRoot(!options.resources.empty());
    if (const std::string problem = PreparePreview(options); !problem.empty()) {
        std::cerr << "police: " << problem << '\n';
        return EXIT_NOT_FOUND;
    }
    // A bad ad script ends the run here, before the saves or the backend are touched.
    auto adScript = Platform::Ads::AdScript::Default();
    if (!options.adScript.empty()) {
        std::string error;
        auto loaded = Platform::Ads::AdScript::Load(options.adScript, &error);
        if (!loaded) {
            std::cerr << "police: bad ad script: " << error << '\n';
            return EXIT_BAD_AD_SCRIPT;
        }
        adScript = std::move(*loaded);
    }
    // So does a sound log that cannot be written.
    if (!SoundLog::Open(options.soundLog)) {
        std::cerr << "police: cannot write the sound log " << options.soundLog << '\n';
        return EXIT_NOT_FOUND;
    }
    struct SoundLogScope {
        ~SoundLogScope() { SoundLog::Close(); }
    } soundLogScope;
    const auto adSdk = std::make_shared<Platform::Ads::ScriptedAdMediationSdk>(std::move(adScript));
    Platform::Ads::AdMediationSdk::SetCurrent(adSdk);
    Platform::Ads::AdMediationSdkPoll::Install();
    Platform::Log::SetEcho(options.log);
    if (!options.dataDir.empty()) Platform::Paths::SetDataDir(options.dataDir);
    ConfigureDevice(options);
    // What a phone's crash reporter would send goes to the data folder; the analytics SDKs'
    // stand-ins log each call.
    Platform::CrashReporter::UseFile(Platform::Paths::PersistentDataPath() /
                                     Platform::CrashReporter::FILE_NAME);
    Platform::SdkCallLog::SetLogCalls(true);
    if (!options.font.empty()) Engine::Fonts::SetDefaultFont(options.font);

    // The window opens before anything starts, so a run that cannot have
    // the one it asked for ends without touching the saves.
    std::unique_ptr<Engine::WindowHost> window;
    const bool autoplay = options.autoplay > 0;
    const bool wantWindow = options.host == HostChoice::Window ||
                            (options.host == HostChoice::Automatic && !options.frames &&
                             !autoplay && Engine::WindowHost::DisplayAvailable());
    if (wantWindow) {
        std::string error;
        Engine::WindowOptions windowOptions;
        windowOptions.frameTime = options.dt;
        windowOptions.dynamicResolution = options.dynamicResolution;
        window = Engine::WindowHost::Open(windowOptions, &error);
        if (!window) {
            if (options.host == HostChoice::Window) {
                std::cerr << "police: no window: " << error << '\n';
                return EXIT_NO_WINDOW;
            }
            Platform::Log::Warning("app", "no window ({}); running headless", error);
        }
    }
    // A window run is heard; a headless one stays silent and still times
    // every clip. A machine without a sound device logs it and plays on.
    if (window) Engine::AudioSystem::OpenDevice();
    // In a window the ads are drawn and closed by the player; headless the script closes them.
    Platform::Ads::AdOverlay adOverlay;
    if (window) adSdk->SetPresenter(&adOverlay);
    struct PresenterScope {
        std::shared_ptr<Platform::Ads::ScriptedAdMediationSdk> sdk;
        ~PresenterScope() { sdk->SetPresenter(nullptr); }
    } presenterScope{adSdk};

    ClearInterrupted();
    InstallInterruptHandlers();

    ZBServer::ServerBuildSettings::SetHoldScale(options.backendHoldScale);
    ZBServer::ClientABTestSystem::SetForceABTestMode(options.forceABGroups);
    ZBServer::ServerBuildSettings::SetRequestDeadline(options.backendDeadline);
    // The backend client's live and test addresses both name the backend of this run.
    std::unique_ptr<Backend::Service> backend;
    if (options.backend.empty()) {
        backend = StartEmbeddedBackend();
        // Without it there is no backend to call: no address, rather than the build's.
        ZBServer::ServerBuildSettings::SetBaseURIs(backend ? backend->BaseUrl() : std::string());
    } else if (options.backend != "off") {
        Platform::Log::Info("app", "backend at {}", options.backend);
        ZBServer::ServerBuildSettings::SetBaseURIs(options.backend);
    } else {
        Platform::Log::Info("app", "no backend: the game runs offline");
        ZBServer::ServerBuildSettings::SetBaseURIs("");
        // Offline means no network at all: no address from a cache or a build setting is
        // looked up or called.
        Platform::HttpClient::SetOffline(true);
    }
    // The typed analytics' test endpoint is the stand-in's too.
    ZBServer::ServerBuildSettings::SetAnalyticsQAURI(ZBServer::ServerBuildSettings::TestBaseURI());
    // Promotion stage files come from the backend's files/.
    const std::string& backendUri = ZBServer::ServerBuildSettings::LiveBaseURI();
    ZBCore::WebResources::WebResourcesManager::SetDefaultContentDeliveryBaseAddress(
        backendUri.empty() ? std::string() : backendUri + "files/");
    // So are the special offers' pictures.
    const std::string& offerHost = ZBServer::ServerBuildSettings::TestBaseURI();
    ZBMarket::SpecialOfferManager::SetOfferImageBaseURL(
        offerHost.empty() ? std::string() : offerHost + "offer-images/");
    if (!options.analyticsLog.empty() &&
        !ZBAnalytics::Analytics::AnalyticsExportLog::Open(options.analyticsLog)) {
        return EXIT_NOT_FOUND;
    }

    RegisterComponents();
    Engine::SceneManager::LoadScene(
        options.openingScene, Engine::LoadSceneMode::Additive,
        [review = options.reviewTemplate](Engine::Scene scene, bool loaded) {
            if (!loaded) {
                Platform::Log::Error("app", "opening scene '{}' did not load", scene.name());
            }
            // Over the scene once it is there, as a pop-up would come.
            if (!review.empty()) ReviewCanvas::Show(review);
        });

    bool picturesOk = true;
    const bool picturesAsked = !options.screenshotsDir.empty() || !options.screenshot.empty();
    if (picturesAsked && !window && !Engine::GLContext::Available()) {
        // One renderer, no fallback: the run goes on headless and ends with exit 4.
        std::cerr << "police: no OpenGL ES 3 device (" << Engine::GLContext::error()
                  << "): running headless without pictures\n";
        picturesOk = false;
    }
    if (!options.screenshotsDir.empty()) {
        Engine::RenderSystem::Instance().SaveEveryNthFrame(options.screenshotsDir, options.every);
    }

    std::optional<Engine::HeadlessHost> headless;
    if (!window) {
        headless.emplace(options.dt);
        // Promotion pages play out in the scripted web view: a cached page finishes loading,
        // so its stage runs its timers instead of failing for want of a page.
        Platform::ScriptedWebView::Install();
        // And the same promotion campaigns are drawn every time.
        ZBXPromo::XPromoAds::XPromoManager::SetDrawSeed(options.autoplaySeed);
    }
    Engine::Host& host = window ? static_cast<Engine::Host&>(*window) : *headless;
    // A window shows real web pages, pumped before each frame.
    WebPages webPages;
    const bool webPagesPumped = window && webPages.UseWindow(*window);
    if (webPagesPumped) {
        host.AddEventSource(webPages);
        window->SetInputSink([&webPages](const Engine::InputEvent& event) {
            if (WebPages::PassesUnderPage(event, webPages.Covering()))
                Engine::Input::QueueEvent(event);
        });
        // A page over the game taking the focus does not send the game to the background.
        window->SetOwnWindowShown([&webPages] { return webPages.Covering(); });
    }
    // A recorded play; a file that cannot be read is logged and the run goes on without it.
    std::optional<Engine::InputScript> script;
    if (!options.inputScript.empty()) script = Engine::InputScript::Load(options.inputScript);
    if (script) {
        host.AddEventSource(*script);
        Engine::InputScript::SetNoticeHandler([&host](bool paused) { host.Pause(paused); });
    }
    std::optional<MarketScript> marketScript;
    if (!options.marketScript.empty()) marketScript = MarketScript::Load(options.marketScript);
    if (marketScript) host.AddEventSource(*marketScript);
    InputBridge::Install();
    // The bot plays after any recorded input of the frame.
    std::optional<AutoplayBot> bot;
    if (autoplay) {
        AutoplayBot::Options botOptions;
        botOptions.levels = options.autoplay;
        botOptions.seed = options.autoplaySeed;
        botOptions.mixed = options.autoplayMixed;
        botOptions.adsOn = options.autoplayAdsOn;
        botOptions.frameTime = options.dt;
        if (options.autoplayLevelBudget > 0)
            botOptions.levelBudgetSeconds = options.autoplayLevelBudget;
        bot.emplace(botOptions, std::cout);
        host.AddEventSource(*bot);
    }
    std::unique_ptr<StatusLine> status;
    if (headless && !options.frames && !autoplay) {
        // A bounded run goes as fast as it can; an open-ended one keeps to
        // real time instead of spinning a core, and says how it goes.
        headless->UseWallClock();
        status = std::make_unique<StatusLine>();
    } else if (window) {
        // A window says what its frames cost in the log, with the scale its world is drawn at.
        status = std::make_unique<StatusLine>(
            [host = window.get(), overlay = options.debugOverlay](const std::string& line) {
                const std::string said =
                    fmt::format("{}, world at {:.0f} %", line, host->worldScale() * 100.0f);
                Platform::Log::Info("app", "{}", said);
                // Over the game, the figures alone: the line would not fit a phone's width.
                const std::size_t figures = said.find("frame cost");
                if (overlay)
                    host->SetOverlay(said.substr(figures == std::string::npos ? 0 : figures));
            });
    }
    // Only a stepped headless run waits for I/O; a window keeps real time.
    const bool stepped = headless && (options.frames.has_value() || autoplay);
    const SteppedIOWaits ioWaits(stepped);
    const UnseenVideoFrames unseenVideo(headless && !picturesAsked && !options.afterFrames);
    const auto wallStart = std::chrono::steady_clock::now();
    if (bot) {
        host.RunUntil([&] { return Interrupted() || bot->done(); },
                      options.frames ? *options.frames : Engine::Host::UNLIMITED);
    } else {
        host.RunUntil(Interrupted, options.frames ? *options.frames : Engine::Host::UNLIMITED);
    }
    // What the run sent without waiting for it is answered before it quits.
    if (stepped) Platform::HttpClient::Settle();
    status.reset();
    std::optional<AutoplayReport> report;
    if (bot) {
        report = bot->Report();
        report->frames = Engine::Time::frameCount();
        report->simulatedSeconds = static_cast<double>(report->frames) * options.dt;
        report->wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        if (report->failure.empty() && report->levelsCompleted < report->levelsAsked)
            report->failure = Interrupted() ? "interrupted" : "the frame limit came first";
    }
    if (!options.screenshot.empty())
        picturesOk =
            Engine::RenderSystem::Instance().SaveScreenshot(options.screenshot) && picturesOk;
    if (options.afterFrames) options.afterFrames();
    if (Interrupted()) {
        Platform::Log::Info("app", "interrupted after {} frames", Engine::Time::frameCount());
    }

    // Leaving the app: the notices a phone sends when the game is closed, then
    // the world goes while everything it uses still lives, then the last save.
    host.SetClock(nullptr);
    if (script) host.RemoveEventSource(*script);
    if (marketScript) host.RemoveEventSource(*marketScript);
    Engine::InputScript::SetNoticeHandler(nullptr);
    if (bot) host.RemoveEventSource(*bot);
    if (webPagesPumped) {
        host.RemoveEventSource(webPages);
        window->SetInputSink({});
        window->SetOwnWindowShown({});
    }
    webPages.ForgetWindow();
    bot.reset();
    host.Shutdown();
    ZBAnalytics::Analytics::AnalyticsExportLog::Close();
    if (Engine::RenderSystem* render = Engine::RenderSystem::Existing()) {
        render->SaveEveryNthFrame({}, 0);
        picturesOk = render->FinishWrites() && picturesOk;
    }
    Engine::AudioSystem::CloseDevice();
    window.reset();
    const bool saved = Platform::Prefs::Save();
    // Transfers still running end here, before the backend they may talk to.
    Platform::HttpClient::Shutdown();
    Platform::HttpClient::SetOffline(false);
    if (backend) backend->Stop();
    ZBServer::ClientABTestSystem::SetForceABTestMode(false);
    if (!saved) {
        Platform::Log::Error("app", "the last save of the preferences failed");
        return EXIT_SAVE_FAILED;
    }
    if (report) {
        report->peakResidentBytes = AutoplayReport::PeakResidentBytes();
        std::cout << report->Summary();
        std::cout.flush();
    }
    if (!picturesOk) {
        std::cerr << "police: a screenshot could not be saved (see the log)\n";
        return EXIT_SCREENSHOT_FAILED;
    }
    if (report && !report->failure.empty()) {
        std::cerr << "police: autoplay failed: " << report->failure << '\n';
        return EXIT_AUTOPLAY_FAILED;
    }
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
    cli.add_option("--backend-hold-scale", run.backendHoldScale,
                   "Multiply the backend client's holds, back-offs and re-checks by F (tests)")
        ->check(CLI::Range(1e-4, 1.0))
        ->capture_default_str();
    cli.add_option("--analytics-log", run.analyticsLog,
                   "Append every exported typed analytics record to FILE, one JSON line each");
    cli.add_option("--sound-log", run.soundLog,
                   "Write a line to FILE for every clip started: time, clip, what started it");
    cli.add_option("--backend-deadline", run.backendDeadline,
                   "Seconds a backend call may take before it fails")
        ->check(CLI::Range(0.1, 600.0))
        ->capture_default_str();
    cli.add_option("--device-profile", run.deviceProfile,
                   "JSON file of the phone to pretend to be (default: a desktop)");
    cli.add_option("--device", run.deviceSettings,
                   "One device setting KEY=VALUE over the profile (repeatable)")
        ->expected(1)
        ->take_all();
    // A missing file would leave every HTTPS call refused for the run: an error at once.
    cli.add_option("--ca-file", run.caFile, "Trust these CA certificates (PEM) for HTTPS")
        ->check(CLI::ExistingFile);
    bool headlessFlag = false, windowFlag = false;
    CLI::Option* headlessOption = cli.add_flag(
        "--headless", headlessFlag, "Run without a window (the default when --frames is given)");
    cli.add_flag("--window", windowFlag,
                 "Run in a window of the screen's size, in real time (the default with a display)")
        ->excludes(headlessOption);
    std::string dynamicResolution = "on";
    cli.add_option("--dynamic-resolution", dynamicResolution,
                   "In a window: 'on' draws the world smaller while frames cost more than "
                   "1/30 s (the UI stays sharp); 'off' always draws it at full size")
        ->check(CLI::IsMember({"on", "off"}))
        ->capture_default_str();
    cli.add_flag("--debug-overlay", run.debugOverlay,
                 "In a window: show the frame cost over the game, once a second");
    cli.add_option("--screenshot", run.screenshot, "Save the last frame as this PNG file");
    CLI::Option* shots =
        cli.add_option("--screenshots", run.screenshotsDir, "Save frames as numbered PNGs in DIR");
    cli.add_option("--every", run.every, "With --screenshots: every Nth frame (default 1)")
        ->check(CLI::PositiveNumber)
        ->needs(shots);
    cli.add_option("--font", run.font, "Draw text with this font file (default: DejaVu Sans)");
    cli.add_option("--resources", run.resources,
                   "Read the packaged resources from DIR (default: the build's resources/)");
    CLI::Option* sceneOption =
        cli.add_option("--scene", run.openingScene, "Open this scene (default: Boot)")
            ->capture_default_str();
    cli.add_option("--template", run.reviewTemplate,
                   "Show this template alone over the game, on a plain backdrop (review a "
                   "screen: with --screenshot)");
    cli.add_option("--input", run.inputScript,
                   "Replay touches, mouse buttons and keys from FILE (one event a line: FRAME "
                   "KIND ARGS)")
        ->check(CLI::ExistingFile);
    cli.add_option("--market-script", run.marketScript,
                   "Make store changes and print the store by frame from FILE (FRAME bank CODE "
                   "AMOUNT [DESCRIPTION] | FRAME item CODE COUNT | FRAME print)")
        ->check(CLI::ExistingFile);
    cli.add_option("--ad-script", run.adScript,
                   "Answer ad requests from the JSON script FILE (format in "
                   "platform/ads/ScriptedAdMediationSdk.h; default: every ad fills after 1 s "
                   "and closes 3 s after showing)");
    cli.add_option("--autoplay", run.autoplay,
                   "Play N levels as a player would, headless and as fast as it goes, then quit")
        ->check(CLI::PositiveNumber);
    cli.add_option("--seed", run.autoplaySeed,
                   "The bot's seed (with --autoplay), and headless the promotion draws' seed")
        ->capture_default_str();
    cli.add_flag("--mixed", run.autoplayMixed,
                 "With --autoplay: fail one seeded stage a level, then continue or restart it");
    cli.add_option("--level-budget", run.autoplayLevelBudget,
                   "With --autoplay: simulated seconds a level may take before the run fails "
                   "(default 180)")
        ->check(CLI::Range(1.0, 86400.0));
    std::string ads = "on";
    cli.add_option("--ads", ads,
                   "With --autoplay: 'on' plays every ad through the scripted SDK; 'off' "
                   "switches the debug ads off, so rewarded videos pay at once")
        ->check(CLI::IsMember({"on", "off"}))
        ->capture_default_str();
    cli.add_flag("--force-ab-groups", run.forceABGroups,
                 "Testers: pick the client A/B groups on a screen before the player is created");

    std::string prefsDataDir;
    PrefsDumpOptions dumpOptions;
    CLI::App* prefs = cli.add_subcommand(
        "prefs", "Print every saved preference as JSON lines (read-only; secrets redacted)");
    prefs->add_option("--data-dir", prefsDataDir, "Read the saves under DIR");
    prefs->add_flag("--show-secrets", dumpOptions.showSecrets,
                    "Print secret values (creation key, access tokens) as they are");

    std::string validateResources;
    CLI::App* validate = cli.add_subcommand(
        "validate",
        "Check the packaged levels and their scenes without playing them (one line "
        "a problem; exit 1 if any)");
    validate->add_option("--resources", validateResources,
                         "Check the resources in DIR (default: the build's resources/)");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    if (prefs->parsed()) {
        if (!prefsDataDir.empty()) Platform::Paths::SetDataDir(prefsDataDir);
        return DumpPrefs(Platform::Paths::PersistentDataLocation() / Platform::Prefs::FILE_NAME,
                         std::cout, std::cerr, dumpOptions);
    }
    if (validate->parsed()) return Validate(validateResources);
    if (frames >= 0) run.frames = frames;
    run.autoplayAdsOn = ads == "on";
    run.dynamicResolution = dynamicResolution == "on";
    if (run.autoplay > 0 && windowFlag) {
        std::cerr << "police: --autoplay runs on the headless host; drop --window\n";
        return EXIT_NO_WINDOW;
    }
    run.requireOpeningScene = sceneOption->count() > 0;
    if (headlessFlag) run.host = HostChoice::Headless;
    if (windowFlag) run.host = HostChoice::Window;
    return Run(run);
}

}  // namespace App
