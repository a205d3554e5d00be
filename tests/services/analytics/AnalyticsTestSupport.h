/*
 * Gives each analytics test what looks like a newly started process, with an AnalyticsManager that
 * the test starts by hand. SetUp resets process-wide state, then installs a log sink, a settings
 * document and two clocks that read one counter, so time moves only when a test changes m_nowMs.
 * Events logged through the manager end up as queued requests on a recording server, and their
 * bodies are parsed back into JSON for the checks. TearDown destroys the manager first and then
 * undoes the global state, so one test cannot colour the next.
 */
#pragma once

#include "core/Analytics/OpenSchema.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/CrashReporter.h"
#include "platform/device/Guid.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/EngineAnalytics.h"
#include "platform/engine/HeadlessHost.h"
#include "server/ServerBuildSettings.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/DebugProvider.h"
#include "services/analytics/FirehoseProvider.h"
#include "settings/GameSettings.h"
#include "support/AnalyticsFacade.h"
#include "support/HeldSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace AnalyticsTest {

// A settings document with the upload section (none: without it).
inline void Firehose(TestSupport::HeldSettings& settings, std::optional<int> countToSend,
                     bool enabled = true) {
    // The whole document is replaced, not edited, so a section from an earlier call cannot linger.
    auto& document = settings.document;
    document = std::make_shared<ZBGameSettings::GameSettings>();
    if (!countToSend) return;
    document->firehoseSettings = std::make_unique<ZBGameSettings::FirehoseSettings>();
    document->firehoseSettings->enabled = enabled;
    document->firehoseSettings->countToSend = *countToSend;
}

// The JSON objects of one upload body, in order.
inline std::vector<nlohmann::json> Objects(const std::string& body) {
    std::vector<nlohmann::json> objects;
    std::istringstream in(body);
    // An upload body is JSON objects one after another, not an array. Skipping white space before
    // peeking keeps a trailing newline from being read as one more object; malformed text makes
    // the parser throw, which fails the test.
    while (in >> std::ws, in.peek() != EOF) {
        nlohmann::json value;
        in >> value;
        objects.push_back(std::move(value));
    }
    return objects;
}

// A fresh process: private data folder, the facade over a recording backend client and held
// settings, a test clock for the session rules and the re-sends, the statics of a launch.
class AnalyticsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::Reset();
        // The sink captures this, so it must not outlive the fixture. What SetSink returns is
        // handed back in TearDown.
        m_logSink = Platform::Log::SetSink(
            [this](Platform::LogLevel, std::string_view category, std::string_view message) {
                m_log.push_back(std::string(category) + ": " + std::string(message));
            });
        Platform::Prefs::Reset();
        Platform::Paths::SetDataDir(m_dir.Path());
        m_facade.save.Initialise(nullptr);
        Engine::HeadlessHost::Reset();
        Platform::CrashReporter::Reset();
        ZBAnalytics::Analytics::AnalyticsManager::ResetStatics();
        ZBAnalytics::Analytics::OpenSchema::ResetJointKeys();
        ZBServer::ServerBuildSettings::SetAnalyticsQAURI("http://qa.test/");
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&m_settings);
        ZBAnalytics::Analytics::AnalyticsManager::SetClockForTests([this] { return m_nowMs; });
        // The provider counts in seconds and the manager in milliseconds: adding 1000 to m_nowMs
        // moves this clock by 1.0.
        ZBAnalytics::Analytics::FirehoseProvider::SetClockForTests(
            [this] { return static_cast<double>(m_nowMs) / 1000.0; });
        Firehose(m_settings, 10);
    }
    void TearDown() override {
        // The manager goes before the statics, settings and folders it was started with are reset.
        m_manager.reset();
        ZBAnalytics::Analytics::FirehoseProvider::SetClockForTests(nullptr);
        ZBAnalytics::Analytics::AnalyticsManager::ResetStatics();
        ZBAnalytics::Analytics::OpenSchema::ResetJointKeys();
        ZBServer::ServerBuildSettings::Reset();
        Platform::CrashReporter::Reset();
        Platform::Guid::Reset();
        Engine::EngineAnalytics::Reset();
        Engine::HeadlessHost::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Log::SetSink(m_logSink);
        Platform::Log::Reset();
    }

    // A launch: a new manager, initialised (the statics stay, as within one process).
    ZBAnalytics::Analytics::AnalyticsManager& Launch() {
        // Without this reset the new manager would be built while the old one still lived, as the
        // assignment destroys the old one last.
        m_manager.reset();
        m_manager = std::make_unique<ZBAnalytics::Analytics::AnalyticsManager>();
        m_manager->Initialize();
        return *m_manager;
    }
    // A new process: the statics of a launch too.
    ZBAnalytics::Analytics::AnalyticsManager& Relaunch() {
        m_manager.reset();
        ZBAnalytics::Analytics::AnalyticsManager::ResetStatics();
        // Set again because the statics were just reset; the provider's clock stays as SetUp left
        // it.
        ZBAnalytics::Analytics::AnalyticsManager::SetClockForTests([this] { return m_nowMs; });
        return Launch();
    }
    // The live queue, not a copy: tests answer its requests and may clear it.
    std::deque<TestSupport::FakeServer::Queued>& Requests() { return m_facade.server.queued; }
    // The event types in every queued body, in order.
    std::vector<std::string> SentTypes() {
        std::vector<std::string> types;
        for (const auto& q : Requests()) {
            for (const auto& o : Objects(q.request->requestData.argsString)) {
                types.push_back(o.value("event_info_type", ""));
            }
        }
        return types;
    }
    // Counts lines, not occurrences, and searches the category prefix too.
    std::size_t LogLinesWith(std::string_view text) const {
        std::size_t n = 0;
        for (const auto& line : m_log)
            n += line.find(text) != std::string::npos;
        return n;
    }

    // Members are destroyed in reverse order, so the folder, facade and settings outlive the
    // manager.
    TestSupport::TempDir m_dir;
    TestSupport::AnalyticsFacade m_facade;
    TestSupport::HeldSettings m_settings;
    std::int64_t m_nowMs = 1700000000000;
    std::unique_ptr<ZBAnalytics::Analytics::AnalyticsManager> m_manager;
    std::vector<std::string> m_log;
    Platform::Log::Sink m_logSink;
};

}  // namespace AnalyticsTest
