/*
 * Tests the gate that decides whether a play may start while the device is offline. The fixture
 * connects real save, statistics, UI and network managers through the core facade, with held
 * settings and recorded analytics around them. A test sets the reachability and the rules, brings
 * the counts to a value and calls CheckCanPlay. It then compares the result with the two visible
 * effects of a block: one analytics event and one open pop-up.
 */
#include "core/Network/NetworkSettings.h"

#include "../RecordingServices.h"
#include "../StartupTestSupport.h"
#include "../UI/UITestSupport.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/UI/PopUpBase.h"
#include "core/UI/PopUpForceConnection.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/anim/AnimTypes.h"
#include "platform/device/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITypes.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ZBCore::Ziroduzi;
using ZBCore::Services::CoreSettingsView;
using ZBCore::UI::PopUpBase;
using ZBCore::UI::PopUpForceConnection;

// Edits one field and leaves the rest of the profile alone. Tests switch it midway, so the manager
// has to read the reachability anew rather than remember it.
void SetReachability(Platform::NetworkReachability reachability) {
    Platform::Device::EditProfile(
        [=](Platform::DeviceProfile& p) { p.reachability = reachability; });
}

// The core facade with use statistics, the offline pop-up's template on a
// canvas, a settings manager whose sections the test sets, and analytics.
class NetworkCheckTest : public CoreTest::StartupFixture {
protected:
    // The order follows the dependencies: the save data is ready before the statistics that use
    // it, and the delegate has its canvas and template before the managers receive it. The facade
    // comes after the services it exposes.
    void SetUp() override {
        StartupFixture::SetUp();
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
        // The number of active pop-ups is static and outlives a single test, so each test starts
        // it afresh.
        PopUpBase::Reset();
        auto* canvas =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("CoreCanvas");
        canvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        m_ui = canvas->AddComponent<CoreUITest::TestCoreUIDelegate>();
        m_ui->canvas = canvas->AddComponent<Engine::UI::Canvas>();
        m_ui->forceConnection = {"Prefabs/Popups/ForceConnection"};
        m_coreUI.SetDelegate(Engine::Ref<ZBCore::CoreUI::IDelegate>(m_ui));
        m_save.Initialise(nullptr);
        m_stats.Initialise(&m_save);  // one boot, no session, no play
        m_network.Initialise(Engine::Ref<ZBCore::CoreUI::IDelegate>(m_ui));
        Ziroduzi::InitialiseCoreZiroduzi(&m_save, &m_stats, {}, nullptr, &m_coreUI, &m_network,
                                         nullptr, {}, nullptr);
        // Analytics calls end up as lines in the journal, which is where OfflineEvents counts
        // them.
        CoreUITest::JournalAnalytics(m_analytics, journal);
        Ziroduzi::InitialiseAnalyticsZiroduzi(&m_analytics, &m_analytics);
        Ziroduzi::InitialiseGameSettingsZiroduzi(&m_settings);
    }
    // Blocked cases end with their pop-up still open, so the static pop-up state is cleared once
    // more here.
    void TearDown() override {
        StartupFixture::TearDown();
        PopUpBase::Reset();
    }

    // Passing nullopt gives a settings document without this section. That differs from a null
    // coreSettings, which means no document at all and has its own test.
    void SetRules(std::optional<CoreSettingsView::ForceConnection> rules) {
        auto view = std::make_shared<CoreSettingsView>();
        view->forceConnectionSettings = rules;
        m_settings.coreSettings = view;
    }
    void Play(int times) {
        for (int i = 0; i < times; ++i)
            m_stats.RecordANewPlay();
    }
    // Counts whole lines equal to this text, so an event with anything added to its line would not
    // be counted.
    int OfflineEvents() const {
        return static_cast<int>(
            std::count(journal.begin(), journal.end(), "event no_internet_connection"));
    }

    std::vector<std::string> journal;
    TestSupport::RecordingAnalytics m_analytics;
    TestSupport::HeldSettings m_settings;
    CoreUITest::TestCoreUIDelegate* m_ui = nullptr;
    ZBCore::CoreUI m_coreUI;
    ZBCore::SaveData::SaveDataManager m_save;
    ZBCore::Stats::UseStatsManager m_stats;
    ZBCore::Network::NetworkSettingsManager m_network;
};

