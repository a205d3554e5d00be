/*
 * Drives the application in two ways: inside the test process through App::Run, and as a separate
 * process through RunPolice, fork or posix_spawn. In-process tests fill a RunOptions, look at live
 * state in its afterFrames callback, and check captured log lines or stored preferences once Run
 * has returned; tests on a separate process judge its exit code, its output and the files it
 * leaves. In-process runs share process-wide static state, so the fixture resets it on both sides
 * of a test, and a resource root or data folder must be set after that reset and before the run.
 * Each test works in its own temporary folder.
 */
#include "AppTestPaths.h"
#include "LifecycleLogger.h"
#include "PackagedPaths.h"
#include "app/AppTestSupport.h"
#include "app/Interrupts.h"
#include "app/PoliceApp.h"
#include "core/Input/ZBInput.h"
#include "core/UI/PopUpBase.h"
#include "core/UI/PopUpSettings.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/CrossPromotionAccess.h"
#include "core/Ziroduzi/GDPRAccess.h"
#include "core/Ziroduzi/GameCoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "core/Ziroduzi/MarketAccess.h"
#include "core/Ziroduzi/RatingAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/input/Input.h"
#include "settings/GameSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn below so that the
// spawned executable gets the test's own environment.
extern char** environ;

namespace {

using namespace AppTest;

namespace fs = std::filesystem;

// Sets a preference when the application pauses and when it quits, so a
// test can see that the notices came and that the store was saved after them.
class SaveOnQuit final : public Engine::Component {
public:
    // Only the pausing call sets the key; a call with false leaves it alone, so a notice of
    // resuming can't stand in for the one the test waits for.
    void OnApplicationPause(bool paused) override {
        if (paused) Platform::Prefs::SetInt("paused_before_quit", 1);
    }
    void OnApplicationQuit() override { Platform::Prefs::SetString("quit_seen", "yes"); }
};

// Googletest builds a new fixture object for every test, so m_dir is a new folder each time. It is
// constructed before SetUp and destroyed after TearDown, which means both resets run while the
// folder object is still there.
class PoliceAppTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    // These are statics that outlive a test within the process. The reset before a test clears
    // what an earlier one left, and the reset after it keeps the next from seeing this one's
    // preferences, data folder or resource root.
    static void ResetAll() {
        Engine::HeadlessHost::Reset();
        ZBCore::Ziroduzi::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Resources::Reset();
        Platform::Log::Reset();
    }

    // A run of `frames` frames from that opening scene, without a backend, in the test's folder.
    App::RunOptions OfflineRun(long long frames, const std::string& openingScene = "Boot") const {
        // The frame count is what ends such a run; the SIGTERM test below starts the executable
        // without one and has to stop it by signal. Tests that put other files in m_dir change
        // dataDir afterwards to a "data" folder inside it.
        App::RunOptions options;
        options.frames = frames;
        options.backend = "off";
        options.openingScene = openingScene;
        options.dataDir = m_dir.Path().string();
        return options;
    }

    TestSupport::TempDir m_dir{"police-app"};
};

// Keeps the captured order and drops the other categories, so a message from elsewhere can't be
// mistaken for a step of the life cycle.
std::vector<std::string> LifecycleLines(const Platform::LogCapture& capture) {
    std::vector<std::string> lines;
    for (const auto& line : capture.Lines()) {
        if (line.category == "lifecycle") lines.push_back(line.message);
    }
    return lines;
}

// Index of the first line containing `text` at or after `from`, or -1.
int IndexOf(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
    // A `from` equal to the number of lines is allowed: the loop doesn't run and the result is -1.
    // ExpectInOrder depends on this when its last match was the final line.
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].find(text) != std::string::npos) return i;
    }
    return -1;
}

// Each step is searched for after the line that matched the one before, so gaps are allowed but
// one line can't serve two steps. With lines a, b, a the steps b, a match at 1 and 2, while b, b
// fails because the second search starts at 2. The ASSERT returns from this helper only; the
// calling test goes on.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& steps) {
    int at = 0;
    for (const auto& step : steps) {
        int found = IndexOf(lines, step, at);
        ASSERT_GE(found, 0) << "missing or out of order: '" << step << "'";
        at = found + 1;
    }
}

