// `police --backend off` on a folder that has played online, traced by strace: the only sockets
// the process opens are local (unix) ones. Its cache holds promotion data whose images, videos
// and stage files name hosts; offline none of them is looked up or called.

#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Whether strace can trace a child here (a container may forbid it).
bool StraceWorks(const fs::path& dir) {
    const fs::path out = dir / "probe.strace";
    const ProcessResult probe =
        RunShell("strace -f -qq -e trace=socket -o '" + out.string() + "' /bin/true 2>&1");
    return probe.exitCode == 0 && fs::exists(out);
}

TEST(OfflineTraceTest, AFolderThatPlayedOnlineOpensNoNetworkSocketOffline) {
    TestSupport::TempDir dir{"police-offline-run"};
    if (!StraceWorks(dir.Path())) GTEST_SKIP() << "strace cannot trace here";
    const fs::path data = dir.Path() / "data";
    // Online: the player, settings, promotion lists and their cached files.
    const ProcessResult online = RunPolice("--autoplay 1 --data-dir '" + data.string() + "'");
    ASSERT_EQ(online.exitCode, 0) << online.output;
    // A later boot, so the next one is due for the boot promotion.
    const ProcessResult again = RunPolice("--frames 300 --data-dir '" + data.string() + "'");
    ASSERT_EQ(again.exitCode, 0) << again.output;

    const fs::path trace = dir.Path() / "offline.strace";
    // The leak checker cannot run under a tracer; the sanitizers' other checks still do.
    const ProcessResult offline = RunPolice(
        "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq -e signal=none "
        "-e trace=socket,connect -o '" +
            trace.string() + "'",
        "--frames 900 --log --backend off --data-dir '" + data.string() + "'");
    ASSERT_EQ(offline.exitCode, 0) << offline.output;
    EXPECT_NE(offline.output.find("no backend: the game runs offline"), std::string::npos);
    // The boot promotion (its backup image named by the cache) showed: the case is exercised.
    EXPECT_NE(offline.output.find("zembra_intersitial_displayed"), std::string::npos)
        << offline.output;
    for (const std::string& line : Lines(trace)) {
        const bool local =
            line.find("AF_UNIX") != std::string::npos || line.find("AF_LOCAL") != std::string::npos;
        EXPECT_TRUE(local) << "a network socket offline: " << line;
    }
    EXPECT_EQ(offline.output.find("started GET"), std::string::npos) << offline.output;
}

}  // namespace
