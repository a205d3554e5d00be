/*
 * Runs the game as a separate process for two frames at 540 x 960 and judges its --template,
 * --scene and --resources options from outside, by exit code, output and screenshot. The fixture
 * supplies the shared options and a temporary folder for saves, pictures and test-made resources.
 * The picture tests check the exit code before they decode the PNG, then compare the colours at
 * chosen fractions of its size. The parameterised cases take the other path: a name that is not
 * found must end the run with its message and leave no data folder behind.
 */
#include "app/AppTestSupport.h"
#include "app/PoliceApp.h"
#include "platform/device/ImageDecoder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace AppTest;

namespace fs = std::filesystem;

// How far a drawn channel may stray from the colour the files give.
constexpr int TOLERANCE = 6;

class PreviewTest : public ::testing::Test {
protected:
    // The string ends without a space, so whatever a test appends has to begin with one.
    std::string Common() const {
        return "--frames 2 --backend off --device screenWidth=540 --device screenHeight=960 "
               "--data-dir " +
               (m_dir.Path() / "data").string();
    }
    fs::path Shot() const { return m_dir.Path() / "shot.png"; }

    // googletest builds a new fixture for each test, so the data folder inside does not exist
    // until a run creates it. The bad-argument cases rely on that.
    TestSupport::TempDir m_dir{"police-preview"};
};

// The settings pop-up alone: its panel and a button over the review canvas's
// backdrop, darkened by the pop-up's own shade, with nothing of the game's
// loading screen around it.
TEST_F(PreviewTest, ATemplateIsShownAloneOverThePlainBackdrop) {
    const ProcessResult r = RunPolice("", Common() +
                                              " --template Prefabs/Popups/PopUpSettings "
                                              "--screenshot " +
                                              Shot().string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto picture = ReadPng(Shot());
    ASSERT_TRUE(picture) << "no readable PNG";
    ASSERT_EQ(picture->width, 540);
    // Backdrop 0.5 grey under the pop-up's navy shade at 75 %.
    EXPECT_TRUE(NearColour(PixelAtFraction(*picture, 0.04, 0.04), {47, 57, 78}, TOLERANCE))
        << "backdrop, top";
    EXPECT_TRUE(NearColour(PixelAtFraction(*picture, 0.04, 0.96), {47, 57, 78}, TOLERANCE))
        << "backdrop, bottom";
    EXPECT_TRUE(NearColour(PixelAtFraction(*picture, 0.18, 0.73), {255, 255, 255}, TOLERANCE))
        << "panel";
    EXPECT_TRUE(NearColour(PixelAtFraction(*picture, 0.18, 0.46), {31, 95, 191}, TOLERANCE))
        << "feedback button";
    EXPECT_TRUE(NearColour(PixelAtFraction(*picture, 0.40, 0.80), {214, 40, 40}, TOLERANCE))
        << "close button";
}

// Another resource folder, its own opening scene, and a template of its own
// over it.
TEST_F(PreviewTest, ResourcesAndSceneComeFromTheFolderGiven) {
    const fs::path root = m_dir.Path() / "resources";
    fs::create_directories(root / "Scenes");
    fs::create_directories(root / "Prefabs");
    // Builds one object as JSON text; the colour is passed as a JSON array, such as "[0, 1, 0,
    // 1]". Stretched anchors with a zero size delta make the image fill its parent, so any sampled
    // point shows the colour.
    auto full = [](const char* name, const char* colour) {
        return std::string(R"({"name": ")") + name +
               R"(", "transform": {"type": "UI.RectTransform", "fields": {"anchors": "stretch",
               "m_sizeDelta": [0, 0]}}, "components": [{"type": "UI.Image", "fields": {"m_color": )" +
               colour + "}}]}";
    };
    // A scene is an array of root objects, while the template below is a single object. Each
    // unnamed stream closes at the end of its statement, so the file is complete before the game
    // reads it.
    std::ofstream(root / "Scenes" / "Swatch.json")
        << R"([{"name": "Canvas", "transform": {"type": "UI.RectTransform", "fields": {"anchors":
           "stretch", "m_sizeDelta": [0, 0]}}, "components": [{"type": "UI.Canvas"}],
           "children": [)"
        << full("Green", "[0, 1, 0, 1]") << "]}]";
    std::ofstream(root / "Prefabs" / "Square.json")
        << R"({"name": "Square", "transform": {"type": "UI.RectTransform", "fields":
           {"anchors": "middle-center", "m_sizeDelta": [200, 200]}}, "components":
           [{"type": "UI.Image", "fields": {"m_color": [1, 0, 0, 1]}}]})";
    const std::string resources = " --resources " + root.string() + " --scene Swatch";

    ProcessResult r = RunPolice("", Common() + resources + " --screenshot " + Shot().string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto picture = ReadPng(Shot());
    ASSERT_TRUE(picture);
    EXPECT_TRUE(NearColour(PixelAtFraction(*picture, 0.5, 0.5), {0, 255, 0}, TOLERANCE))
        << "the scene's swatch";

    // This run writes over the same shot.png. A picture left from the first run would be green and
    // fail the red check.
    r = RunPolice(
        "", Common() + resources + " --template Prefabs/Square --screenshot " + Shot().string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    picture = ReadPng(Shot());
    ASSERT_TRUE(picture);
    EXPECT_TRUE(NearColour(PixelAtFraction(*picture, 0.5, 0.5), {255, 0, 0}, TOLERANCE))
        << "the template";
    // A point at (54, 96) lies away from the centred square. Grey there, 0.5 of 255, shows that
    // the scene's full-screen green is not drawn behind a template.
    EXPECT_TRUE(NearColour(PixelAtFraction(*picture, 0.1, 0.1), {128, 128, 128}, TOLERANCE))
        << "the review backdrop";
}

struct BadPreview {
    const char* arguments;
    const char* message;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadPreview; failures then show the arguments instead of raw bytes.
void PrintTo(const BadPreview& c, std::ostream* os) {
    *os << c.arguments;
}

class BadPreviewTest : public PreviewTest, public ::testing::WithParamInterface<BadPreview> {};

TEST_P(BadPreviewTest, WhatIsNotThereEndsTheRunBeforeItStarts) {
    const ProcessResult r = RunPolice("", Common() + " " + GetParam().arguments);
    // The message is looked for anywhere in the output, so other lines may surround it.
    EXPECT_EQ(r.exitCode, App::EXIT_NOT_FOUND) << r.output;
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(m_dir.Path() / "data")) << "nothing was started";
}

// Each case adds one wrong option to the shared ones. The second shows that a path under Scenes is
// not accepted as a template.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPreviewTest,
    ::testing::Values(BadPreview{"--template Prefabs/Popups/PopUpNowhere",
                                 "police: --template: no template 'Prefabs/Popups/PopUpNowhere'"},
                      BadPreview{"--template Scenes/Boot",
                                 "police: --template: no template 'Scenes/Boot'"},
                      BadPreview{"--scene Nowhere", "police: --scene: no scene 'Nowhere'"},
                      BadPreview{"--resources /nonexistent/resources",
                                 "police: --resources: no folder at '/nonexistent/resources'"}));

}  // namespace
