#pragma once

// The in-process picture tests' last step: draw what the screen shows now and keep it as a PNG.

#include "app/PoliceApp.h"
#include "platform/engine/Screen.h"
#include "platform/render/RenderSurface.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace AppTest {

// An in-process run at phone size for a picture: two frames, no backend, its data in `dataDir`.
// The test's own steps go in `afterFrames`.
inline App::RunOptions PictureRun(const std::filesystem::path& dataDir) {
    App::RunOptions options;
    options.frames = 2;
    options.backend = "off";
    options.dataDir = dataDir.string();
    options.deviceSettings = {"screenWidth=540", "screenHeight=960", "country=US"};
    return options;
}

inline ::testing::AssertionResult DrawScreenTo(const std::filesystem::path& file) {
    const int width = Engine::Screen::width();
    const int height = Engine::Screen::height();
    auto surface = Engine::RenderSurface::Create(width, height);
    if (!surface) return ::testing::AssertionFailure() << "no render surface";
    if (!surface->DrawFrame()) return ::testing::AssertionFailure() << "the frame did not draw";
    const auto pixels = surface->CopyPixels();
    if (!Engine::WritePng(file, width, height, pixels.data()))
        return ::testing::AssertionFailure() << "cannot write " << file;
    return ::testing::AssertionSuccess();
}

}  // namespace AppTest
