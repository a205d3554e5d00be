/*
 * Checks the static Zembra calls, which reach ads, saves, analytics, market and text through the
 * services registered with Ziroduzi. The fixture builds real managers for saves, network settings,
 * pop-ups and text, and recording ones for ads, market and analytics, whose calls are read back
 * from a shared journal or from their fields. A test registers the services and then calls the
 * facade, except where it is about the time before start-up. Ad outcomes are judged by counting
 * callbacks, open pop-ups and journal or log lines.
 */
#include "RecordingServices.h"
#include "StartupTestSupport.h"
#include "UI/UITestSupport.h"

#include "core/Analytics/RewardAdOfferedSchema.h"
#include "core/Network/NetworkSettings.h"
#include "core/SaveData/Buckets/BucketUseStats.h"
#include "core/UI/CoreUI.h"
#include "core/UI/PopUpInfo.h"
#include "core/Zembra.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "core/Ziroduzi/MarketAccess.h"

#include <gmock/gmock.h>

#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <typeindex>
#include <vector>

using CoreTest::Journal;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZBCore::Ziroduzi;

namespace {

using VideoResult = Zembra::VideoResult;

// The facade over the core services and recording stand-ins, as start-up leaves it.
class ZembraTest : public CoreTest::StartupFixture {
protected:
    // Builds the services without registering them. Each test calls RegisterServices itself, which
    // leaves room for tests of the facade before start-up.
    void SetUp() override {
        StartupFixture::SetUp();
        // The journal is static and would otherwise still hold the lines of earlier tests.
        Journal::Clear();
        CoreTest::Journaled(m_analyticsHandler, "AnalyticsHandler");
        m_save.Initialise(nullptr);
        m_network.Initialise({});
        m_ads = Engine::GameObject::Create("AdsManager")->AddComponent<CoreTest::RecordingAds>();
        // A core canvas and information pop-up, so that the pop-ups shown can be counted.
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
        // The count of open pop-ups is static too, so it is cleared here and again in TearDown;
        // one left open would upset the counts of a later test.
        ZBCore::UI::PopUpBase::Reset();
        auto* canvas =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("CoreCanvas");
        auto* ui = canvas->AddComponent<CoreUITest::TestCoreUIDelegate>();
        ui->canvas = canvas->AddComponent<Engine::UI::Canvas>();
        ui->info = {"Prefabs/Popups/NoAnimator"};
        m_coreUI.SetDelegate(Engine::Ref<ZBCore::CoreUI::IDelegate>(ui));
    }
    void TearDown() override {
        StartupFixture::TearDown();
        ZBCore::UI::PopUpBase::Reset();
    }

    // Takes the save manager as an argument so that a test can register none. A failed ASSERT_TRUE
    // leaves this helper but not the calling test, which is marked as failed and still runs on.
    void RegisterServices(ZBCore::SaveData::SaveDataManager* save) {
        ASSERT_TRUE(Ziroduzi::InitialiseCoreZiroduzi(save, nullptr, {}, nullptr, &m_coreUI,
                                                     &m_network, nullptr, {}, nullptr));
        ASSERT_TRUE(
            Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(m_ads)));
        ASSERT_TRUE(Ziroduzi::InitialiseAnalyticsZiroduzi(&m_analyticsHandler, &m_analytics));
        ASSERT_TRUE(Ziroduzi::InitialiseLocalisationZiroduzi(&m_text));
        ASSERT_TRUE(Ziroduzi::InitialiseMarketZiroduzi(&m_market));
    }
    void RegisterServices() { RegisterServices(&m_save); }

    // The device's reachability, as the network check reads it.
    static void SetOffline(bool offline) {
        Platform::Device::EditProfile([offline](Platform::DeviceProfile& p) {
            p.reachability = offline ? Platform::NetworkReachability::NotReachable
                                     : Platform::NetworkReachability::ReachableViaLocalAreaNetwork;
        });
    }

    // Information pop-ups open on the core canvas.
    static int InfoPopUpsShown() { return ZBCore::UI::PopUpBase::NumPopupsActive(); }

    // Closes them as their close button does.
    static void CloseInfoPopUps() {
        for (auto* popup : Engine::GameObject::FindObjectsOfType<ZBCore::UI::PopUpInfo>())
            popup->OnClosedPopUpPressed();
    }

