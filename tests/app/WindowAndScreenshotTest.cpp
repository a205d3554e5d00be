/*
 * Runs the built game as a process of its own with different command lines and judges it from
 * outside: by its exit code, by the text it printed and by the files it left. Most tests hand
 * their options to RunPolice and look at the result once the run has ended. The last test spawns
 * the binary itself, since it has to read the output while the game still runs and then signal it.
 * Gtest builds a new fixture for each test, so no test sees the pictures or saved data of another.
 */
#include "AppTestPaths.h"
#include "app/AppTestSupport.h"
#include "platform/device/ImageDecoder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this; the last test copies it to build its child's
// environment.
extern char** environ;

namespace {

using namespace AppTest;

namespace fs = std::filesystem;

// Lines containing each text, in this order.
::testing::AssertionResult InOrder(const std::string& output,
                                   const std::vector<std::string>& texts) {
    // Where the next search starts. It moves past each match, so a text listed twice must occur
    // twice: {"a", "a"} fails on "a b". Nothing ties the texts to separate lines; several may be
    // pieces of one.
    std::size_t at = 0;
    for (const std::string& t : texts) {
        const std::size_t found = output.find(t, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing or out of order: '" << t << "'\n"
                                                 << output;
        at = found + t.size();
    }
    return ::testing::AssertionSuccess();
}

bool OnPath(const char* program) {
    // The shell's status is 0 only when it finds the program. The name goes into the command
    // unquoted, so it must be a plain word.
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

class WindowAndScreenshotTest : public ::testing::Test {
protected:
    // Only puts the path together and creates nothing, so a test can check afterwards whether the
    // run wrote there.
    std::string DataDir() const { return (m_dir.Path() / "data").string(); }
    TestSupport::TempDir m_dir{"police-render-app"};
};

// The opening scene after 30 frames, at the configured screen size: the
// loading screen's dark background with its light text. Offline, so that the
// settings wait keeps the screen up whatever the machine's speed.
TEST_F(WindowAndScreenshotTest, ScreenshotOfTheLastFrameShowsTheOpeningScene) {
    const fs::path shot = m_dir.Path() / "shot.png";
    const ProcessResult r = RunPolice(
        "", "--frames 30 --backend off --screenshot " + shot.string() + " --data-dir " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto picture = ReadPng(shot);
    // Stops the test here, because the lines below dereference the picture.
    ASSERT_TRUE(picture) << "no readable PNG at " << shot;
    EXPECT_EQ(picture->width, 1080);
    EXPECT_EQ(picture->height, 1920);
    std::size_t light = 0;
    // Four bytes a pixel, of which the first three are tested and the fourth is ignored. Of the
    // 1080 x 1920 = 2,073,600 pixels, the 1000 asked for below are about 0.05%, so a few words of
    // text are enough.
    for (std::size_t i = 0; i + 3 < picture->pixels.size(); i += 4) {
        const std::uint8_t* p = &picture->pixels[i];
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light;
    }
    EXPECT_GT(DistinctColours(*picture), 10u) << "a blank picture";
    EXPECT_GT(light, 1000u) << "no text on it";
}

TEST_F(WindowAndScreenshotTest, EveryTenthFrameIsSavedNumbered) {
    const fs::path folder = m_dir.Path() / "frames";
    const ProcessResult r =
        RunPolice("", "--frames 30 --backend off --screenshots " + folder.string() +
                          " --every 10 --data-dir " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    // Frames count from 1 and the last one is included: 30 frames at every 10th give 10, 20 and
    // 30. A set is compared because a directory is listed in no fixed order, and a file too many
    // fails as well.
    EXPECT_EQ(names,
              (std::set<std::string>{"frame-000010.png", "frame-000020.png", "frame-000030.png"}));
}

TEST_F(WindowAndScreenshotTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    // The folder "missing" is never created, so the path cannot be opened for writing.
    const ProcessResult r = RunPolice("", "--frames 2 --backend off --screenshot " +
                                              (m_dir.Path() / "missing" / "shot.png").string() +
                                              " --data-dir " + DataDir());
    EXPECT_EQ(r.exitCode, 4) << r.output;
    EXPECT_NE(r.output.find("screenshot could not be saved"), std::string::npos) << r.output;
}

// With no GL driver to be had, the run says so in one line and goes on
// headless: it fails (exit 4) only when it was asked for a picture.
TEST_F(WindowAndScreenshotTest, WithoutAGLDeviceItSaysSoAndOnlyAPictureAskedForFails) {
    // Mesa looks for its drivers in this folder; as it does not exist, none can be loaded.
    const std::string noDriver = "LIBGL_DRIVERS_PATH=/nonexistent";
    const std::string shot = (m_dir.Path() / "shot.png").string();
    const ProcessResult asked = RunPolice(
        noDriver, "--frames 2 --backend off --screenshot " + shot + " --data-dir " + DataDir());
    EXPECT_EQ(asked.exitCode, 4) << asked.output;
    EXPECT_NE(asked.output.find("police: no OpenGL ES 3 device"), std::string::npos)
        << asked.output;
    EXPECT_FALSE(fs::exists(shot));
    // The same environment with only the picture left out, so the different exit code can come
    // from nothing else.
    const ProcessResult plain =
        RunPolice(noDriver, "--frames 2 --backend off --data-dir " + DataDir());
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
}

// In turn: two hosts at once, an interval with no folder to save to, and an interval of zero. One
// frame keeps a run short should its options be accepted after all.
TEST_F(WindowAndScreenshotTest, ConflictingOrIncompleteOptionsAreRefused) {
    EXPECT_NE(RunPolice("", "--headless --window --frames 1").exitCode, 0);
    EXPECT_NE(RunPolice("", "--every 5 --frames 1").exitCode, 0);
    EXPECT_NE(RunPolice("", "--screenshots x --every 0 --frames 1").exitCode, 0);
}

// The window host on SDL's offscreen driver (an OpenGL ES context with no
// display): clean under the leak checker.
TEST_F(WindowAndScreenshotTest, WindowRunOnTheOffscreenDriverPausesThenQuits) {
    const ProcessResult r =
        RunPolice("SDL_VIDEODRIVER=offscreen",
                  "--window --frames 10 --log --backend off --data-dir " + DataDir());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The order matters: a run that ends by its frame count still has to pause before it quits.
    EXPECT_TRUE(
        InOrder(r.output, {"render: window", "Bootstrap: start-up complete",
                           "Bootstrap: application paused", "Bootstrap: application quitting"}));
}

// Once a second a window run logs what its frames cost and the scale its world is drawn at.
TEST_F(WindowAndScreenshotTest, AWindowRunLogsWhatItsFramesCost) {
    // The run must last over a second for one such line to appear; at 60 frames a second, 150
    // frames take 2.5 s.
    const ProcessResult r = RunPolice(
        "SDL_VIDEODRIVER=offscreen",
        "--window --frames 150 --log --debug-overlay --backend off --data-dir " + DataDir());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // These are the fixed pieces of the log line; the numbers between them vary and are left
    // unchecked.
    EXPECT_TRUE(InOrder(r.output, {"app: police: frame ", ", frame cost ", " ms (median ",
                                   " ms, max ", " ms), world at "}));
}

TEST_F(WindowAndScreenshotTest, WindowUnderXvfbPausesThenQuitsAndExitsCleanly) {
    if (!OnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    // Xlib and Mesa keep memory to the end: the leak checker is off for this run only.
    const ProcessResult r = RunPolice(
        "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x1024x24'",
        "--window --frames 30 --log --backend off --data-dir " + DataDir());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // "driver x11" shows that the window really came up on the virtual display and not through
    // another SDL driver.
    EXPECT_TRUE(
        InOrder(r.output, {"driver x11", "Bootstrap: start-up complete",
                           "Bootstrap: application paused", "Bootstrap: application quitting"}));
}

TEST_F(WindowAndScreenshotTest, AWindowAskedForWithoutADisplayEndsTheRunAtOnce) {
    // The x11 driver is forced while both display variables are empty, so a desktop the tests run
    // on cannot lend its display.
    const ProcessResult r =
        RunPolice("ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 DISPLAY= WAYLAND_DISPLAY=",
                  "--window --frames 5 --backend off --data-dir " + DataDir());
    // A missing window has its own exit code, 3, apart from the 4 of a missing picture.
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find("police: no window"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(fs::path(DataDir()) / "prefs.sqlite")) << "nothing was started";
}

// With no display and no frame count: headless in real time, a status line
// a second on standard output, stopped cleanly by SIGTERM.
TEST_F(WindowAndScreenshotTest, WithoutADisplayItRunsHeadlessAndSaysHowItGoes) {
    const fs::path out = m_dir.Path() / "stdout.txt";
    std::vector<std::string> args = {POLICE_BINARY, "--backend", "off", "--data-dir", DataDir()};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete before this loop and stay
    // unchanged until the spawn: a growing vector would move its strings.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Matches only at the start of an entry, so a variable that merely ends in DISPLAY is
        // kept.
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
        env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to a file, which can be read again from its start while the game is still
    // writing. Standard error stays the test's own.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, POLICE_BINARY, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Two status lines, then stop it.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Counts in whatever text holds at the time of the call, as it is captured by reference.
    auto lines = [&text] {
        std::size_t n = 0;
        for (std::size_t at = text.find("police: frame"); at != std::string::npos;
             at = text.find("police: frame", at + 1))
            ++n;
        return n;
    };
    // Running out of time fails nothing here: the child is still stopped and reaped first, and the
    // line count below then reports it.
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(out);
        text.assign(std::istreambuf_iterator<char>(in), {});
        if (lines() >= 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A process that did not handle SIGTERM would be ended by the signal and fail here; a normal
    // exit shows that the game shut itself down.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GE(lines(), 2u) << text;
    // The opening scene, then the level scene the game loads over it.
    EXPECT_NE(text.find("scenes Untitled, Boot, "), std::string::npos) << text;
    EXPECT_NE(text.find(", frame cost "), std::string::npos) << text;
}

}  // namespace
