/*
 * Gives each settings test clean process-wide state and turns JSON text into settings documents.
 * The fixture clears the registries and platform state before and after a test, so a fixture that
 * overrides SetUp or TearDown has to call the base version as well. Text is decoded to a table
 * first and the document is built from that. A failed read or decode is recorded as a test failure
 * but does not stop the test, which goes on with an empty text or table.
 */
#pragma once

// Fresh registries for every settings test, with the settings record type registered, and
// readers of the served settings documents.

#include "PackagedPaths.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/HeadlessHost.h"
#include "server/JSON.h"
#include "server/ServerEvents.h"
#include "server/ServerObjectFactory.h"
#include "server/ServerObjectMappings.h"
#include "settings/GameSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace SettingsTest {

using ZBGameSettings::GameSettings;

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Returns a copy of the table, which outlives the decoded value. The message shows at most 200
// characters of the text.
inline JsonTable DecodeTable(const std::string& text) {
    bool success = false;
    JsonValue value = JSON::JsonDecode(text, success);
    EXPECT_TRUE(success && value.IsTable()) << text.substr(0, 200);
    return value.IsTable() ? *value.AsTable() : JsonTable();
}

// The settings file the stand-in backend serves.
inline std::string StandInSettingsPath() {
    return std::string(POLICE_BACKEND_CONTENT_DIR) + "/settings.json";
}

// A document parsed from served text.
inline std::shared_ptr<GameSettings> Served(const std::string& text) {
    return GameSettings::FromServedDocument(DecodeTable(text));
}

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
        Platform::Log::Reset();
        ZBServer::ServerObjectMappings::Reset();
        ZBServer::ServerObjectFactory::Reset();
        ZBServer::ServerEvents::Reset();
        // This must follow the factory's reset, which would otherwise drop the registration.
        ZBServer::ServerObjectFactory::RegisterType<GameSettings>(GameSettings::OBJECT_TYPE);
    }
};

}  // namespace SettingsTest
