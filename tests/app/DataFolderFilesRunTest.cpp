// `police` with the embedded stand-in under an open umask (000), run twice on one data folder:
// the first run creates the player and downloads the promotions' videos, pages and pictures,
// the second reads what the first kept. Every file and folder the client made in its data
// folder is its owner's alone, so no other local user can read the player's saves or swap a
// page the web view shows or a file given to the video decoder.

#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

TEST(DataFolderFilesRunTest, EveryFileTheClientMakesIsOwnerOnlyUnderAnOpenUmask) {
    TestSupport::TempDir dir{"police-owner-only"};
    const fs::path data = dir.Path() / "data";
    for (int run = 1; run <= 2; ++run) {
        const ProcessResult result = RunPolice(
            "umask 000;", "--frames 300 --log --device country=US --data-dir " + data.string());
        ASSERT_EQ(result.exitCode, 0) << "run " << run << "\n" << result.output;
    }

    std::vector<std::string> open;
    std::vector<std::string> seen;
    for (auto it = fs::recursive_directory_iterator(data); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().lexically_relative(data).generic_string();
        struct stat info {};
        ASSERT_EQ(::lstat(it->path().c_str(), &info), 0) << name;
        if ((info.st_mode & 077) != 0)
            open.push_back(name + " " + fmt::format("{:o}", info.st_mode & 07777));
        seen.push_back(name);
        // The embedded stand-in keeps its own files behind its folder (checked above).
        if (name == "backend") it.disable_recursion_pending();
    }
    EXPECT_THAT(open, ::testing::IsEmpty());
    // What the runs made, so the walk saw each kind of file.
    for (const char* made :
         {"prefs.sqlite3", "install_identity.json", "rovik_cache.dat.gz1", "analytics_store.sqlite",
          "crossPromoCachedList", "WebResourcesCachedList", "WebResourcesCachedData", "cache"})
        EXPECT_THAT(seen, ::testing::Contains(made));
}

}  // namespace