TEST_F(PoliceAppTest, OpeningSceneComponentSeesTheLifeCycleInOrder) {
    App::LifecycleLogger::RegisterType();
    // The opening scene is looked up under this root, so the fixture scenes replace the packaged
    // ones until ResetAll drops the root again.
    Platform::Resources::SetRoot(fs::path(POLICE_TEST_FIXTURES_DIR) / "app");
    Platform::LogCapture capture;
    App::RunOptions options = OfflineRun(120, "Lifecycle");
    ASSERT_EQ(App::Run(options), 0);

    // Steps match as substrings, so the space after the number matters: "Logger update 1 " can't
    // match the line for update 10 or 120. The last update expected, 120, equals the frame count
    // given above.
    auto lines = LifecycleLines(capture);
    // The kept logger goes before Run returns, with its callbacks, after the
    // quitting event its listener heard.
    ExpectInOrder(lines, {"Logger create", "Logger enable", "Logger first frame",
                          "Logger update 1 ", "Logger update 120 ", "Logger pause", "Logger quit",
                          "Logger heard the quitting event", "Logger disable", "Logger destroy"});
    EXPECT_EQ(IndexOf(lines, "update 121"), -1) << "ran more frames than asked";
    EXPECT_EQ(Engine::GameObject::Find("Logger"), nullptr) << "nothing left for static destruction";
}

TEST_F(PoliceAppTest, PauseAndQuitReachComponentsBeforeThePreferencesAreSaved) {
    Engine::ComponentRegistry::Register<SaveOnQuit>("AppTest.SaveOnQuit");
    App::LifecycleLogger::RegisterType();
    Platform::Resources::SetRoot(fs::path(POLICE_TEST_FIXTURES_DIR) / "app");
    App::RunOptions options = OfflineRun(3, "QuitSaver");
    ASSERT_EQ(App::Run(options), 0);

    Platform::Prefs::Reset();  // read back what reached the disk
    // Both values are set during the shutdown notices, after the three frames, so a save made
    // before those notices would not have them on disk.
    EXPECT_EQ(Platform::Prefs::GetInt("paused_before_quit"), 1);
    EXPECT_EQ(Platform::Prefs::GetString("quit_seen"), "yes");
}

TEST_F(PoliceAppTest, MissingOpeningSceneIsLoggedAndTheRunStillEnds) {
    Platform::LogCapture capture;
    App::RunOptions options = OfflineRun(5, "NoSuchScene");
    EXPECT_EQ(App::Run(options), 0);
    // The run must name the scene it could not find; the check leaves the wording of the message
    // free.
    EXPECT_TRUE(capture.Contains("NoSuchScene"));
}

// The services the start-up object constructs, in their fixed order.
const std::vector<std::string> STARTUP_ORDER = {"SaveDataManager",
                                                "UseStatsManager",
                                                "AppDelegateLoudspeaker",
                                                "DeviceSettingsManager",
                                                "CoreUI",
                                                "ZBInputController",
                                                "NetworkSettingsManager",
                                                "ZBIDFAManager",
                                                "WebResourcesManager",
                                                "LocalPushNotification",
                                                "ZBLoadManager",
                                                "ClientABTestSystem",
                                                "Server",
                                                "PlayerHandler",
                                                "GameSettingsManager",
                                                "AnalyticsHandler",
                                                "AnalyticsManager",
                                                "GDPRManager",
                                                "AttributionManager",
                                                "TextManager",
                                                "AdsManager",
                                                "XPromoManager",
                                                "CrossPromotionManager",
                                                "CrossPromotionDisplay",
                                                "AppDelegateLoudspeaker",
                                                "MarketManager",
                                                "RatingsManager",
                                                "AudioManager",
                                                "HapticsManager"};

// The marker may stand anywhere in a line, so this works both on the executable's printed lines
// and on bare captured messages. All that follows it is taken as the name: "Bootstrap: constructed
// Server" gives "Server", and extra text after the name would break the comparison with
// STARTUP_ORDER.
std::vector<std::string> Constructed(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    const std::string marker = "Bootstrap: constructed ";
    for (const auto& line : lines) {
        auto at = line.find(marker);
        if (at != std::string::npos) out.push_back(line.substr(at + marker.size()));
    }
    return out;
}