    ZBCore::SaveData::SaveDataManager m_save;
    ZBCore::Network::NetworkSettingsManager m_network;
    ZBCore::CoreUI m_coreUI;
    ZBLocalisation::TextManager m_text;
    // Belongs to its game object, not to the fixture, so destroying that object ends it. The
    // no-ads test does so and does not use the pointer afterwards.
    CoreTest::RecordingAds* m_ads = nullptr;
    // This one is wired to the journal in SetUp; m_analytics is not, and is examined through its
    // open records.
    TestSupport::RecordingAnalytics m_analyticsHandler;
    TestSupport::RecordingAnalytics m_analytics;
    CoreTest::RecordingMarket m_market;
};

// The rewarded-ad wrapper: what the player sees and which callback the caller gets.
struct RewardCase {
    const char* label;
    // Sets the device's reachability, which the facade looks at before it asks for an ad.
    bool offline;
    VideoResult result;  // what the ads service answers
    bool withFail;       // the caller passes a fail callback
    // Whether the request must show up in the journal at all.
    bool wantAdAsked;
    int wantSuccess;
    // Fail calls counted while the pop-up is still open. The one that comes offline after closing
    // is added by the test, so it is not included here.
    int wantFail;
    // Pop-ups open right after the call, before the test closes them.
    int wantPopUps;
};

void PrintTo(const RewardCase& c, std::ostream* os) {
    *os << c.label;
}

class ZembraRewardAdTest : public ZembraTest, public ::testing::WithParamInterface<RewardCase> {};

// The ads service answers with the preset result inside the call, so the counts can be read
// straight away without running frames.
TEST_P(ZembraRewardAdTest, OutcomeDecidesPopUpAndCallback) {
    const RewardCase& c = GetParam();
    RegisterServices();
    SetOffline(c.offline);
    m_ads->rewardResult = c.result;

    int success = 0;
    int fail = 0;
    // An empty std::function stands for a caller without a fail callback. Calling one would throw
    // std::bad_function_call, so the facade has to test it first.
    Zembra::ShowRewardAd(
        "level_end", [&] { ++success; },
        c.withFail ? std::function<void()>([&] { ++fail; }) : std::function<void()>());

    // IndexOf gives the line's position in the journal and a negative number when it is not there,
    // so the comparison turns it into asked or not asked.
    EXPECT_EQ(CoreTest::IndexOf(Journal::Lines(), "AdsManager.ShowRewardAdAd(level_end)") >= 0,
              c.wantAdAsked);
    EXPECT_EQ(success, c.wantSuccess);
    // Fail comes at once, with the pop-up still open, except offline, where it waits for the
    // pop-up to close.
    EXPECT_EQ(fail, c.wantFail);
    EXPECT_EQ(InfoPopUpsShown(), c.wantPopUps);
    // Closing the pop-up: offline, that is when the caller hears of the failure.
    CloseInfoPopUps();
    // Offline the count goes from 0 to 0 + 1 = 1 on closing. In the failed cases it stays at 1,
    // which shows that closing the pop-up does not report the same failure a second time.
    EXPECT_EQ(fail, c.wantFail + (c.offline && c.withFail ? 1 : 0));
    EXPECT_EQ(success, c.wantSuccess);
}

