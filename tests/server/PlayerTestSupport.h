#pragma once

// The player handler against the stand-in backend, with the core, server and analytics accesses
// it reaches: one journal of what it announced (events) and logged (analytics), in order.

#include "tests/server/ServerTestSupport.h"

#include "core/Analytics/AdvertisingIDSchema.h"
#include "core/Analytics/PlayerCreatedSchema.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IAnalytics.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "server/AuthDetails.h"
#include "server/ClientABTestSystem.h"
#include "server/Player.h"
#include "server/PlayerHandler.h"
#include "server/ServerEvents.h"
#include "support/RecordingAnalytics.h"

#include <memory>
#include <string>
#include <vector>

namespace ServerTest {

using ZBServer::AuthDetails;
using ZBServer::ClientABTestSystem;
using ZBServer::Player;
using ZBServer::PlayerHandler;
using ZBServer::PlayerServer;
using ZBServer::ServerEvents;

class PlayerHandlerFixture : public BackendClientFixture {
protected:
    // The stand-in's hash of the zero identifier a device that limits tracking reports.
    static constexpr const char* ZERO_ID_HASH = "9F89C84A559F573636A47FF8DAED0D33";

    void SetUp() override {
        BackendClientFixture::SetUp();
        m_save.Initialise(nullptr);
        RegisterAccesses();
        ServerEvents::NewPlayer.Subscribe(
            ZBCore::Events::SubscriberId::Key(this, 1),
            [this](const std::shared_ptr<Player>& player) { Note("NewPlayer", player); });
        ServerEvents::GotPlayer.Subscribe(
            ZBCore::Events::SubscriberId::Key(this, 2),
            [this](const std::shared_ptr<Player>& player) { Note("GotPlayer", player); });
    }

    void TearDown() override {
        m_handler.reset();
        ZBCore::Ziroduzi::Reset();
        BackendClientFixture::TearDown();
    }

    // The user ids the analytics are given and the records added (the advertising-id record
    // with its hash) go in the journal.
    PlayerHandlerFixture() {
        m_analytics.describe = [](const ZBAnalytics::Analytics::BaseSchema& record) {
            const auto* adId =
                dynamic_cast<const ZBAnalytics::Analytics::AdvertisingIDSchema*>(&record);
            return record.EventName() + (adId ? " " + adId->HashedAdvertisingID() : "");
        };
        m_analytics.onNote = [this](const std::string& line) {
            if (line.rfind("user ", 0) == 0 || line.rfind("record ", 0) == 0)
                m_journal.push_back(line);
        };
    }

    // The core and analytics accesses start-up registers before the client's.
    void RegisterAccesses() {
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(&m_save, nullptr, {}, nullptr, nullptr, nullptr,
                                                 nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&m_analytics, &m_analytics);
    }

    // The client (with the fixture's player, or none) and the handler, started as start-up does.
    PlayerHandler& Start(bool withPlayer) {
        MakeServer(withPlayer);
        m_handler = std::make_unique<PlayerHandler>();
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(m_server.get(), &m_clientAB, m_handler.get());
        m_handler->Initialise(*m_server, nullptr, m_clientAB);
        return *m_handler;
    }

    void Note(const char* event, const std::shared_ptr<Player>& player) {
        std::string line = std::string(event) + " " +
                           (player ? player->objectID.value_or("?") : std::string("null"));
        if (player && player->advertisingID && !player->advertisingID->empty())
            line += " ad " + *player->advertisingID;
        m_journal.push_back(line);
    }
    bool Journaled(const std::string& prefix) const {
        return std::any_of(m_journal.begin(), m_journal.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    // The device's next advertising identifier answer.
    static void SetAdvertisingIdentifier(const std::string& id) {
        Platform::Device::EditProfile([&](Platform::DeviceProfile& profile) {
            profile.advertisingIdentifier = id;
            profile.trackingEnabled = true;
        });
    }

    ZBCore::SaveData::SaveDataManager m_save;
    std::vector<std::string> m_journal;
    TestSupport::RecordingAnalytics m_analytics;
    ClientABTestSystem m_clientAB;
    std::unique_ptr<PlayerHandler> m_handler;
};

}  // namespace ServerTest
