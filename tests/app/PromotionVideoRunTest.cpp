// A headless run in which the ad network has nothing to fill: the taser's rewarded video is
// a promotion, whose first stage is the stand-in's MP4. Two pictures of that stage, taken a
// second apart, are finished ad screens (the clip, the skip countdown, the call to action)
// and differ in the clip. With POLICE_DOCS_DIR set both are copied there.

#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <string>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

constexpr const char* NO_FILL = R"({"interstitial": {"fillRate": 0}, "rewarded": {"fillRate": 0}})";
constexpr const char* STAGE = "Video State GB shows farm_story/clip.mp4 from frame ";

class PromotionVideoRunTest : public ::testing::Test {
protected:
    // The autoplay bot plays the first level for `frames` frames; with `shot`, the last frame
    // is saved there.
    ProcessResult Play(int frames, const fs::path& run, const std::optional<fs::path>& shot) {
        const fs::path script = m_dir.Path() / "no-fill.json";
        std::ofstream(script) << NO_FILL;
        std::string options = "--autoplay 1 --seed 3 --log --frames " + std::to_string(frames) +
                              " --ad-script " + script.string() +
                              " --device screenWidth=540 --device screenHeight=960 --data-dir " +
                              run.string();
        if (shot) options += " --screenshot " + shot->string();
        return RunPolice(options);
    }

    TestSupport::TempDir m_dir{"police-promotion-video"};
};

// The first frame the video stage was on screen, from the run's log.
std::optional<int> StageFrame(const std::string& log) {
    const std::regex line(std::string(STAGE) + "([0-9]+)");
    std::smatch m;
    if (!std::regex_search(log, m, line)) return std::nullopt;
    return std::stoi(m[1].str());
}

bool CtaGreen(const Rgb& p) {
    return p.g > 130 && p.r < 80 && p.b < 110;
}

TEST_F(PromotionVideoRunTest, ShowsTheClipStageAsAFinishedAdThatMoves) {
    const ProcessResult first = Play(2400, m_dir.Path() / "find", std::nullopt);
    const auto start = StageFrame(first.output);
    ASSERT_TRUE(start) << "the video stage never showed:\n" << first.output;

    // The stage lasts 2 s (120 frames): two looks inside it, 60 frames apart.
    const int at[] = {*start + 30, *start + 90};
    std::optional<Platform::Image> pictures[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path shot = m_dir.Path() / ("shot-" + std::to_string(i) + ".png");
        const ProcessResult r = Play(at[i], m_dir.Path() / ("run-" + std::to_string(i)), shot);
        ASSERT_EQ(StageFrame(r.output), start) << "the run went otherwise:\n" << r.output;
        pictures[i] = ReadPng(shot);
        ASSERT_TRUE(pictures[i]) << "no readable PNG at " << shot;
        const Platform::Image& p = *pictures[i];
        EXPECT_GT(DistinctColours(p), 200u) << "a blank or flat picture at frame " << at[i];
        // The call to action across the bottom, and the skip countdown's white ring and count
        // on its disc at the top left (its button comes after 5 s, when the stage is over).
        EXPECT_GT(Count(p, Box{130, 790, 410, 840}, CtaGreen), 1500) << "no call to action";
        EXPECT_GT(Count(p, Box{20, 20, 86, 86},
                        [](const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }),
                  100)
            << "no skip countdown";
        if (const char* docs = std::getenv("POLICE_DOCS_DIR"))
            fs::copy_file(shot,
                          fs::path(docs) / ("promotion-video-" + std::to_string(i + 1) + ".png"),
                          fs::copy_options::overwrite_existing);
    }
    // The clip moved on between the two: many of its pixels changed, above the buttons.
    int changed = 0;
    for (int y = 120; y < 760; y += 2)
        for (int x = 140; x < 540; x += 2) {
            const Rgb a = PixelAt(*pictures[0], x, y);
            const Rgb b = PixelAt(*pictures[1], x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24) ++changed;
        }
    EXPECT_GT(changed, 2000) << "the two frames are the same picture";
}

// The bot gets past the promotion as a player would: the picture stage's close button once
// its countdown is over, or the page's close once the page was told it shows.
struct PastPromotion {
    const char* name;
    int seed;
    const char* step;  // the bot's line
};
void PrintTo(const PastPromotion& c, std::ostream* os) {
    *os << c.name;
}

class PromotionAutoplayTest : public ::testing::TestWithParam<PastPromotion> {
protected:
    TestSupport::TempDir m_dir{"police-promotion-autoplay"};
};

TEST_P(PromotionAutoplayTest, PlaysOnPastIt) {
    const PastPromotion& c = GetParam();
    const fs::path script = m_dir.Path() / "no-fill.json";
    std::ofstream(script) << NO_FILL;
    const ProcessResult r =
        RunPolice("--autoplay 1 --seed " + std::to_string(c.seed) + " --ad-script " +
                  script.string() + " --data-dir " + (m_dir.Path() / "data").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Count(r.output, std::string("police: ") + c.step + " at "), 1) << r.output;
    EXPECT_NE(r.output.find("autoplay: 1 of 1 levels completed"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Seeds, PromotionAutoplayTest,
                         ::testing::Values(PastPromotion{"ClipThenPicture", 1, "promotion closed"},
                                           PastPromotion{"ClipThenPage", 3,
                                                         "promotion page: close_ad"}));

}  // namespace