// The offline case is given a Finished result on purpose: if the ad were asked for, success would
// be 1, so the case shows that the network check comes first. The value 9 stands for an answer the
// facade does not know; it counts as a failure but opens no pop-up.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ZembraRewardAdTest,
    ::testing::Values(RewardCase{.label = "offline: pop-up, no ad, fail only once it closes",
                                 .offline = true,
                                 .result = VideoResult::Finished,
                                 .withFail = true,
                                 .wantAdAsked = false,
                                 .wantSuccess = 0,
                                 .wantFail = 0,
                                 .wantPopUps = 1},
                      RewardCase{.label = "finished: success, no pop-up",
                                 .offline = false,
                                 .result = VideoResult::Finished,
                                 .withFail = true,
                                 .wantAdAsked = true,
                                 .wantSuccess = 1,
                                 .wantFail = 0,
                                 .wantPopUps = 0},
                      RewardCase{.label = "skipped: fail, no pop-up",
                                 .offline = false,
                                 .result = VideoResult::Skipped,
                                 .withFail = true,
                                 .wantAdAsked = true,
                                 .wantSuccess = 0,
                                 .wantFail = 1,
                                 .wantPopUps = 0},
                      RewardCase{.label = "failed: no-ad pop-up and fail at once",
                                 .offline = false,
                                 .result = VideoResult::Failed,
                                 .withFail = true,
                                 .wantAdAsked = true,
                                 .wantSuccess = 0,
                                 .wantFail = 1,
                                 .wantPopUps = 1},
                      RewardCase{.label = "failed without internet: pop-up and fail at once",
                                 .offline = false,
                                 .result = VideoResult::FailedNoInternet,
                                 .withFail = true,
                                 .wantAdAsked = true,
                                 .wantSuccess = 0,
                                 .wantFail = 1,
                                 .wantPopUps = 1},
                      RewardCase{.label = "failed with no fail callback: pop-up only",
                                 .offline = false,
                                 .result = VideoResult::Failed,
                                 .withFail = false,
                                 .wantAdAsked = true,
                                 .wantSuccess = 0,
                                 .wantFail = 0,
                                 .wantPopUps = 1},
                      RewardCase{.label = "skipped with no fail callback: nothing",
                                 .offline = false,
                                 .result = VideoResult::Skipped,
                                 .withFail = false,
                                 .wantAdAsked = true,
                                 .wantSuccess = 0,
                                 .wantFail = 0,
                                 .wantPopUps = 0},
                      RewardCase{.label = "unknown result: no reward",
                                 .offline = false,
                                 .result = static_cast<VideoResult>(9),
                                 .withFail = true,
                                 .wantAdAsked = true,
                                 .wantSuccess = 0,
                                 .wantFail = 1,
                                 .wantPopUps = 0}));

// One counter and the answers expected from calling it repeatedly. The length of the expected list
// also sets the number of calls, so it must not be empty.
struct IncrementCase {
    const char* label;
    const char* subKey;
    int start;  // held before; INT32_MIN: nothing held
    int increment;
    std::vector<int> want;  // the answers of successive calls
};

void PrintTo(const IncrementCase& c, std::ostream* os) {
    *os << c.label;
}

// Adds the parameter to the full fixture, since the counters are kept by the real save manager.
class ZembraIncrementTest : public ZembraTest,
                            public ::testing::WithParamInterface<IncrementCase> {};

TEST_P(ZembraIncrementTest, CountsFromZeroAndKeepsTheSum) {
    const IncrementCase& c = GetParam();
    RegisterServices();
    const char* key = ZBCore::SaveData::BucketUseStats::INTERSTITIALS_WATCHED;
    // The lowest int serves as the mark for nothing held, so a case cannot start from that value.
    if (c.start != std::numeric_limits<int>::min()) Zembra::SetInt(key, c.start, c.subKey);
    std::vector<int> answers;
    for (std::size_t i = 0; i < c.want.size(); ++i)
        answers.push_back(Zembra::IncrementAndSetInt(key, c.subKey, c.increment));
    EXPECT_EQ(answers, c.want);
    // The default of -1 is not the final value of any case, so a counter that was not stored would
    // show.
    EXPECT_EQ(Zembra::GetInt(key, -1, c.subKey), c.want.back());
    // A sub-key makes a separate value: counting under "_level3" must leave the plain key unset,
    // so reading it gives back the default.
    if (*c.subKey) {
        EXPECT_EQ(Zembra::GetInt(key, -1), -1) << "the plain key is another value";
    }
}

// Downwards from 10 by -4 gives 6 and then 2. At the top, 2147483647 + 1 is expected to give
// -2147483648; since signed overflow is undefined in C++, the sum cannot rely on plain int
// addition.
INSTANTIATE_TEST_SUITE_P(
    Counters, ZembraIncrementTest,
    ::testing::Values(IncrementCase{"nothing held", "", std::numeric_limits<int>::min(), 1, {1, 2}},
                      IncrementCase{"by five", "", std::numeric_limits<int>::min(), 5, {5, 10}},
                      IncrementCase{
                          "under a sub-key", "_level3", std::numeric_limits<int>::min(), 1, {1, 2}},
                      IncrementCase{"from a held value, downwards", "", 10, -4, {6, 2}},
                      IncrementCase{"at the top of the range it wraps",
                                    "",
                                    std::numeric_limits<int>::max(),
                                    1,
                                    {std::numeric_limits<int>::min()}}));

