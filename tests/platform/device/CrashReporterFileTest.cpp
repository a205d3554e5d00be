/*
 * Checks how the crash log reaches disk: the form of each line, the move to a second file once the
 * first is full, and the case with no file set. CrashReporter holds static state that outlives a
 * test, so the fixture resets it before and after each one and points it at a file in a folder of
 * its own. The tests read that folder back with plain streams while the reporter is still in use.
 */
#include "platform/device/CrashReporter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Platform::CrashReporter;

class CrashReporterFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        CrashReporter::Reset();
        CrashReporter::UseFile(File());
    }
    void TearDown() override { CrashReporter::Reset(); }
    std::filesystem::path File() const { return m_dir.Path() / CrashReporter::FILE_NAME; }
    static std::vector<std::string> Lines(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TestSupport::TempDir m_dir;
};

TEST_F(CrashReporterFileTest, EachLineIsStampedAndOnDiskAtOnce) {
    CrashReporter::Log("EventErrorCallback statusCode: 400, vendorID: v-1");
    CrashReporter::LogException("EventErrorCallback");
    const std::vector<std::string> lines = Lines(File());
    ASSERT_EQ(lines.size(), 2u);
    // Group 1 takes whatever follows the UTC stamp and one blank, so the checks below compare the
    // logged text alone, including the "exception: " that LogException puts in front.
    const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (.*)$)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, stamp)) << lines[0];
    EXPECT_EQ(m[1], "EventErrorCallback statusCode: 400, vendorID: v-1");
    ASSERT_TRUE(std::regex_match(lines[1], m, stamp)) << lines[1];
    EXPECT_EQ(m[1], "exception: EventErrorCallback");
}

TEST_F(CrashReporterFileTest, AFullFileBecomesTheOlderOneAndOnlyOneIsKept) {
    // At 1000 bytes or more a line, this many lines exceed 2 * MAX_FILE_BYTES. Two files within
    // the limit cannot hold them all, so the oldest lines must have been dropped.
    const std::string text(1000, 'x');
    // A little over two files' worth.
    const int lines = static_cast<int>(2 * CrashReporter::MAX_FILE_BYTES / 1000) + 50;
    for (int i = 0; i < lines; ++i)
        CrashReporter::Log(text + std::to_string(i));
    std::filesystem::path older = File();
    older += ".1";
    ASSERT_TRUE(std::filesystem::exists(older));
    EXPECT_LE(std::filesystem::file_size(File()), CrashReporter::MAX_FILE_BYTES);
    EXPECT_LE(std::filesystem::file_size(older), CrashReporter::MAX_FILE_BYTES);
    std::size_t files = 0;
    // rfind(name, 0) == 0 is a prefix test and adds 0 or 1. The file and its ".1" make 2; a
    // leftover ".2" would make 3.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        files += entry.path().filename().string().rfind(CrashReporter::FILE_NAME, 0) == 0;
    EXPECT_EQ(files, 2u);
    // The newest line is in the current file.
    const std::vector<std::string> current = Lines(File());
    ASSERT_FALSE(current.empty());
    EXPECT_NE(current.back().find(text + std::to_string(lines - 1)), std::string::npos);
}

TEST_F(CrashReporterFileTest, WithoutAFileNothingIsWritten) {
    // The empty path undoes the file that SetUp chose.
    CrashReporter::UseFile({});
    CrashReporter::Log("kept in memory only");
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_EQ(CrashReporter::Entries().size(), 1u);
}

}  // namespace
