#pragma once

#include "core/SaveData/SaveDataManager.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/analytics/AnalyticsSdks.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "server/Request.h"
#include "services/analytics/AnalyticsHandler.h"
#include "services/analytics/RovikProvider.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsEvents.h"
#include "support/FakeServer.h"
#include "support/HeldSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace NamedEventsTest {

struct NoAB final : ZBCore::Services::IClientABTestSystem {
    std::string GetGroupIDFromTestID(const std::string&) const override { return {}; }
};

// Sampling entries of the settings document (making its section when there is none).
using SamplingList = ZBGameSettings::AnalyticsSamplingSettings::List;
// Sampling and Mandatory both come through here, so they can be called in either order and still
// write to one section.
inline ZBGameSettings::AnalyticsSamplingSettings& SamplingSection(ZBGameSettings::GameSettings& d) {
    if (!d.analitycsSamplingSettings)
        d.analitycsSamplingSettings = std::make_unique<ZBGameSettings::AnalyticsSamplingSettings>();
    return *d.analitycsSamplingSettings;
}
// Adds one more list on each call and keeps the earlier ones in call order.
inline void Sampling(TestSupport::HeldSettings& settings, bool isWhiteList,
                     std::vector<std::string> providers, std::vector<std::string> events) {
    auto list = std::make_unique<SamplingList>();
    list->isWhiteList = isWhiteList;
    list->providers = std::move(providers);
    list->events = std::move(events);
    auto& lists = SamplingSection(*settings.document).samplingLists;
    // The holder of the lists can be empty; it must be filled before push_back can reach a vector.
    if (!lists) lists.emplace();
    lists->push_back(std::move(list));
}
// Replaces the whole mandatory list, so a second call drops the names given by the first.
inline void Mandatory(TestSupport::HeldSettings& settings, std::vector<std::string> events) {
    SamplingSection(*settings.document).rovikMandatoryEvents = std::move(events);
}

// A fresh process: its own data folder, the facade over that queue and settings, fresh SDK
// stand-ins, and the log lines kept.
class Fixture : public ::testing::Test {
public:
    void SetUp() override {
        Platform::Log::Reset();
        // The sink handed back here is put in place again by TearDown. The lambda captures this,
        // so it must not stay installed after the fixture is gone.
        m_sink = Platform::Log::SetSink(
            [this](Platform::LogLevel, std::string_view category, std::string_view message) {
                m_log.push_back(std::string(category) + ": " + std::string(message));
            });
        Platform::Prefs::Reset();
        Platform::Paths::SetDataDir(m_dir.Path());
        m_save.Initialise(nullptr);
        // The queue refuses every upload while no player id exists, or when told to.
        m_server.playerId.clear();
        // The condition is worked out at each request, so a test can assign playerId or flip
        // m_refuseAll midway and the next upload sees it.
        m_server.refuseIf = [this](const ZBServer::Request&) {
            return m_server.playerId.empty() || m_refuseAll;
        };
        ZBCore::Ziroduzi::Reset();
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(&m_save, nullptr, {}, nullptr, nullptr, nullptr,
                                                 nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(&m_server, &m_ab, nullptr);
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&m_settings);
        ZBGameSettings::GameSettingsEvents::Reset();
        Platform::AnalyticsSdks::Reset();
    }
    void TearDown() override {
        m_handler.reset();
        ZBGameSettings::GameSettingsEvents::Reset();
        Platform::AnalyticsSdks::Reset();
        ZBCore::Ziroduzi::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Log::SetSink(m_sink);
        Platform::Log::Reset();
    }

    // On a second call the new handler is constructed before the old one is destroyed, and
    // references returned earlier become invalid.
    ZBAnalytics::Analytics::AnalyticsHandler& Start(std::optional<std::string> userId = {}) {
        m_handler = std::make_unique<ZBAnalytics::Analytics::AnalyticsHandler>();
        m_handler->Initialize(std::move(userId));
        return *m_handler;
    }
    // Needs Start first, because m_handler is dereferenced. The cast is unchecked and relies on
    // the Rovik provider standing first in the list.
    ZBAnalytics::Analytics::RovikProvider& Rovik() {
        return static_cast<ZBAnalytics::Analytics::RovikProvider&>(*m_handler->providers().at(0));
    }
    // Texts of the social SDK's app events: "name {k=v, ...}".
    std::vector<std::string> SocialEvents() {
        std::vector<std::string> events;
        for (const auto& call : Platform::AnalyticsSdks::SocialStandIn().log().Calls())
            if (call.call == "LogAppEvent")
                events.push_back(call.args.at(0) + " " + call.args.at(2));
        return events;
    }
    // The "events" of each queued upload.
    std::vector<JsonList> Uploads() const {
        // A request without an "events" list gives an empty entry, so indexes here match those of
        // m_server.queued.
        std::vector<JsonList> uploads;
        for (const auto& q : m_server.queued) {
            const JsonValue* events = q.Arg("events");
            uploads.push_back(events && events->IsList() ? JsonList(*events->AsList())
                                                         : JsonList());
        }
        return uploads;
    }
    // The event types of every upload, one list per upload.
    std::vector<std::vector<std::string>> UploadedTypes() const {
        // Expects each event to be a table with a text "event_type"; uploads without events give
        // an empty inner list.
        std::vector<std::vector<std::string>> uploads;
        for (const JsonList& upload : Uploads()) {
            std::vector<std::string> types;
            for (const JsonValue& e : upload)
                types.emplace_back(e.AsTable()->Find("event_type")->AsString());
            uploads.push_back(std::move(types));
        }
        return uploads;
    }
    // Counts lines, not occurrences: a line holding the text twice adds one. The category prefix
    // is searched too.
    std::size_t LogLinesWith(std::string_view text) const {
        std::size_t n = 0;
        for (const auto& line : m_log)
            n += line.find(text) != std::string::npos;
        return n;
    }
    // Binary mode keeps line endings as stored. A file that cannot be opened reads as empty text.
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The temporary stream closes at the end of the statement, so the content can be read back
    // right after the call. Existing content is replaced.
    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Declared first and so destroyed last, after the save data and the handler.
    TestSupport::TempDir m_dir;
    ZBCore::SaveData::SaveDataManager m_save;
    TestSupport::FakeServer m_server;
    bool m_refuseAll = false;
    NoAB m_ab;
    TestSupport::HeldSettings m_settings{std::make_shared<ZBGameSettings::GameSettings>()};
    std::unique_ptr<ZBAnalytics::Analytics::AnalyticsHandler> m_handler;
    std::vector<std::string> m_log;
    Platform::Log::Sink m_sink;
};

}  // namespace NamedEventsTest
