#include "platform/device/Prefs.h"

#include "tests/platform/device/DeviceTestSupport.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

namespace {

using namespace DeviceTest;
using Platform::Prefs;

constexpr int KEYS = 60;
constexpr int ROUNDS = 24;

std::string KeyName(int i) {
    return fmt::format("key_{}", i);
}

// Long enough that the keys of one generation spread over many pages, so a
// half-written Save would show as keys of different generations.
std::string TextFor(int generation) {
    return fmt::format("generation {} ", generation) + std::string(1500, 'p');
}

// Child side: saves generation after generation, each one a full set of keys
// (one deleted on even generations), reporting each completed Save on `fd`.
[[noreturn]] void SaveGenerationsForever(int fd) {
    Prefs::Reset();
    int generation = Prefs::GetInt("generation", 0);
    for (;;) {
        ++generation;
        for (int i = 0; i < KEYS; ++i) {
            if (i % 2) {
                Prefs::SetInt(KeyName(i), generation);
            } else {
                Prefs::SetString(KeyName(i), TextFor(generation));
            }
        }
        Prefs::SetFloat("half", generation / 2.0f);
        if (generation % 2) {
            Prefs::SetInt("odd", generation);
        } else {
            Prefs::DeleteKey("odd");
        }
        Prefs::SetInt("generation", generation);
        if (!Prefs::Save()) ::_exit(3);
        if (::write(fd, &generation, sizeof generation) != sizeof generation) ::_exit(4);
    }
}

// Waits up to `timeoutMs` for a report, then takes every report already
// waiting; `last` is the newest. False once the child's end is closed.
bool ReadReports(int fd, int& last, int timeoutMs) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, timeoutMs);
        if (ready <= 0) return true;
        int generation = 0;
        ssize_t n = ::read(fd, &generation, sizeof generation);
        if (n <= 0) return false;
        if (n == sizeof generation) last = generation;
        timeoutMs = 0;
    }
}

// The store must hold exactly one generation: `committed` (the last Save the
// child reported) or the one after it (saved, killed before reporting).
void ExpectOneGeneration(int committed) {
    Prefs::Reset();
    int generation = Prefs::GetInt("generation", -1);
    EXPECT_TRUE(generation == committed || generation == committed + 1)
        << "store holds generation " << generation << ", last reported " << committed;
    for (int i = 0; i < KEYS; ++i) {
        if (i % 2) {
            ASSERT_EQ(Prefs::GetInt(KeyName(i), -1), generation) << KeyName(i);
        } else {
            ASSERT_EQ(Prefs::GetString(KeyName(i)).substr(0, 20), TextFor(generation).substr(0, 20))
                << KeyName(i);
        }
    }
    EXPECT_EQ(Prefs::GetFloat("half"), generation / 2.0f);
    EXPECT_EQ(Prefs::HasKey("odd"), generation % 2 == 1);
    Prefs::Reset();
}

using PrefsCrashTest = DeviceFixture;

TEST_F(PrefsCrashTest, KilledAtRandomMomentsLeavesOneSavedGeneration) {
    std::mt19937 random(20241218);
    std::uniform_int_distribution<int> delayUs(0, 25000);
    int committed = 0;
    int roundsThatSaved = 0;

    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE(fmt::format("round {}", round));
        Prefs::Reset();  // no open database may cross the fork
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SaveGenerationsForever(fds[1]);
        }
        ::close(fds[1]);

        int reported = committed;
        bool open = ReadReports(fds[0], reported, 20000);  // first Save of this round
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        if (open) ReadReports(fds[0], reported, 0);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ReadReports(fds[0], reported, 1000);  // what it reported before dying
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, status " << status;
        if (reported > committed) ++roundsThatSaved;

        ExpectOneGeneration(reported);
        if (HasFailure()) return;
        committed = Prefs::GetInt("generation", 0);
        Prefs::Reset();
    }
    EXPECT_EQ(roundsThatSaved, ROUNDS);
    EXPECT_TRUE(
        NamesStartingWith(m_dir.Path(), std::string(Prefs::FILE_NAME) + ".corrupt-").empty())
        << "a killed save left a store that looked damaged";
}

