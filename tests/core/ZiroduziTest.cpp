/*
 * Exercises the static Ziroduzi registry, in which an Initialise call hands services to one area
 * and that area's accessor then returns an object forwarding to them. Tests register fakes or real
 * managers, call through the accessor, and judge the result by return values, by the fakes' own
 * state or by the lines the fakes leave in the shared Journal. Both the registry and the Journal
 * are static state, so a test depends on starting with no registrations and an empty Journal.
 * Within a test, registration has to come before the accessor is used, because an unregistered
 * area yields null.
 */
#include "RecordingServices.h"
#include "StartupTestSupport.h"

#include "core/GameCore/ZBLoadManager.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/CrossPromotionAccess.h"
#include "core/Ziroduzi/GDPRAccess.h"
#include "core/Ziroduzi/GameCoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "core/Ziroduzi/MarketAccess.h"
#include "core/Ziroduzi/RatingAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/engine/GameObject.h"

#include <gmock/gmock.h>

#include <ostream>

using CoreTest::Journal;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZBCore::Ziroduzi;

namespace {

class ZiroduziTest : public CoreTest::StartupFixture {
protected:
    // The Journal is cleared after the base set-up, so lines written during that set-up are
    // dropped too. Several tests compare the whole Journal or its size, and a leftover line would
    // fail them.
    void SetUp() override {
        StartupFixture::SetUp();
        Journal::Clear();
    }
};

// Each registration: the first services stay, a second registration is ignored.
struct FirstWinsCase {
    // Serves only as the label in test output; the accessor that is exercised is fixed inside the
    // lambda.
    const char* access;
    // Registers twice (first, then second) and says which one the access reaches.
    std::function<std::string()> run;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as FirstWinsCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FirstWinsCase& c, std::ostream* os) {
    *os << c.access;
}

// The fixture already brings in the test base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class ZiroduziFirstWinsTest : public ZiroduziTest,
                              public ::testing::WithParamInterface<FirstWinsCase> {};

// The lambdas check the two return values with EXPECT rather than ASSERT, because a fatal
// assertion needs a function returning void and these return a string.
TEST_P(ZiroduziFirstWinsTest, TheFirstRegistrationWins) {
    EXPECT_EQ(GetParam().run(), "first");
}

// Services declared static inside the lambdas outlive the call, so the pointers handed to the
// registry still point at live objects after run() has returned.
INSTANTIATE_TEST_SUITE_P(
    Registrations, ZiroduziFirstWinsTest,
    ::testing::Values(
        FirstWinsCase{"core",
                      [] {
                          static ZBCore::SaveData::SaveDataManager a;
                          EXPECT_TRUE(Ziroduzi::InitialiseCoreZiroduzi(
                              &a, nullptr, {}, nullptr, nullptr, nullptr, nullptr, {}, nullptr));
                          // The second attempt carries only null and empty services, so had it
                          // replaced the first, the save-data manager read below would no longer
                          // be the address of a.
                          EXPECT_FALSE(Ziroduzi::InitialiseCoreZiroduzi(nullptr, nullptr, {},
                                                                        nullptr, nullptr, nullptr,
                                                                        nullptr, {}, nullptr));
                          return Ziroduzi::Core()->saveDataManager() == &a ? "first" : "second";
                      }},
        FirstWinsCase{"game core",
                      [] {
                          // Two managers are needed because the evidence is which of them counts
                          // the object registered through the accessor: 1 in a and 0 in b means
                          // the first is still in place.
                          static ZBGameCore::ZBLoadManager a, b;
                          EXPECT_TRUE(Ziroduzi::InitialiseGameCoreZiroduzi(&a));
                          EXPECT_FALSE(Ziroduzi::InitialiseGameCoreZiroduzi(&b));
                          // Here a also plays the part of the registered object; its address
                          // merely serves as something to count.
                          Ziroduzi::GameCore()->RegisterObject(&a);
                          return a.registeredCount() == 1 && b.registeredCount() == 0 ? "first"
                                                                                      : "second";
                      }},
        FirstWinsCase{"server",
                      [] {
                          // The two servers get different player IDs, so the ID that comes back
                          // tells which server was asked.
                          static TestSupport::FakeServer a, b;
                          a.playerId = "a";
                          b.playerId = "b";
                          EXPECT_TRUE(Ziroduzi::InitialiseServerZiroduzi(&a, nullptr, nullptr));
                          EXPECT_FALSE(Ziroduzi::InitialiseServerZiroduzi(&b, nullptr, nullptr));
                          return Ziroduzi::Server()->GetPlayerID() == "a" ? "first" : "second";
                      }},
        FirstWinsCase{"analytics",
                      [] {
                          static TestSupport::RecordingAnalytics a, b;
                          EXPECT_TRUE(Ziroduzi::InitialiseAnalyticsZiroduzi(&a, nullptr));
                          EXPECT_FALSE(Ziroduzi::InitialiseAnalyticsZiroduzi(&b, nullptr));
                          return Ziroduzi::Analytics()->handler() == &a ? "first" : "second";
                      }},
        FirstWinsCase{"consent",
                      [] {
                          static CoreTest::RecordingGDPR a, b;
                          EXPECT_TRUE(Ziroduzi::InitialiseGDPRZiroduzi(&a));
                          EXPECT_FALSE(Ziroduzi::InitialiseGDPRZiroduzi(nullptr));
                          return Ziroduzi::GDPR()->DoesGDPRApply() ? "first" : "second";
                      }},
        FirstWinsCase{"cross-promotion",
                      [] {
                          // The display is the second argument of the registration, and the
                          // ambient call returning true is taken as the sign that it was reached.
                          static CoreTest::RecordingCrossPromotionDisplay a;
                          EXPECT_TRUE(Ziroduzi::InitialiseCrossPromotionZiroduzi(nullptr, &a));
                          EXPECT_FALSE(
                              Ziroduzi::InitialiseCrossPromotionZiroduzi(nullptr, nullptr));
                          // The cast gives the null a pointer type, so overload resolution sees an
                          // Engine::Transform* and not a bare nullptr.
                          return Ziroduzi::CrossPromotion()->TryShowCrossPromotionAmbient(
                                     static_cast<Engine::Transform*>(nullptr))
                                     ? "first"
                                     : "second";
                      }},
        FirstWinsCase{"market",
                      [] {
                          static CoreTest::RecordingMarket a;
                          EXPECT_TRUE(Ziroduzi::InitialiseMarketZiroduzi(&a));
                          EXPECT_FALSE(Ziroduzi::InitialiseMarketZiroduzi(nullptr));
                          // Both the direct call and the one through Deprecated() must reach the
                          // same market: 12 coins from the former and "cat" from the latter.
                          return Ziroduzi::Market()->GetBalanceForCurrency("coins") == 12 &&
                                         Ziroduzi::Market()->Deprecated().GetInventoryCategoryCode(
                                             "c") == "cat"
                                     ? "first"
                                     : "second";
                      }},
        FirstWinsCase{"rating",
                      [] {
                          static CoreTest::RecordingRatings a;
                          EXPECT_TRUE(Ziroduzi::InitialiseRatingZiroduzi(&a));
                          EXPECT_FALSE(Ziroduzi::InitialiseRatingZiroduzi(nullptr));
                          // The pop-up call is judged by its trace instead of a result: exactly
                          // one Journal line means the recording service was reached. This relies
                          // on SetUp having emptied the Journal.
                          Ziroduzi::Rating()->TryShowRatingPopUp();
                          return Journal::Lines().size() == 1 ? "first" : "second";
                      }},
        FirstWinsCase{"audio",
                      [] {
                          static ZBAudio::AudioManager a;
                          EXPECT_TRUE(Ziroduzi::InitialiseAudioZiroduzi(&a));
                          EXPECT_FALSE(Ziroduzi::InitialiseAudioZiroduzi(nullptr));
                          return Ziroduzi::Audio()->SFXEnabled() ? "first" : "second";
                      }},
        FirstWinsCase{
            "ads",
            [] {
                // The ads manager is a component, so it is created on a game object instead of as
                // a static, and it is registered through an Engine::Ref.
                auto* a = Engine::GameObject::Create("A")->AddComponent<CoreTest::RecordingAds>();
                EXPECT_TRUE(
                    Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(a)));
                // The braces make an empty reference, the counterpart of the null pointers used in
                // other cases.
                EXPECT_FALSE(Ziroduzi::InitialiseAdsZiroduzi({}));
                return Ziroduzi::Ads()->IsAdShowing() ? "first" : "second";
            }},
        FirstWinsCase{"haptics", [] {
                          auto* a = Engine::GameObject::Create("Haptics")
                                        ->AddComponent<ZBHaptics::HapticsManager>();
                          EXPECT_TRUE(Ziroduzi::InitialiseHapticsZiroduzi(a));
                          EXPECT_FALSE(Ziroduzi::InitialiseHapticsZiroduzi({}));
                          // Without a save-data manager the switch reads its default (on).
                          return Ziroduzi::Haptics()->GetEnabled() ? "first" : "second";
                      }}));

