// `police --autoplay 2 --ads on` against the embedded stand-in, whose settings let interstitials
// come from the first second: every interstitial request the game makes ends once, the run
// finishes, and the ads manager stays one object through every scene change. A default
// three-level run on a fresh folder shows mediated ads of both kinds beside promotions; a mixed
// run whose every video is skipped gets past its fail panels.

#include "PackagedPaths.h"
#include "app/AppTestSupport.h"
#include "app/SqliteQuery.h"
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

// The stand-in's own content and the default ad script: the first-boot delay lets the second
// level's interstitial through, the promotion interstitials wait for a player worth their bid,
// so that one is mediated, and the taser's video goes to a promotion.
TEST(AdsAutoplayRunTest, ADefaultThreeLevelRunShowsMediatedAdsAndPromotions) {
    TestSupport::TempDir dir{"police-default-ads"};
    const fs::path data = dir.Path() / "data";
    const ProcessResult run = RunPolice("--autoplay 3 --log --data-dir " + data.string());
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(
        run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    EXPECT_NE(run.output.find("autoplay: 3 of 3 levels completed"), std::string::npos);
    EXPECT_GE(Count(run.output, "scripted ad shown: Interstitial"), 1) << run.output;
    EXPECT_GE(Count(run.output, "scripted ad shown: RewardedVideo"), 1) << run.output;

    const fs::path database = data / "backend" / "police-backend.sqlite";
    const auto impressions = QueryTexts(database, "SELECT client_unique_id FROM ad_impressions");
    EXPECT_EQ(static_cast<int>(impressions.size()), Count(run.output, "scripted ad shown"));
    const auto promotions = QueryTexts(
        database, "SELECT id FROM typed_events WHERE record LIKE '%\"xpromo_impression\"%'");
    EXPECT_GE(promotions.size(), 1u) << "no promotion shown";
}

// Every rewarded video closed before its reward, and no promotion to pay instead: a continue
// on the fail panel cannot pay, so the bot restarts the stage as a player would.
TEST(AdsAutoplayRunTest, WithEveryVideoSkippedTheFailPanelRestarts) {
    TestSupport::TempDir dir{"police-skipped-videos"};
    const fs::path data = dir.Path() / "data";
    const fs::path content = data / "backend" / "content";
    fs::create_directories(content.parent_path());
    fs::copy(POLICE_BACKEND_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path xpromoFile = content / "xpromo.json";
    nlohmann::json xpromo = nlohmann::json::parse(std::ifstream(xpromoFile), nullptr, false);
    ASSERT_TRUE(xpromo.is_object()) << xpromoFile;
    xpromo["creatives"] = nlohmann::json::array();
    std::ofstream(xpromoFile) << xpromo.dump(2);
    const fs::path script = dir.Path() / "skip.json";
    std::ofstream(script) << R"({"rewarded": {"show": [{"at": 1, "event": "close"}]}})";

    const ProcessResult run = RunPolice("--autoplay 3 --mixed --ad-script " + script.string() +
                                        " --data-dir " + data.string());
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(
        run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    EXPECT_NE(run.output.find("autoplay: 3 of 3 levels completed"), std::string::npos);
    // Each continue is tried once and followed by a restart.
    const int continues = Count(run.output, "fail panel: continue at ");
    EXPECT_GE(continues, 1) << run.output;
    EXPECT_EQ(Count(run.output, "fail panel: the continue did not pay, restart"), continues)
        << run.output;
    EXPECT_EQ(Count(run.output, "continued the failed stage"), 0) << run.output;
}

}  // namespace