// Either kind of connection counts as online, mobile data as well as a local network. The facade
// must give the same answer as the manager.
TEST_F(NetworkCheckTest, TheDeviceIsOfflineOnlyWithoutAnyReachability) {
    SetReachability(Platform::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_FALSE(m_network.IsInAirplaneMode());
    SetReachability(Platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_FALSE(m_network.IsInAirplaneMode());
    SetReachability(Platform::NetworkReachability::NotReachable);
    EXPECT_TRUE(m_network.IsInAirplaneMode());
    EXPECT_TRUE(Ziroduzi::Core()->IsAirplaneMode());
}

struct ThresholdCase {
    const char* name;
    std::optional<CoreSettingsView::ForceConnection> rules;  // none: no section
    int plays;  // the use statistics hold 1 boot and `sessions` sessions
    int sessions;
    bool canPlay;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckCanPlayTest : public NetworkCheckTest,
                         public ::testing::WithParamInterface<ThresholdCase> {};

// All thresholds must be reached together. With rules {1, 0, 3}, one boot and two plays, boots and
// sessions are reached but 2 is below 3, so the play goes ahead; at three plays it is blocked. The
// boot count stays at 1 here, so a rule of 2 boots lets any number of plays through.
TEST_P(CheckCanPlayTest, OfflineThePlayIsBlockedOnlyOnceEveryThresholdIsReached) {
    const ThresholdCase& c = GetParam();
    SetReachability(Platform::NetworkReachability::NotReachable);
    SetRules(c.rules);
    Play(c.plays);
    // Each return from pause counts as one session, so two of them reach a threshold of 2.
    for (int i = 0; i < c.sessions; ++i)
        m_stats.DoOnApplicationPause(false);
    int closed = 0;
    EXPECT_EQ(m_network.CheckCanPlay([&] { ++closed; }), c.canPlay);
    EXPECT_EQ(OfflineEvents(), c.canPlay ? 0 : 1);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), c.canPlay ? 0 : 1);
    // The callback belongs to the closing of the pop-up, not to the block itself, so it has not
    // run yet.
    EXPECT_EQ(closed, 0);
}

using Rules = CoreSettingsView::ForceConnection;
// {showAfterXBoots, showAfterXSessions, showAfterXGames, enabled}
INSTANTIATE_TEST_SUITE_P(
    Thresholds, CheckCanPlayTest,
    ::testing::Values(ThresholdCase{"two_plays_of_three", Rules{1, 0, 3, true}, 2, 0, true},
                      ThresholdCase{"the_third_play", Rules{1, 0, 3, true}, 3, 0, false},
                      ThresholdCase{"boots_below", Rules{2, 0, 0, true}, 5, 5, true},
                      ThresholdCase{"sessions_below", Rules{1, 2, 0, true}, 5, 1, true},
                      ThresholdCase{"sessions_reached", Rules{1, 2, 0, true}, 5, 2, false},
                      ThresholdCase{"all_zero_blocks_every_play", Rules{0, 0, 0, true}, 0, 0,
                                    false},
                      ThresholdCase{"disabled", Rules{0, 0, 0, false}, 9, 9, true},
                      ThresholdCase{"no_section", std::nullopt, 9, 9, true}));

// These rules would block each offline play, so going ahead here shows that the reachability is
// decisive on its own.
TEST_F(NetworkCheckTest, OnlineThePlayGoesAheadWithoutLookingAtTheSettings) {
    SetReachability(Platform::NetworkReachability::ReachableViaCarrierDataNetwork);
    SetRules(Rules{0, 0, 0, true});
    EXPECT_TRUE(m_network.CheckCanPlay());
    EXPECT_TRUE(Ziroduzi::Core()->CheckForConnectionToPlay());
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    EXPECT_EQ(OfflineEvents(), 0);
}

// Takes away the settings document, the pop-up template and the delegate in turn, while the device
// stays offline. A player is not stopped without a pop-up to explain it, and no event is sent
// either.
TEST_F(NetworkCheckTest, WhatIsMissingForBlockingLetsThePlayGoAhead) {
    SetReachability(Platform::NetworkReachability::NotReachable);
    m_settings.coreSettings = nullptr;  // no document
    EXPECT_TRUE(m_network.CheckCanPlay());
    SetRules(Rules{0, 0, 0, true});
    m_ui->forceConnection = {};  // no template
    EXPECT_TRUE(m_network.CheckCanPlay());
    // The offline state and the blocking rules are still in place, so the empty delegate is the
    // only thing that can let this play through.
    ZBCore::Network::NetworkSettingsManager withoutDelegate;
    withoutDelegate.Initialise({});
    EXPECT_TRUE(withoutDelegate.CheckCanPlay());
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    EXPECT_EQ(OfflineEvents(), 0);
}

TEST_F(NetworkCheckTest, TheOfflinePopUpClosesOnceTheDeviceIsOnlineAndCallsBack) {
    SetReachability(Platform::NetworkReachability::NotReachable);
    SetRules(Rules{0, 0, 0, true});
    int closed = 0;
    // Stops the test if nothing was blocked, since the steps below need the open pop-up.
    ASSERT_FALSE(m_network.CheckCanPlay([&] { ++closed; }));
    host.RunFrames(130);  // still offline: it stays
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 1);
    SetReachability(Platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    // The pop-up notices the connection while frames run, not at the moment it returns; the test
    // gives it 62 frames and expects exactly one callback.
    host.RunFrames(62);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    EXPECT_EQ(closed, 1);
}

}  // namespace
