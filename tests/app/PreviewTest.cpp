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

std::optional<Platform::Image> ReadPng(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return Platform::ImageDecoder::Decode(bytes);
}

struct Rgb {
    int r, g, b;
};

// The pixel at fractions of the picture's width and height from its top-left corner.
Rgb At(const Platform::Image& picture, double x, double y) {
    const int px = static_cast<int>(x * picture.width);
    const int py = static_cast<int>(y * picture.height);
    const std::uint8_t* p =
        &picture.pixels[(static_cast<std::size_t>(py) * picture.width + px) * 4];
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, const char* what) {
    constexpr int TOLERANCE = 6;
    if (std::abs(actual.r - expected.r) <= TOLERANCE &&
        std::abs(actual.g - expected.g) <= TOLERANCE &&
        std::abs(actual.b - expected.b) <= TOLERANCE)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << ": (" << actual.r << ", " << actual.g << ", " << actual.b << "), expected ("
           << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

class PreviewTest : public ::testing::Test {
protected:
    std::string Common() const {
        return "--frames 2 --backend off --device screenWidth=540 --device screenHeight=960 "
               "--data-dir " +
               (m_dir.Path() / "data").string();
    }
    fs::path Shot() const { return m_dir.Path() / "shot.png"; }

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
    EXPECT_TRUE(Near(At(*picture, 0.04, 0.04), {47, 57, 78}, "backdrop, top"));
    EXPECT_TRUE(Near(At(*picture, 0.04, 0.96), {47, 57, 78}, "backdrop, bottom"));
    EXPECT_TRUE(Near(At(*picture, 0.18, 0.66), {255, 255, 255}, "panel"));
    EXPECT_TRUE(Near(At(*picture, 0.18, 0.51), {31, 95, 191}, "feedback button"));
    EXPECT_TRUE(Near(At(*picture, 0.40, 0.76), {214, 40, 40}, "close button"));
}

// Another resource folder, its own opening scene, and a template of its own
// over it.
TEST_F(PreviewTest, ResourcesAndSceneComeFromTheFolderGiven) {
    const fs::path root = m_dir.Path() / "resources";
    fs::create_directories(root / "Scenes");
    fs::create_directories(root / "Prefabs");
    auto full = [](const char* name, const char* colour) {
        return std::string(R"({"name": ")") + name +
               R"(", "transform": {"type": "UI.RectTransform", "fields": {"anchors": "stretch",
               "m_sizeDelta": [0, 0]}}, "components": [{"type": "UI.Image", "fields": {"m_color": )" +
               colour + "}}]}";
    };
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
    EXPECT_TRUE(Near(At(*picture, 0.5, 0.5), {0, 255, 0}, "the scene's swatch"));

    r = RunPolice(
        "", Common() + resources + " --template Prefabs/Square --screenshot " + Shot().string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    picture = ReadPng(Shot());
    ASSERT_TRUE(picture);
    EXPECT_TRUE(Near(At(*picture, 0.5, 0.5), {255, 0, 0}, "the template"));
    EXPECT_TRUE(Near(At(*picture, 0.1, 0.1), {128, 128, 128}, "the review backdrop"));
}

struct BadPreview {
    const char* arguments;
    const char* message;
};

void PrintTo(const BadPreview& c, std::ostream* os) {
    *os << c.arguments;
}

class BadPreviewTest : public PreviewTest, public ::testing::WithParamInterface<BadPreview> {};

TEST_P(BadPreviewTest, WhatIsNotThereEndsTheRunBeforeItStarts) {
    const ProcessResult r = RunPolice("", Common() + " " + GetParam().arguments);
    EXPECT_EQ(r.exitCode, App::EXIT_NOT_FOUND) << r.output;
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(m_dir.Path() / "data")) << "nothing was started";
}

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