// Both calls answer 5, not 5 and then 10: with nowhere to keep the sum, each call counts from zero
// again.
TEST_F(ZembraTest, IncrementWithoutASaveDataManagerAnswersTheIncrement) {
    RegisterServices(nullptr);
    EXPECT_EQ(Zembra::IncrementAndSetInt("interstitials_watched", "", 5), 5);
    EXPECT_EQ(Zembra::IncrementAndSetInt("interstitials_watched", "", 5), 5);
}

TEST_F(ZembraTest, RewardAdOffersAddUpOnTheOneOpenRecord) {
    RegisterServices();
    Zembra::IncreaseRewardAdOfferedCount();
    Zembra::IncreaseRewardAdOfferedCount();
    Zembra::IncreaseRewardAdOfferedCount();

    using ZBAnalytics::Analytics::RewardAdOfferedSchema;
    // Open records are held by type, so three offers must leave one entry, whose own count rises
    // to 3.
    ASSERT_EQ(m_analytics.openByType.size(), 1u);
    auto record = std::dynamic_pointer_cast<RewardAdOfferedSchema>(
        m_analytics.openByType.at(typeid(RewardAdOfferedSchema)));
    // The cast gives null if the entry is of another type, so this has to hold before the record
    // is read.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->OfferedCount(), 3);
    EXPECT_EQ(record->GetEventName(), "ad_reward_offered");

    // Once the record is sent, counting starts again on a new one.
    Ziroduzi::Analytics()->CloseEvent<RewardAdOfferedSchema>();
    Zembra::IncreaseRewardAdOfferedCount();
    // The record is looked up again because the old pointer keeps the closed one alive, with its
    // count still at 3.
    record = std::dynamic_pointer_cast<RewardAdOfferedSchema>(
        m_analytics.openByType.at(typeid(RewardAdOfferedSchema)));
    EXPECT_EQ(record->OfferedCount(), 1);
}

TEST_F(ZembraTest, InterstitialGoesThroughTheToolkitShortcutWhenThereIsOne) {
    RegisterServices();
    int finished = 0;
    // No shortcut is set yet, so the request goes to the ads manager directly, and its end reaches
    // the caller within the call.
    Zembra::ShowInterstitialAd("crash", [&] { ++finished; });
    EXPECT_THAT(Journal::Lines(), ElementsAre("AdsManager.TryToShowInterstitial(crash)"));
    EXPECT_EQ(finished, 1);

    // Emptied so that the check below speaks for the second request alone.
    Journal::Clear();
    std::vector<std::string> asked;
    // Once set, the shortcut receives the location and the callback, and running that callback
    // becomes its job. The facade must not run it as well, which the final count of 2, one for
    // each request, confirms.
    ZBCore::ServiceFactories::Get().showInterstitialShortcut = [&](const std::string& location,
                                                                   std::function<void()> done) {
        asked.push_back(location);
        done();
    };
    Zembra::ShowInterstitialAd("level_restart", [&] { ++finished; });
    EXPECT_THAT(asked, ElementsAre("level_restart"));
    EXPECT_THAT(Journal::Lines(), IsEmpty()) << "the shortcut asks the ads access itself";
    EXPECT_EQ(finished, 2);
}

// With no live ads manager the facade answers at once, so that no caller
// waits for ever: a rewarded video as failed, an interstitial as over, each
// with one log line and no pop-up.
struct NoAdsCase {
    const char* label;
    // The two ways to have no manager differ: either nothing was ever registered, or the
    // registration is there but refers to a destroyed object.
    bool startedUp;  // start-up registered the services, then the manager's object went
};

void PrintTo(const NoAdsCase& c, std::ostream* os) {
    *os << c.label;
}

class ZembraNoAdsTest : public ZembraTest, public ::testing::WithParamInterface<NoAdsCase> {};

