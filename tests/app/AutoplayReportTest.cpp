// The autoplay summary's figures: the peak memory read from the process
// status text, and the speed ratio.

#include "app/AutoplayReport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

// One status text and the byte count parsing it must give; 0 is expected when no figure can be
// read.
struct StatusCase {
    const char* name;
    const char* text;
    std::int64_t bytes;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in place
// of the struct's raw bytes.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class PeakResidentTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(PeakResidentTest, ReadsTheHighWaterMark) {
    EXPECT_EQ(App::AutoplayReport::ParsePeakResident(GetParam().text), GetParam().bytes);
}

// Figures in kB are scaled by 1024, so 81234 kB must come back as 83183616 bytes. The case names
// become test name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    StatusTexts, PeakResidentTest,
    ::testing::Values(
        // The high-water mark, not the current size beside it.
        StatusCase{"AmongOtherLines",
                   "Name:\tpolice\nVmPeak:\t 900000 kB\nVmHWM:\t   81234 kB\nVmRSS:\t   70000 kB\n",
                   81234LL * 1024},
        StatusCase{"NoHighWaterMark", "Name:\tpolice\nVmRSS:\t 70000 kB\n", 0},
        StatusCase{"UnreadableFigure", "VmHWM:\t kB\n", 0}, StatusCase{"Empty", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoplayReportTest, SpeedIsSimulatedOverWallTime) {
    App::AutoplayReport report;
    report.simulatedSeconds = 90;
    // With wallSeconds still unset the ratio must be 0, not a division by zero; afterwards 90 /
    // 0.5 gives 180.
    EXPECT_EQ(report.SpeedRatio(), 0) << "no wall time yet";
    report.wallSeconds = 0.5;
    EXPECT_DOUBLE_EQ(report.SpeedRatio(), 180);
    EXPECT_NE(report.Summary().find("180.0x real time"), std::string::npos) << report.Summary();
}

// The real peak varies from run to run, so only a floor of 1 MiB is checked.
TEST(AutoplayReportTest, ThisProcessHasAPeak) {
    EXPECT_GT(App::AutoplayReport::PeakResidentBytes(), 1024 * 1024);
}

}  // namespace
