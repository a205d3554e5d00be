// The art, sound, model and scene scripts, run again into a fresh folder,
// give the very files kept in resources/: the kept files are what the sources make, and
// the scripts leave nothing to chance (no dates, no unseeded noise, no
// order taken from the file system).

#include "PackagedPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Script {
    const char* script;                   // under scripts/
    std::vector<std::string> tools;       // the programs it needs on the path
    const char* folder;                   // what it writes, under its output folder
    std::vector<std::string> extensions;  // the files of that folder it makes
    const char* only = "";                // when set: the one file of the folder it makes
};

void PrintTo(const Script& s, std::ostream* os) {
    *os << s.script << " into " << s.folder;
}

fs::path ProjectRoot() {
    return fs::path(POLICE_DEFAULT_RESOURCES_DIR).parent_path();
}

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::string> Files(const fs::path& folder, const std::string& extension,
                               const std::string& only = "") {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension &&
            (only.empty() || entry.path().filename() == only))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class MadeAssetsTest : public ::testing::TestWithParam<Script> {};

TEST_P(MadeAssetsTest, RunAgainItMakesTheKeptFilesByteForByte) {
    const Script& s = GetParam();
    for (const std::string& tool : s.tools)
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    TestSupport::TempDir out("police-made");
    const fs::path script = ProjectRoot() / "scripts" / s.script;
    const std::string command =
        "'" + script.string() + "' --out '" + out.Path().string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const fs::path kept = ProjectRoot() / "resources" / s.folder;
    const fs::path made = out.Path() / s.folder;
    for (const std::string& extension : s.extensions) {
        const auto names = Files(made, extension, s.only);
        ASSERT_FALSE(names.empty()) << s.script << " made no " << extension << " file";
        EXPECT_EQ(names, Files(kept, extension, s.only))
            << "the kept " << extension << " files are not the ones " << s.script << " makes";
        for (const std::string& name : names)
            EXPECT_TRUE(Bytes(made / name) == Bytes(kept / name))
                << s.folder << "/" << name << " differs from what " << s.script
                << " makes: re-run it and keep its output";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, MadeAssetsTest,
    ::testing::Values(Script{"make-art", {"python3", "rsvg-convert"}, "Sprites", {".png", ".json"}},
                      Script{"make-sounds", {"sox"}, "Audio", {".wav"}},
                      Script{"make-models", {"python3"}, "Meshes/Chase", {".obj", ".mtl", ".png"}},
                      Script{"make-models", {"python3"}, "Meshes/Police", {".obj", ".mtl"}},
                      Script{
                          "make-old-town", {"python3"}, "Scenes", {".json"}, "Level3Chase.json"}));

}  // namespace