// A first start killed while it makes the store: whatever the moment, the
// folder holds no store at all or a whole one (the viewer reads it or says
// none is made yet), and the next start leaves no temporary file behind.
TEST_F(PrefsCrashTest, KilledWhileMakingTheStoreLeavesNoHalfMadeOne) {
    // How long a first start takes to make its store, here and now: the kills fall within
    // twice that, so some land before it is whole and some after, however loaded the machine.
    const auto made = std::chrono::steady_clock::now();
    pid_t timed = ::fork();
    ASSERT_GE(timed, 0);
    if (timed == 0) {
        Platform::Paths::SetDataDir(m_dir.Path() / "timed");
        Prefs::SetString("authInstallId", "install");
        ::_exit(Prefs::Save() ? 0 : 3);
    }
    int timedStatus = 0;
    ::waitpid(timed, &timedStatus, 0);
    ASSERT_TRUE(WIFEXITED(timedStatus) && WEXITSTATUS(timedStatus) == 0) << "the save failed";
    const auto takes = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - made)
                           .count();
    std::mt19937 random(20241219);
    std::uniform_int_distribution<int> delayUs(
        0, static_cast<int>(std::clamp<std::int64_t>(2 * takes, 2000, 2000000)));
    int whole = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(fmt::format("round {}", round));
        const fs::path folder = m_dir.Path() / fmt::format("start-{}", round);
        fs::create_directories(folder);
        Prefs::Reset();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Platform::Paths::SetDataDir(folder);
            Prefs::SetString("authInstallId", "install");
            ::_exit(Prefs::Save() ? 0 : 3);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the save failed";

        const Prefs::Snapshot seen = Prefs::ReadFile(folder / Prefs::FILE_NAME);
        ASSERT_NE(seen.status, Prefs::Snapshot::Status::Unreadable) << seen.problem;
        if (seen.status == Prefs::Snapshot::Status::Read) ++whole;

        Platform::Paths::SetDataDir(folder);
        Prefs::SetInt("next", 1);
        ASSERT_TRUE(Prefs::Save());
        Prefs::Reset();
        EXPECT_TRUE(
            NamesStartingWith(folder, "." + std::string(Prefs::FILE_NAME) + ".tmp-").empty());
        EXPECT_TRUE(NamesStartingWith(folder, std::string(Prefs::FILE_NAME) + ".corrupt-").empty());
        EXPECT_EQ(Prefs::ReadFile(folder / Prefs::FILE_NAME).status, Prefs::Snapshot::Status::Read);
    }
    Platform::Paths::SetDataDir(m_dir.Path());
    EXPECT_GT(whole, 0) << "no child got as far as a whole store: the moments are too early";
}

// A Save that fails part-way (here: the disk refuses to grow the file) leaves
// the previous state on disk, keeps the changes in memory, and the next Save
// writes them.
TEST_F(PrefsCrashTest, FailedSaveKeepsOldFileAndRetries) {
    Prefs::SetInt("a", 1);
    Prefs::SetString("b", "old");
    ASSERT_TRUE(Prefs::Save());
    Prefs::Reset();

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        Platform::Log::Reset();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        rlimit small = limit;
        small.rlim_cur = 64 * 1024;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(10);
        Prefs::SetInt("a", 2);
        Prefs::SetString("b", std::string(1 << 20, 'n'));
        if (Prefs::Save()) ::_exit(11);            // must fail
        if (Prefs::GetInt("a") != 2) ::_exit(12);  // still in memory
        if (Prefs::GetString("b").size() != 1u << 20) ::_exit(13);
        Prefs::Reset();
        if (Prefs::GetInt("a") != 1 || Prefs::GetString("b") != "old") ::_exit(14);
        Prefs::SetInt("a", 3);
        Prefs::SetString("b", std::string(1 << 20, 'n'));
        if (Prefs::Save()) ::_exit(15);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (!Prefs::Save()) ::_exit(16);  // the retry writes them
        Prefs::Reset();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "step that failed in the child";

    EXPECT_EQ(Prefs::GetInt("a"), 3);
    EXPECT_EQ(Prefs::GetString("b").size(), 1u << 20);
    EXPECT_TRUE(
        NamesStartingWith(m_dir.Path(), std::string(Prefs::FILE_NAME) + ".corrupt-").empty());
}

}  // namespace
