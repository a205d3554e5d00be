// `police --autoplay 2 --ads on` against the embedded stand-in, whose settings let interstitials
// come from the first second: every interstitial request the game makes ends once, the run
// finishes, and the ads manager stays one object through every scene change.

#include "PackagedPaths.h"
#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

TEST(AdsAutoplayRunTest, EveryInterstitialRequestEndsOnceAndTheRunFinishes) {
    TestSupport::TempDir dir{"police-ads-autoplay"};
    const fs::path data = dir.Path() / "data";
    // The embedded stand-in serves the content it finds in the folder.
    const fs::path content = data / "backend" / "content";
    fs::create_directories(content);
    fs::permissions(data / "backend", fs::perms::owner_all);
    fs::copy(POLICE_BACKEND_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path settingsFile = content / "settings.json";
    nlohmann::json settings = nlohmann::json::parse(std::ifstream(settingsFile), nullptr, false);
    ASSERT_TRUE(settings.is_object()) << settingsFile;
    settings["adSettings"]["interstitialStartDelay"] = 0;
    settings["adSettings"]["firstTimeInterstitialStartDelay"] = 0;
    std::ofstream(settingsFile) << settings.dump(2);

    const ProcessResult run =
        RunPolice("--autoplay 2 --ads on --data-dir " + data.string() + " --log");
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(
        run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    EXPECT_NE(run.output.find("autoplay: 2 of 2 levels completed"), std::string::npos);

    int asked = 0;
    int ended = 0;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) {
        if (line.find("Interstitial at \"") == std::string::npos) continue;
        if (line.find("\": asked") != std::string::npos)
            ++asked;
        else
            ++ended;
    }
    EXPECT_GE(asked, 1);
    EXPECT_EQ(ended, asked);
    EXPECT_EQ(Count(run.output, "ads managers after loading scene"), 0);
}

}  // namespace