TEST_F(PoliceAppTest, ExecutableNamesEachStartUpServiceInOrderAndExitsCleanly) {
    // No --backend option is given, so the embedded backend starts. Its port is not fixed here,
    // which is why the text looked for stops at the colon.
    auto result = RunPolice("--frames 60 --log --data-dir " + m_dir.Path().string());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("embedded backend at http://127.0.0.1:"), std::string::npos)
        << result.output;
    std::istringstream in(result.output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The whole lists are compared, so a missing, repeated or moved service fails.
    // AppDelegateLoudspeaker belongs in the list twice, at two different places; a change to the
    // start-up order has to be made in STARTUP_ORDER too.
    EXPECT_EQ(Constructed(lines), STARTUP_ORDER) << result.output;
    ExpectInOrder(lines, {"Bootstrap: start-up complete", "Bootstrap: application paused",
                          "Bootstrap: application quitting"});
    EXPECT_EQ(result.output.find("[warning] engine"), std::string::npos)
        << "the opening scene loads without complaint:\n"
        << result.output;
}

TEST_F(PoliceAppTest, ExecutableIsSilentWithoutLog) {
    auto result = RunPolice("--frames 5 --backend off --data-dir " + m_dir.Path().string());
    EXPECT_EQ(result.exitCode, 0);
    // The captured output holds both stdout and stderr, so a single stray line on either one fails
    // this.
    EXPECT_EQ(result.output, "");
}

// What a headless run does not use is never loaded: the video decoder's libraries, the sound
// mixer, GLib. The loader names every object it maps in its file list.
TEST_F(PoliceAppTest, AHeadlessRunLoadsNoVideoCodecMixerOrGLib) {
    const fs::path loaded = m_dir.Path() / "loaded";
    // The first argument of this RunPolice overload carries environment settings for the command,
    // the second its options. LD_DEBUG and LD_DEBUG_OUTPUT are read by the dynamic loader itself,
    // which writes the list before the program's own code is running.
    auto result = RunPolice("LD_DEBUG=files LD_DEBUG_OUTPUT=" + loaded.string(),
                            "--frames 5 --data-dir " + (m_dir.Path() / "data").string());
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::string files;
    // The loader adds a process id to the name it is given, so the lists are found by the prefix
    // "loaded" and there may be more than one. The run's own data goes to the "data" folder, which
    // the prefix test passes over.
    for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
        if (entry.path().filename().string().rfind("loaded", 0) != 0) continue;
        std::ifstream in(entry.path());
        files.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Without this check the test would pass when no list was written at all, since a library
    // can't be found in empty text. The C library shows that loading was really recorded.
    ASSERT_NE(files.find("libc.so"), std::string::npos) << "no loader file list";
    for (const char* library : {"libavcodec", "libavformat", "libSDL2_mixer", "libgio-2.0"})
        EXPECT_EQ(files.find(library), std::string::npos) << library << " was loaded";
}

TEST_F(PoliceAppTest, ASecondStartUpObjectInTheOpeningSceneRunsNothing) {
    App::RegisterComponents();
    Platform::Resources::SetRoot(fs::path(POLICE_TEST_FIXTURES_DIR) / "app");
    Platform::LogCapture capture;
    App::RunOptions options = OfflineRun(3, "BootTwice");
    // Both flags start at the opposite of what is expected at the end. If the callback never ran,
    // bootA would stay false and bootB true, and the test would fail instead of passing on
    // untouched values.
    bool bootA = false;
    bool bootB = true;
    // The objects have to be looked up here, while the scene is still alive; once Run has returned
    // the world has been torn down. The captured locals outlive the call to Run, so holding them
    // by reference is fine.
    options.afterFrames = [&] {
        bootA = Engine::GameObject::Find("BootA") != nullptr;
        bootB = Engine::GameObject::Find("BootB") != nullptr;
    };
    ASSERT_EQ(App::Run(options), 0);
    std::vector<std::string> messages;
    for (const auto& line : capture.Lines())
        messages.push_back(line.message);
    // Once, and without an input controller: this scene sets no input interface.
    std::vector<std::string> expected = STARTUP_ORDER;
    // STARTUP_ORDER has 29 entries and the controller appears once, so 28 remain. A second
    // start-up object that did its work would add its own names and make the list longer.
    std::erase(expected, "ZBInputController");
    EXPECT_EQ(Constructed(messages), expected);
    EXPECT_FALSE(bootB);
    EXPECT_TRUE(bootA);
}