// Accessors return null before registration, not an object with default answers, so a caller that
// may run early has to test the pointer first.
TEST_F(ZiroduziTest, EveryAccessIsEmptyUntilRegistered) {
    EXPECT_EQ(Ziroduzi::Ads(), nullptr);
    EXPECT_EQ(Ziroduzi::Analytics(), nullptr);
    EXPECT_EQ(Ziroduzi::Audio(), nullptr);
    EXPECT_EQ(Ziroduzi::Core(), nullptr);
    EXPECT_EQ(Ziroduzi::CrossPromotion(), nullptr);
    EXPECT_EQ(Ziroduzi::GDPR(), nullptr);
    EXPECT_EQ(Ziroduzi::GameCore(), nullptr);
    EXPECT_EQ(Ziroduzi::GameSettings(), nullptr);
    EXPECT_EQ(Ziroduzi::Haptics(), nullptr);
    EXPECT_EQ(Ziroduzi::Localisation(), nullptr);
    EXPECT_EQ(Ziroduzi::Market(), nullptr);
    EXPECT_EQ(Ziroduzi::Rating(), nullptr);
    EXPECT_EQ(Ziroduzi::Server(), nullptr);
}

TEST_F(ZiroduziTest, TheCoreAccessAnswersDefaultsForUnownedKeysAndWithoutASaveManager) {
    ZBCore::SaveData::SaveDataManager save;
    // The save manager is initialised with null, and that is enough for the reads and writes of
    // owned keys further down.
    save.Initialise(nullptr);
    ASSERT_TRUE(Ziroduzi::InitialiseCoreZiroduzi(&save, nullptr, {}, nullptr, nullptr, nullptr,
                                                 nullptr, {}, nullptr));
    auto* core = Ziroduzi::Core();
    // The caller's fallback of 7 comes back for a key no bucket owns. It still comes back after 3
    // is written, which shows that such a write leaves no trace for later reads.
    EXPECT_EQ(core->GetInt("no_bucket_owns_this", 7), 7);
    core->SetInt("no_bucket_owns_this", 3);
    EXPECT_EQ(core->GetInt("no_bucket_owns_this", 7), 7) << "the write is dropped";
    // The same third argument is given to the write and to the read. The read's fallback is 0, so
    // an answer of 1 can only be the stored value.
    core->SetInt("agreed_", 1, "abc");
    EXPECT_EQ(core->GetInt("agreed_", 0, "abc"), 1);
    // Five billion is above the 32-bit maximum of 2,147,483,647, so narrowing anywhere on the way
    // in or out would change the number.
    core->SetLong("stats_install_time", 5'000'000'000);
    EXPECT_EQ(core->GetLong("stats_install_time", 0), 5'000'000'000);

    // Since the first registration wins, the registry must be reset before the core can be
    // registered again; otherwise the next call would return false and the ASSERT would end the
    // test.
    Ziroduzi::Reset();
    ASSERT_TRUE(Ziroduzi::InitialiseCoreZiroduzi(nullptr, nullptr, {}, nullptr, nullptr, nullptr,
                                                 nullptr, {}, nullptr));
    // The pointer is fetched again because the earlier one belongs to the registration that was
    // just reset.
    core = Ziroduzi::Core();
    // This key held 1 a moment ago. With no save manager registered the fallback of 7 is returned,
    // so nothing carries over from the first half.
    EXPECT_EQ(core->GetInt("agreed_", 7, "abc"), 7);
    EXPECT_EQ(core->GetString("k", "d"), "d");
    EXPECT_TRUE(core->GetBool("k", true));
    EXPECT_FLOAT_EQ(core->GetFloat("k", 1.5f), 1.5f);
    EXPECT_THAT(core->GetList<std::string>("k"), IsEmpty());
    core->SetInt("agreed_", 1, "abc");  // nothing to write to: nothing happens
    core->SaveBucketData();
    // Neither the write nor the save above may leave a GDPR entry in the preferences.
    EXPECT_FALSE(Platform::Prefs::HasKey("GDPR"));
    // With the other services null too, device and cache queries answer with an empty optional or
    // false. The connection check is the exception: it answers true, so a missing service does not
    // keep the player out.
    EXPECT_FALSE(core->DeviceGetRegion().has_value());
    EXPECT_FALSE(core->IsResourceCached("https://cdn/x"));
    EXPECT_FALSE(core->GetCachedResource("https://cdn/x").has_value());
    EXPECT_FALSE(core->GetMouseButtonDown(0));
    EXPECT_TRUE(core->CheckForConnectionToPlay());
}

TEST_F(ZiroduziTest, AnAdsManagerWhoseObjectIsGoneAnswersNoAndCallsNothingBack) {
    auto* object = Engine::GameObject::Create("AdsManager");
    auto* ads = object->AddComponent<CoreTest::RecordingAds>();
    ASSERT_TRUE(Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(ads)));
    // A true answer while the object lives gives the later false its meaning: the change comes
    // from destroying the object.
    EXPECT_TRUE(Ziroduzi::Ads()->CanShowRewardAd("level_end"));

    // Destruction takes effect at once, so object and ads must not be used below this point. The
    // registration itself stays: Ads() is still non-null and its methods have to cope with the
    // dead reference.
    Engine::GameObject::DestroyImmediate(object);
    EXPECT_FALSE(Ziroduzi::Ads()->CanShowRewardAd("level_end"));
    EXPECT_FALSE(Ziroduzi::Ads()->CanShowInterstitialAd("level_end"));
    EXPECT_FALSE(Ziroduzi::Ads()->IsAdShowing());
    bool called = false;
    // With the manager gone neither callback is run, not even to report failure, so code that
    // waits for one of them to continue would wait forever.
    Ziroduzi::Ads()->ShowRewardAd("level_end", [&](auto) { called = true; });
    Ziroduzi::Ads()->ShowInterstitialAd("level_end", [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_THAT(Journal::Lines(), IsEmpty());
}

TEST_F(ZiroduziTest, AccessesForwardWithTheirArgumentsInTheServicesOrder) {
    // These services live on the stack and are registered by address, so the accessors may use
    // them only until this test ends.
    TestSupport::FakeServer server;
    CoreTest::RecordingClientAB clientAB;
    TestSupport::RecordingAnalytics handler;
    TestSupport::RecordingAnalytics manager;
    // The name given here becomes the prefix of the fake's Journal lines, which keeps the two
    // analytics fakes apart although they share a type.
    CoreTest::Journaled(server, "Server");
    CoreTest::Journaled(handler, "AnalyticsHandler");
    CoreTest::Journaled(manager, "AnalyticsManager");
    Ziroduzi::InitialiseServerZiroduzi(&server, &clientAB, nullptr);
    Ziroduzi::InitialiseAnalyticsZiroduzi(&handler, &manager);

    EXPECT_EQ(Ziroduzi::Server()->AddRequest(nullptr, "bank", {}, {}), "key-1");
    ASSERT_EQ(server.queued.size(), 1u);
    EXPECT_EQ(server.queued[0].groupId, "bank");
    Ziroduzi::Server()->WriteOutCache();
    EXPECT_TRUE(Ziroduzi::Server()->GetHasAuthPlayer());
    EXPECT_EQ(Ziroduzi::Server()->GetInstallID(), "install-1");
    EXPECT_EQ(Ziroduzi::Server()->GetPlatformID(), "android");
    EXPECT_EQ(Ziroduzi::Server()->GetClientABGroupIDFromTestID("t1"), "group-of-t1");
    // The player ID is emptied on the server after registration, and the answer turns to false.
    // The access therefore asks the server at each call and keeps no earlier answer.
    server.playerId.clear();
    EXPECT_FALSE(Ziroduzi::Server()->GetHasAuthPlayer());

    // Progression and player ID go to the handler, the first argument of the registration, while
    // AddEventWithKey goes to the manager, the second. The prefixes below confirm the split.
    Ziroduzi::Analytics()->SendProgressionEvent(3, 1,
                                                ZBCore::Services::IAnalyticsHandler::LEVEL_PROGRESS,
                                                ZBCore::Services::IAnalyticsHandler::COMPLETE);
    Ziroduzi::Analytics()->SetPlayerID("p-2");
    EXPECT_EQ(Ziroduzi::Analytics()->AddEventWithKey(nullptr), 7);
    // All the fakes write to one Journal, so this checks the order across services as well as the
    // arguments. The ID getters leave no line, which is why only five calls appear.
    EXPECT_THAT(Journal::Lines(),
                ElementsAre("Server.queue (no request)", "Server.write-out",
                            "AnalyticsHandler.progression 3,1,COMPLETE,-1",
                            "AnalyticsHandler.user p-2", "AnalyticsManager.open record (none) 7"));
}

TEST_F(ZiroduziTest, TheProgressManagerCountsStagesAndLevelsThroughTheAccesses) {
    ZBCore::SaveData::SaveDataManager save;
    save.Initialise(nullptr);
    TestSupport::RecordingAnalytics handler;
    CoreTest::Journaled(handler, "AnalyticsHandler");
    // The progress manager stores its counters through the core access and reports through
    // analytics, so both are registered before it is used.
    Ziroduzi::InitialiseCoreZiroduzi(&save, nullptr, {}, nullptr, nullptr, nullptr, nullptr, {},
                                     nullptr);
    Ziroduzi::InitialiseAnalyticsZiroduzi(&handler, nullptr);
    ZBGameCore::ZBLoadManager load;
    Ziroduzi::InitialiseGameCoreZiroduzi(&load);
    auto& progress = Ziroduzi::GameCore()->ProgressManager();

    // The argument is the number of stages in the level. With 3, the first call only moves the
    // stage on, while the second raises the level to 1 and puts the stage back to 0.
    EXPECT_FALSE(progress.CompleteStage(3));  // stage 0 -> 1
    EXPECT_TRUE(progress.CompleteStage(3));   // 1 -> 2: 2 + 1 >= 3 completes the level
    EXPECT_EQ(progress.GetCurrentLevel(), 1);
    EXPECT_EQ(progress.GetCurrentStage(), 0);
    // Read straight from the save manager, to show that the level index is stored there and not
    // just held in memory.
    EXPECT_EQ(save.GetInt("progress_manager_level_index"), 1);
    EXPECT_TRUE(progress.CompleteStage()) << "level size 1 completes every time";
    progress.FailStage();
    // Each event carries the level and stage as they were before the step: 0,0 and 0,1 for the
    // first level, then 1,0. The failure at 2,0 shows that the call without a size had raised the
    // level again.
    EXPECT_THAT(Journal::Lines(), ElementsAre("AnalyticsHandler.progression 0,0,COMPLETE,-1",
                                              "AnalyticsHandler.progression 0,1,COMPLETE,-1",
                                              "AnalyticsHandler.progression 1,0,COMPLETE,-1",
                                              "AnalyticsHandler.progression 2,0,FAIL,-1"));
}

TEST_F(ZiroduziTest, TheLoadGateClosesOnlyWhenTheLastObjectUnregisters) {
    ZBGameCore::ZBLoadManager load;
    Ziroduzi::InitialiseGameCoreZiroduzi(&load);
    int closed = 0;
    ZBGameCore::Events::ZBLoadEvents::LoadScreenClosedEvent.Subscribe(
        ZBCore::Events::SubscriberId::Key(this), [&] { ++closed; });
    // Only the addresses matter, as identities for the gate; the values are never read.
    int a = 0, b = 0;
    Ziroduzi::GameCore()->RegisterObject(&a);
    // Registering the same object again adds nothing, so the count below is 2 for three calls. A
    // single unregistration is then enough to remove a.
    Ziroduzi::GameCore()->RegisterObject(&a);
    Ziroduzi::GameCore()->RegisterObject(&b);
    EXPECT_EQ(load.registeredCount(), 2u);
    Ziroduzi::GameCore()->UnregisterObject(&a);
    EXPECT_EQ(closed, 0);
    Ziroduzi::GameCore()->UnregisterObject(&b);
    EXPECT_EQ(closed, 1);
    Ziroduzi::GameCore()->UnregisterObject(&b);  // gone already: nothing changes
    int never = 0;
    Ziroduzi::GameCore()->UnregisterObject(&never);
    // The list was empty before both of these calls, so the count stays at 1: the event marks the
    // change to empty, not the empty state.
    EXPECT_EQ(closed, 1);
    // A later object's unregistration empties the list again: that is a change, and it is told.
    Ziroduzi::GameCore()->RegisterObject(&a);
    Ziroduzi::GameCore()->UnregisterObject(&a);
    EXPECT_EQ(closed, 2);
}

}  // namespace
