#pragma once

#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextTextures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace TextTest {

// A fresh engine, no font open, no text texture kept; DejaVu Sans (the
// default font, fonts-dejavu-core) must be installed.
class TextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::HeadlessHost::Reset();
        Platform::Device::Reset();
        Engine::Fonts::SetDefaultFont({});
        Engine::Fonts::CloseAll();
        Engine::TextTextures::Clear();
        ASSERT_TRUE(Engine::Fonts::DefaultFontFile()) << "DejaVu Sans is not installed";
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Engine::Fonts::SetDefaultFont({});
        Engine::Fonts::CloseAll();
        Platform::Resources::Reset();
        Platform::Device::Reset();
    }

    static std::filesystem::path DefaultFile() { return *Engine::Fonts::DefaultFontFile(); }

    Engine::HeadlessHost host{1.0 / 60.0};
};

}  // namespace TextTest
