// The game's window closed under a virtual X display the way a tool does it (xdotool
// destroys the window): the run logs the close, makes its last save and ends within 2 s,
// also once a promotion page has shown in its WebKit window over the game. Needs Xvfb and
// xdotool (scripts/setup installs both); skipped without them.

#include "AppTestPaths.h"
#include "PackagedPaths.h"
#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool OnPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A program started with its output on a pipe the test reads: stdout, and stderr too unless
// `quiet` (then stderr goes nowhere).
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env,
          bool quiet = false) {
        int out[2];
        if (::pipe(out) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            if (quiet) {
                const int none = ::open("/dev/null", O_WRONLY);
                ::dup2(none, STDERR_FILENO);
            } else {
                ::dup2(out[1], STDERR_FILENO);
            }
            ::close(out[0]);
            ::close(out[1]);
            for (const std::string& e : env)
                ::putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
    }
    ~Child() {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads what came until `text` is in the output or the time is up; true when it is.
    bool WaitFor(const std::string& text, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (m_output.find(text) == std::string::npos && Clock::now() < end) {
            if (!ReadFor(50)) break;
        }
        return m_output.find(text) != std::string::npos;
    }
    // The exit code once it ended by itself within `seconds`; none otherwise.
    std::optional<int> WaitForExit(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                while (ReadFor(0)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ReadFor(10);
        }
        return std::nullopt;
    }
    const std::string& output() const { return m_output; }
    bool started() const { return m_pid > 0 && m_out >= 0; }

private:
    // False at the end of the output.
    bool ReadFor(int milliseconds) {
        pollfd ready{m_out, POLLIN, 0};
        if (::poll(&ready, 1, milliseconds) <= 0) return true;
        char buffer[4096];
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n <= 0) return false;
        m_output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    bool m_exited = false;
    std::string m_output;
};

struct CloseCase {
    const char* name;
    bool page;
};
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowCloseTest : public ::testing::TestWithParam<CloseCase> {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup installs them)";
        // A display of its own; Xvfb writes the number it took.
        m_xvfb.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0",
                                                "720x1280x24", "-nolisten", "tcp"},
                       std::vector<std::string>{}, true);
        ASSERT_TRUE(m_xvfb->started());
        ASSERT_TRUE(m_xvfb->WaitFor("\n", 15)) << "Xvfb did not start: " << m_xvfb->output();
        m_display = ":" + m_xvfb->output().substr(0, m_xvfb->output().find('\n'));
    }

    // A folder where an officer was chosen and the game resumes in the police scene. With
    // `page`, the embedded backend lets the first passed stage try an interstitial that the
    // mediated ads never fill, so the stand-in's HTML promotion shows instead.
    fs::path Folder(bool page) {
        const fs::path data = m_dir.Path() / "data";
        Platform::Paths::SetDataDir(data);
        Platform::Prefs::SetString("BUCKET_GAMEPLAY",
                                   R"({"GENDER": "MALE", "IN_DRIVING_SCENE": 0})");
        Platform::Prefs::Save();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        if (!page) return data;
        const fs::path content = data / "backend" / "content";
        fs::create_directories(content);
        fs::copy(POLICE_BACKEND_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path settingsFile = content / "settings.json";
        auto settings = nlohmann::json::parse(std::ifstream(settingsFile), nullptr, false);
        auto& ads = settings["adSettings"];
        ads["firstTimeInterstitialStartDelay"] = 0;
        ads["interstitialStartDelay"] = 0;
        for (auto& place : ads["interstitialLocationSettings"])
            if (place["location"] == "story_mode_stage_won") place["canShow"] = true;
        std::ofstream(settingsFile) << settings.dump(2);
        std::ofstream(m_dir.Path() / "ads.json")
            << R"({"seed": 5, "interstitial": {"fillRate": 0.0}, "rewarded": {"fillRate": 0.0}})";
        // The first stage's passing choice ("Ask for licence"), from the lower left.
        std::ofstream(m_dir.Path() / "input.txt") << "420 touch-down 0 143 138\n"
                                                     "423 touch-up 0 143 138\n";
        return data;
    }

    std::string Xdotool(const std::string& arguments) {
        return RunShell("DISPLAY=" + m_display + " xdotool " + arguments + " 2>&1").output;
    }

    TestSupport::TempDir m_dir{"police-window-close"};
    std::optional<Child> m_xvfb;
    std::string m_display;
};

TEST_P(WindowCloseTest, ClosingTheWindowEndsTheRunWithinTwoSeconds) {
    const CloseCase& c = GetParam();
    const fs::path data = Folder(c.page);
    std::vector<std::string> args = {POLICE_BINARY,     "--window",    "--log",
                                     "--data-dir",      data.string(), "--device",
                                     "screenWidth=540", "--device",    "screenHeight=960",
                                     "--device",        "country=US"};
    if (c.page) {
        for (const std::string& a :
             {std::string("--input"), (m_dir.Path() / "input.txt").string(),
              std::string("--ad-script"), (m_dir.Path() / "ads.json").string()})
            args.push_back(a);
    } else {
        args.insert(args.end(), {"--backend", "off"});
    }
    Child police(args, {"DISPLAY=" + m_display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                        // Xlib, Mesa and GTK keep memory to the end.
                        "ASAN_OPTIONS=detect_leaks=0",
                        "UBSAN_OPTIONS=suppressions=" POLICE_TEST_FIXTURES_DIR
                        "/../platform/webkit/ubsan.supp"});
    ASSERT_TRUE(police.started());
    const std::string shown = c.page ? "XPromo: the page of" : "loading screen closed";
    ASSERT_TRUE(police.WaitFor(shown, 90)) << police.output();
    // A moment with the page (or the scene) up.
    police.WaitFor("never printed", 2.0);
    const std::string window = Xdotool("search --name '^Police$'");
    ASSERT_FALSE(window.empty()) << "no game window";
    const std::string id = window.substr(0, window.find('\n'));
    const auto closed = Clock::now();
    Xdotool("windowclose " + id);
    const std::optional<int> code = police.WaitForExit(2.0);
    const double seconds = std::chrono::duration<double>(Clock::now() - closed).count();
    ASSERT_TRUE(code) << "still running 2 s after its window was closed\n" << police.output();
    EXPECT_EQ(*code, 0) << police.output();
    EXPECT_LT(seconds, 2.0);
    EXPECT_NE(police.output().find("window closed: the game pauses, then quits"), std::string::npos)
        << police.output();
    EXPECT_NE(police.output().find("Bootstrap: application quitting"), std::string::npos)
        << police.output();
}

INSTANTIATE_TEST_SUITE_P(Runs, WindowCloseTest,
                         ::testing::Values(CloseCase{"WithNoPageShown", false},
                                           CloseCase{"AfterAPromotionPageShowed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
