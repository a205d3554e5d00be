// A window run opens the sound device, so it is heard; a headless run never
// does (it times its clips all the same). SDL's dummy sound driver stands in
// for a machine's speakers.

#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace AppTest;

struct HostRun {
    const char* name;
    const char* environment;
    const char* arguments;
    bool heard;
};

void PrintTo(const HostRun& r, std::ostream* os) {
    *os << r.name;
}

class SoundDeviceRunTest : public ::testing::TestWithParam<HostRun> {
protected:
    TestSupport::TempDir m_dir{"police-sound"};
};

TEST_P(SoundDeviceRunTest, OnlyAWindowRunOpensTheSoundDevice) {
    const HostRun& run = GetParam();
    const ProcessResult r =
        RunPolice(std::string("SDL_AUDIODRIVER=dummy ") + run.environment,
                  std::string(run.arguments) + " --frames 10 --log --backend off --data-dir " +
                      (m_dir.Path() / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("audio: sound device open") != std::string::npos, run.heard)
        << r.output;
    EXPECT_EQ(r.output.find("runs on silent"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, SoundDeviceRunTest,
    ::testing::Values(HostRun{"window", "SDL_VIDEODRIVER=offscreen", "--window", true},
                      HostRun{"headless", "SDL_VIDEODRIVER=dummy", "--headless", false}));

}  // namespace