TEST_F(PoliceAppTest, TheOpeningSceneRegistersEveryAccessWithTheLayersServices) {
    App::RunOptions options = OfflineRun(2);
    // Proves that the callback ran. Its checks count for nothing if it is never called, and Run
    // would still return 0.
    bool looked = false;
    options.afterFrames = [&] {
        looked = true;
        using ZBCore::Ziroduzi;
        // An ASSERT inside the lambda leaves only the lambda, while the run carries on to its end.
        // It is used for pointers that are dereferenced further down, EXPECT for those that are
        // only checked for presence.
        ASSERT_NE(Ziroduzi::Core(), nullptr);
        EXPECT_NE(Ziroduzi::GameCore(), nullptr);
        EXPECT_NE(Ziroduzi::Server(), nullptr);
        EXPECT_NE(Ziroduzi::GameSettings(), nullptr);
        auto settings = Ziroduzi::GameSettings()->GetGameSettings();
        ASSERT_NE(settings, nullptr) << "never absent after start-up";
        // The packaged document, not a bare one of defaults.
        EXPECT_EQ(settings->gameID, "dunmar");
        EXPECT_NE(settings->gameplaySettings, nullptr);
        EXPECT_NE(Ziroduzi::Analytics(), nullptr);
        EXPECT_NE(Ziroduzi::GDPR(), nullptr);
        EXPECT_NE(Ziroduzi::Localisation(), nullptr);
        EXPECT_NE(Ziroduzi::CrossPromotion(), nullptr);
        EXPECT_NE(Ziroduzi::Market(), nullptr);
        EXPECT_NE(Ziroduzi::Rating(), nullptr);
        EXPECT_NE(Ziroduzi::Audio(), nullptr);
        EXPECT_NE(Ziroduzi::Haptics(), nullptr);
        ASSERT_NE(Ziroduzi::Ads(), nullptr);
        EXPECT_TRUE(Ziroduzi::Server()->GetIsLiveEnvironment());
        EXPECT_EQ(Platform::Prefs::GetInt("currentServerEnviroment"), 3);

        // With no provider yet, a rewarded video fails at once and an interstitial ends at once.
        std::vector<std::string> outcomes;
        // Both callbacks must come before their Show call returns, because the outcomes are
        // compared straight afterwards. They also hold the local vector by reference, so a
        // callback kept for a later frame would outlive it.
        Ziroduzi::Ads()->ShowRewardAd("level_end", [&](auto result) {
            outcomes.push_back(
                result == ZBCore::Ziroduzi::AdsAccess::VideoResult::Failed ? "failed" : "other");
        });
        Ziroduzi::Ads()->ShowInterstitialAd("level_end", [&] { outcomes.push_back("finished"); });
        EXPECT_EQ(outcomes, (std::vector<std::string>{"failed", "finished"}));
        // One, because the data folder is new to this test and this is the first start that counts
        // in it.
        EXPECT_EQ(Ziroduzi::Core()->GetUseStats()->GetNumberOfBoots(), 1);
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(looked);
}

TEST_F(PoliceAppTest, TheOpeningSceneWiresInputTextAudioAndHaptics) {
    const fs::path script = m_dir.Path() / "hold.txt";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the run opens it. The script has no touch-up, so the finger is still down when
    // afterFrames looks.
    std::ofstream(script) << "1 touch-down 0 540 960\n";
    App::RunOptions options = OfflineRun(3);
    options.dataDir = (m_dir.Path() / "data").string();
    options.inputScript = script.string();
    bool looked = false;
    options.afterFrames = [&] {
        looked = true;
        using ZBCore::Ziroduzi;
        ASSERT_NE(Ziroduzi::Core(), nullptr);
        ASSERT_NE(Ziroduzi::Core()->inputController(), nullptr);
        EXPECT_TRUE(ZBCore::ZBInput::GetMouseButton(0));
        // The settings pop-up is one of the scene's input-blocking pop-ups.
        ASSERT_NE(ZBCore::UI::PopUpBase::ShowPopup<ZBUserInterface::PopUpSettings>(
                      "Prefabs/Popups/PopUpSettings"),
                  nullptr);
        // The same held touch now reads differently at the two levels: the open pop-up blocks it
        // for game code asking ZBInput, while the engine's input underneath still reports the
        // button as down. The check before the pop-up shows that ZBInput did pass the touch on
        // until then.
        EXPECT_FALSE(ZBCore::ZBInput::GetMouseButton(0));
        EXPECT_TRUE(Engine::Input::GetMouseButton(0));

        EXPECT_EQ(Ziroduzi::Localisation()->GetLocalisedString("Generic.GameName"), "Police Chase")
            << "the desktop's en-GB reads the English table";
        for (const char* channel : {"Master Channel (0)", "Music Channel (1)", "SFX Channel (2)"})
            EXPECT_NE(Engine::GameObject::Find(channel), nullptr) << channel;
        EXPECT_TRUE(Ziroduzi::Audio()->MusicEnabled());
        EXPECT_TRUE(Ziroduzi::Haptics()->GetSupported());
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(looked);
}

// The opening scene's start-up object is kept across scenes and owns
// services subscribed to the core hubs, which unsubscribe when they go. They
// must go while the engine's statics live: under the sanitizers a late one is
// a use after free and a failed exit.
TEST_F(PoliceAppTest, ExecutableTearsTheWorldDownBeforeExit) {
    auto result = RunPolice("--frames 60 --log --backend off --data-dir " + m_dir.Path().string());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // These are texts the sanitizers print. In a build without them, the exit code and the
    // quitting line carry the test.
    EXPECT_EQ(result.output.find("AddressSanitizer"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("runtime error"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Bootstrap: application quitting"), std::string::npos)
        << result.output;
}

TEST_F(PoliceAppTest, FailedLastSaveGivesANonZeroExit) {
    Engine::ComponentRegistry::Register<SaveOnQuit>("AppTest.SaveOnQuit");
    Platform::Resources::SetRoot(fs::path(POLICE_TEST_FIXTURES_DIR) / "app");
    // A folder where the store file should be: nothing can be saved.
    fs::create_directories(m_dir.Path() / Platform::Prefs::FILE_NAME);
    Platform::LogCapture capture;
    App::RunOptions options = OfflineRun(3, "QuitSaver");
    // The frames and the shutdown still take place; it is the failed save at the end that replaces
    // the 0 other runs return.
    EXPECT_EQ(App::Run(options), App::EXIT_SAVE_FAILED);
    EXPECT_TRUE(capture.Contains("last save"));
}

// A shutdown that hangs: the second interrupt ends the process at once.
TEST_F(PoliceAppTest, SecondInterruptEndsTheProcess) {
    // The second interrupt ends the whole process, so it is raised in a child and the test runner
    // survives.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child starts as a copy of the test process, with whatever interrupt flag it had, so
        // the flag is cleared before the handlers go in.
        App::ClearInterrupted();
        App::InstallInterruptHandlers();
        ::raise(SIGINT);
        // raise returns only after the handler has run, so the flag can be read at once. The child
        // leaves through _exit, so the copied test runner's exit handlers and static destructors
        // don't run a second time. Code 2 means the first signal was not noted, 0 that the second
        // did not end the process.
        if (!App::Interrupted()) ::_exit(2);  // the first only asks to stop
        ::raise(SIGINT);
        ::_exit(0);  // still here: nothing ended the hung shutdown
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Tells a process that ended itself from one killed by the signal: with SIGINT's default
    // action there would be no exit status to compare.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), App::EXIT_INTERRUPTED_AGAIN);
}

TEST_F(PoliceAppTest, DeviceProfileFileAndSettingsPickThePhone) {
    const fs::path profile = fs::path(POLICE_TEST_FIXTURES_DIR) / "app" / "device.json";
    // Region PT and network none in the expected line come from the --device settings. The model
    // and the language are not among those settings, which leaves the profile file. The key
    // `colour` is reported as unknown, yet the run still exits with 0.
    auto result = RunPolice("--frames 1 --backend off --log --data-dir " + m_dir.Path().string() +
                            " --device-profile " + profile.string() +
                            " --device country=PT --device reachability=none --device colour=red");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("device Pixel 7, language pt-BR, region PT, network none"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("unknown device profile key 'colour'"), std::string::npos)
        << result.output;
}

TEST_F(PoliceAppTest, ExecutableStopsCleanlyOnSigterm) {
    fs::path logFile = m_dir.Path() / "stderr.txt";
    std::string dataDir = m_dir.Path().string();
    // There is no --frames option, so this run goes on until the signal arrives. It is spawned
    // directly because the test needs the process id while the executable is running, whereas
    // RunPolice hands back the result of a finished one.
    std::vector<std::string> args = {POLICE_BINARY, "--log",      "--backend",
                                     "off",         "--data-dir", dataDir};
    // The pointers refer into the strings in args, which must not change or move until the spawn
    // is done. The null pointer added at the end is how the new process finds the end of its
    // arguments.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The log is sent to a file so that it can be read while the process is still running.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, POLICE_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Wait until it is stepping frames, then ask it to stop.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string log;
    // The file is opened anew and read from its start on each pass, every 20 ms. If the line
    // hasn't come within 20 seconds the loop just ends; the signal is sent all the same, so no
    // process is left running, and the checks below decide.
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(logFile);
        log.assign(std::istreambuf_iterator<char>(in), {});
        if (log.find("Bootstrap: start-up complete") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    // Waits for the process to be gone and collects its status. After this nothing more is written
    // to the log, which is why it is read once more below.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(logFile);
    log.assign(std::istreambuf_iterator<char>(in), {});
    // The two lines together show that the signal stopped the frame loop and that the ordinary
    // shutdown followed, with its quit notice.
    EXPECT_NE(log.find("interrupted after"), std::string::npos) << log;
    EXPECT_NE(log.find("Bootstrap: application quitting"), std::string::npos) << log;
}

TEST_F(PoliceAppTest, PrefsCommandPrintsEveryPreferenceAsJsonLines) {
    // No App::Run sets the data folder in this test, so it has to be named before the first
    // preference is written.
    Platform::Paths::SetDataDir(m_dir.Path());
    Platform::Prefs::SetInt("stats_boot_count", 3);
    // 0.25 has an exact binary form, so it comes through float, store, text and double unchanged,
    // and the comparison can be exact.
    Platform::Prefs::SetFloat("music_volume", 0.25f);
    // The quotes must be escaped in the JSON output, and the last character takes two bytes in
    // UTF-8, so the value also shows that text comes through whole.
    Platform::Prefs::SetString("authPlayerId", "p-1 \"quoted\" \xc3\xa9");
    // Set and then deleted, so four keys were written but only three rows may be printed.
    Platform::Prefs::SetInt("deleted", 1);
    Platform::Prefs::DeleteKey("deleted");
    ASSERT_TRUE(Platform::Prefs::Save());
    Platform::Prefs::Reset();

    auto result = RunPolice("prefs --data-dir " + m_dir.Path().string());
    ASSERT_EQ(result.exitCode, 0) << result.output;

    std::map<std::string, nlohmann::json> byKey;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a line that isn't JSON gives a discarded value, so the
        // failure can show the line itself.
        auto row = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(row.is_discarded()) << "not JSON: " << line;
        byKey[row.at("key").get<std::string>()] = row;
    }
    ASSERT_EQ(byKey.size(), 3u) << result.output;
    EXPECT_EQ(byKey["stats_boot_count"]["type"], "int");
    EXPECT_EQ(byKey["stats_boot_count"]["value"], 3);
    EXPECT_EQ(byKey["music_volume"]["type"], "float");
    EXPECT_DOUBLE_EQ(byKey["music_volume"]["value"].get<double>(), 0.25);
    EXPECT_EQ(byKey["authPlayerId"]["type"], "string");
    EXPECT_EQ(byKey["authPlayerId"]["value"], "p-1 \"quoted\" \xc3\xa9");
}

// The viewer is read-only: it creates, changes and moves aside nothing.
struct ViewerCase {
    const char* label;
    // The state the test prepares before the command runs. None makes the data folder but no store
    // in it, NoFolder leaves out the folder as well, and the rest put a file at the store's place.
    enum class Store { None, NoFolder, Saved, Damaged, Empty, NoTable } store;
    const char* extraArguments;
    int wantExit;
    const char* wantOutput;       // in stdout and stderr
    const char* wantCreationKey;  // value printed for "authCreationKey" ("" when none)
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ViewerCase. Failure messages then name the case by its label and not by its raw bytes.
void PrintTo(const ViewerCase& c, std::ostream* os) {
    *os << c.label;
}

// Names and times of every file under `dir`, to see that nothing changed.
std::map<std::string, fs::file_time_type> Snapshot(const fs::path& dir) {
    std::map<std::string, fs::file_time_type> files;
    // The error_code form makes a missing folder an empty result and not an exception. Folders are
    // listed along with files, and adding or removing an entry changes its folder's time, so even
    // a file that was made and deleted again would leave a trace.
    std::error_code ec;
    if (!fs::exists(dir, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        files[entry.path().string()] = fs::last_write_time(entry.path());
    return files;
}

// PoliceAppTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PrefsViewerTest : public PoliceAppTest, public ::testing::WithParamInterface<ViewerCase> {};

TEST_P(PrefsViewerTest, ReadsWithoutTouchingTheStoreAndRedactsSecrets) {
    const ViewerCase& c = GetParam();
    fs::path dataDir = m_dir.Path() / "data";
    using Store = ViewerCase::Store;
    if (c.store != Store::NoFolder) fs::create_directories(dataDir);
    if (c.store == Store::Saved) {
        Platform::Paths::SetDataDir(dataDir);
        Platform::Prefs::SetString("authCreationKey", "k-secret");
        Platform::Prefs::SetString("facebookAccessToken", "t-secret");
        Platform::Prefs::SetString("authPlayerId", "p-1");
        Platform::Prefs::SetInt("stats_boot_count", 3);
        ASSERT_TRUE(Platform::Prefs::Save());
        // The store is let go and the path forgotten before the snapshot, so that the command is
        // the only one using the file from there on.
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
    } else if (c.store == Store::Damaged) {
        std::ofstream(dataDir / Platform::Prefs::FILE_NAME) << "not a database, not at all";
    } else if (c.store == Store::Empty) {
        // Opening the stream is enough to create the file; nothing is written, so it stays at zero
        // bytes.
        std::ofstream(dataDir / Platform::Prefs::FILE_NAME).flush();
    } else if (c.store == Store::NoTable) {
        // What a start killed while it made the store left behind before stores were made
        // beside their place: the file, its journal mode, no table.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dataDir / Platform::Prefs::FILE_NAME).c_str(), &db), SQLITE_OK);
        // Switching to WAL writes the database header, so unlike the Empty case the file has
        // content and is a valid database, only without tables.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closing the last connection folds the write-ahead log into the database and removes its
        // side files, so they don't vanish later and upset the snapshot.
        sqlite3_close(db);
    }
    // Taken over the whole test folder and not just dataDir, so in the NoFolder case it would also
    // show a data folder that the command had created.
    const auto before = Snapshot(m_dir.Path());

    auto result = RunPolice("prefs --data-dir " + dataDir.string() + " " + c.extraArguments);
    EXPECT_EQ(result.exitCode, c.wantExit) << result.output;
    EXPECT_NE(result.output.find(c.wantOutput), std::string::npos) << result.output;
    EXPECT_EQ(Snapshot(m_dir.Path()), before) << "the viewer created or changed files";

    std::map<std::string, nlohmann::json> byKey;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);) {
        auto row = nlohmann::json::parse(line, nullptr, false);
        // The output mixes messages with rows, so lines that aren't JSON are skipped here and not
        // failed as in the test above.
        if (!row.is_discarded()) byKey[row.at("key").get<std::string>()] = row;
    }
    // An empty expected key marks the cases with nothing to read: not a single row may be printed,
    // and there is nothing further to compare.
    if (*c.wantCreationKey == '\0') {
        EXPECT_TRUE(byKey.empty()) << result.output;
        return;
    }
    EXPECT_EQ(byKey["authCreationKey"]["value"], c.wantCreationKey);
    // One switch governs both secrets, so the second expectation follows from the first:
    // "k-secret" calls for "t-secret", and "[redacted]" calls for "[redacted]" again.
    EXPECT_EQ(byKey["facebookAccessToken"]["value"],
              std::string(c.wantCreationKey) == "k-secret" ? "t-secret" : "[redacted]");
    EXPECT_EQ(byKey["authPlayerId"]["value"], "p-1") << "not a secret";
    EXPECT_EQ(byKey["stats_boot_count"]["value"], 3);
}

// A store that isn't there, is empty or has no table counts as not made yet and gives exit code 0.
// Only content that can't be read as a database gives 1.
INSTANTIATE_TEST_SUITE_P(
    Stores, PrefsViewerTest,
    ::testing::Values(
        ViewerCase{"no store yet", ViewerCase::Store::None, "", 0, "no preferences store yet", ""},
        ViewerCase{"no data folder yet", ViewerCase::Store::NoFolder, "", 0,
                   "no preferences store yet", ""},
        ViewerCase{"secrets redacted", ViewerCase::Store::Saved, "", 0, "\"[redacted]\"",
                   "[redacted]"},
        ViewerCase{"secrets shown when asked", ViewerCase::Store::Saved, "--show-secrets", 0,
                   "k-secret", "k-secret"},
        ViewerCase{"damaged store reported, not moved aside", ViewerCase::Store::Damaged, "", 1,
                   "cannot read the preferences store", ""},
        ViewerCase{"empty file is a store not made yet", ViewerCase::Store::Empty, "", 0,
                   "no preferences store yet", ""},
        ViewerCase{"store without its table is not made yet", ViewerCase::Store::NoTable, "", 0,
                   "has no preferences table yet", ""}));

}  // namespace

namespace {

TEST_F(PoliceAppTest, InputScriptIsReplayedIntoTheFramesItNames) {
    const fs::path script = m_dir.Path() / "play.txt";
    std::ofstream(script) << "# press on frame 3, held to the end\n"
                             "3 touch-down 0 540 960\n"
                             "4 key-down Space\n"
                             "4 wave 1 2\n";
    Platform::LogCapture capture;
    App::RunOptions options = OfflineRun(5);
    options.dataDir = (m_dir.Path() / "data").string();
    options.inputScript = script.string();
    bool held = false, space = false;
    float x = 0;
    options.afterFrames = [&] {
        held = Engine::Input::GetMouseButton(0);
        space = Engine::Input::GetKey(Engine::KeyCode::Space);
        x = Engine::Input::mousePosition().x;
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(held);
    EXPECT_TRUE(space);
    EXPECT_EQ(x, 540.0f);
    EXPECT_TRUE(capture.Contains("play.txt:4: line skipped: unknown event 'wave'"));
}

// Counts the clicks its button sends.
class ClickCounter final : public Engine::Component {
public:
    // Static because the scene makes the component and it is gone once Run returns; the total has
    // to outlive it. The test sets it to zero before the run.
    static inline int clicks = 0;
    void Count() { ++clicks; }
};

TEST_F(PoliceAppTest, ScriptedTapsPressTheButtonsUnderThem) {
    // The method is registered by name as well as the type, so that the button in the scene can
    // call it.
    Engine::ComponentRegistry::Register<ClickCounter>("App.ClickCounter")
        .Method("Count", &ClickCounter::Count);
    ClickCounter::clicks = 0;
    Platform::Resources::SetRoot(fs::path(POLICE_TEST_FIXTURES_DIR) / "app");
    const fs::path script = m_dir.Path() / "taps.txt";
    // The button covers the lower half of the 1080 x 1920 screen.
    std::ofstream(script) << "2 touch-down 0 540 400\n"
                             "3 touch-up 0 540 400\n"     // a click
                             "4 touch-down 0 540 1500\n"  // above the button
                             "5 touch-up 0 540 1500\n"
                             "6 touch-down 1 100 100\n"  // a tap within one frame
                             "6 touch-up 1 100 100\n"
                             "7 touch-down 0 540 400\n"  // pressed, released elsewhere
                             "8 touch-up 0 540 1500\n";
    // Ten frames, so the last scripted event, in frame 8, is still played.
    App::RunOptions options = OfflineRun(10, "InputTap");
    options.dataDir = (m_dir.Path() / "data").string();
    options.inputScript = script.string();
    ASSERT_EQ(App::Run(options), 0);
    // y grows upwards and the button ends at 960. The first tap, at 400, counts, and so does the
    // tap of finger 1 at 100, though it goes down and up within frame 6. The tap at 1500 misses,
    // and the press at 400 released at 1500 is no click, which leaves 2.
    EXPECT_EQ(ClickCounter::clicks, 2);
}

TEST_F(PoliceAppTest, AFileOptionNamingNoFileIsRefusedOnTheCommandLine) {
    for (const char* option : {"--input", "--ca-file"}) {
        // Each option gets a data folder of its own, such as "data--input", so the check that no
        // folder was made can't be affected by the other round.
        const fs::path data = m_dir.Path() / (std::string("data") + option);
        const ProcessResult result =
            RunPolice("--frames 1 --backend off --data-dir " + data.string() + " " + option + " " +
                      (m_dir.Path() / "nope.txt").string());
        EXPECT_NE(result.exitCode, 0) << option;
        EXPECT_NE(result.output.find(option), std::string::npos) << result.output;
        // A run would create its data folder, so its absence shows that the option was refused
        // before anything had started.
        EXPECT_FALSE(fs::exists(data)) << option << ": the run started";
    }
}

}  // namespace