TEST_P(ZembraNoAdsTest, AnswersAtOnceWithOneLogLine) {
    if (GetParam().startedUp) {
        RegisterServices();
        // Destroyed at once, so the manager is gone before the next line. The registration itself
        // stays, so the facade has to notice that the object behind it is dead.
        Engine::GameObject::DestroyImmediate(&m_ads->gameObject());
    }
    // Capturing starts after registration, so that log lines from start-up are not counted.
    Platform::LogCapture capture;
    int success = 0;
    int fail = 0;
    int finished = 0;
    Zembra::ShowRewardAd(
        "level_end", [&] { ++success; }, [&] { ++fail; });
    Zembra::ShowRewardAd("level_end", [&] { ++success; });  // no fail action: nothing to call
    Zembra::ShowInterstitialAd("crash", [&] { ++finished; });
    Zembra::ShowInterstitialAd("crash");

    EXPECT_EQ(success, 0);
    // Two rewarded videos were asked for, but just one came with a fail action.
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(InfoPopUpsShown(), 0);
    // Counts the lines that name the operation. The colon ends the name, so an operation whose
    // name merely begins the same way is not counted; each match adds 1 to the sum.
    auto linesAbout = [&](const std::string& operation) {
        int n = 0;
        for (const auto& line : capture.Lines())
            n += line.message.find("Zembra." + operation + ":") != std::string::npos;
        return n;
    };
    EXPECT_EQ(linesAbout("ShowRewardAd"), 2) << "one line a call";
    EXPECT_EQ(linesAbout("ShowInterstitialAd"), 2) << "one line a call";
    // No request reached a recorder, not even in the case where the manager had been registered.
    EXPECT_THAT(Journal::Lines(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Zembra, ZembraNoAdsTest,
                         ::testing::Values(NoAdsCase{"before start-up", false},
                                           NoAdsCase{"manager gone", true}));

TEST_F(ZembraTest, SpecialOffersMayAlwaysShowOverOtherPopUps) {
    RegisterServices();
    // The caller passes just a location. The journal line shows that the facade itself adds the
    // permission to show over other pop-ups.
    EXPECT_TRUE(Zembra::TryToShowSpecialOfferAtLocation("start_screen"));
    EXPECT_THAT(Journal::Lines(),
                ElementsAre("MarketManager.TryToShowSpecialOfferAtLocation(start_screen, over "
                            "pop-ups)"));
}

TEST_F(ZembraTest, LocalisedTextIsTheKeysTextFormattedOrAsItIs) {
    RegisterServices();
    // No language table is loaded yet: every key is missing, with or without arguments.
    EXPECT_EQ(Zembra::GetLocalisedText("Generic.GameName"),
              ZBLocalisation::TextManager::KEY_NOT_FOUND);
    EXPECT_EQ(Zembra::GetLocalisedText("UpgradeButton.Level", {3, 7}),
              ZBLocalisation::TextManager::KEY_NOT_FOUND);
}

// Before start-up registered anything: the defaults, a log line, no crash.
TEST_F(ZembraTest, BeforeStartUpEveryCallAnswersItsDefault) {
    Platform::LogCapture capture;
    // With nothing registered, the caller's own default comes back unchanged.
    EXPECT_EQ(Zembra::GetInt("stats_boot_count", 7), 7);
    EXPECT_EQ(Zembra::GetString("GENDER", "none", "_x"), "none");
    // With nothing held the count starts at zero, so the answer is the increment, just as without
    // a save manager.
    EXPECT_EQ(Zembra::IncrementAndSetInt("total_number_of_plays", "", 3), 3);
    EXPECT_TRUE(Zembra::GetList<std::string>("unlocked_items").empty());
    EXPECT_EQ(Zembra::GetGameSettings(), nullptr);
    // The answers without services do not hold the player back: play is allowed and airplane mode
    // is reported as off.
    EXPECT_TRUE(Zembra::CheckCanPlay());
    EXPECT_FALSE(Zembra::IsInAirplaneMode());
    EXPECT_FALSE(Zembra::TryToShowSpecialOfferAtLocation("start_screen"));
    EXPECT_EQ(Zembra::GetLocalisedText("Generic.GameName", {1}),
              ZBLocalisation::TextManager::KEY_NOT_FOUND);
    // Both callbacks of the video add to one counter, so this shows that exactly one of them ran;
    // ZembraNoAdsTest tells which.
    int calls = 0;
    Zembra::ShowRewardAd(
        "level_end", [&] { ++calls; }, [&] { ++calls; });
    Zembra::ShowInterstitialAd("crash", [&] { ++calls; });
    // These three have no answer to check; they just have to return with no service behind them.
    Zembra::IncreaseRewardAdOfferedCount();
    Zembra::RecordNewPlay();
    Zembra::Save();
    EXPECT_EQ(calls, 2) << "the ads calls answer at once: the video failed, the interstitial over";
    // The log line names the call that came too early, in the form "Zembra.", the method and a
    // colon.
    EXPECT_TRUE(capture.Contains("Zembra.GetInt: called before start-up"));
    EXPECT_TRUE(capture.Contains("Zembra.ShowRewardAd: called before start-up"));
}

}  // namespace
