// The fixture chase played headless through the game's own flow: the start
// screen over the chase, the game screen, the accelerator held to the end
// trigger; the auto-drive setting; a crash into another road's traffic; the
// end trigger's measure.

#include "ChaseTestSupport.h"

#include "core/Zembra.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/EndOfLevelTrigger.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "gameplay/economy/GameProgressManager.h"
#include "platform/device/Resources.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using GameFlowTest::Level;
using ::testing::Contains;

// Play() takes a test to a running level, and the counters raised by the event handlers tell what
// happened there. The chase is read from a scene overlay that lives only as long as the test.
class FixtureChaseTest : public ChaseTest::ChaseFixture {
protected:
    void SetUp() override {
        ChaseFixture::SetUp();
        m_root = ChaseTest::SceneOverlay("FixtureChase.json");
        Platform::Resources::SetRoot(m_root);
        m_gameCanvas =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("GameCanvas");
        m_gameCanvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        m_gameCanvas->AddComponent<Engine::UI::Canvas>();
        Zembra::SetString(BucketGameplay::GENDER, "MALE");
        LevelManager::Instance()->SetPackagedLevels(
            {Level("level_1", 1, "FixtureChase", "Level1Police")});
        // The default for these tests; the auto-drive test turns it on before it calls Play().
        GameplaySection().skipDrivingGame = false;
        using ZBCore::Events::SubscriberId;
        // Each handler has its own number beside the fixture's address (10, 11, 12), which keeps
        // the three subscriptions apart.
        GameplayEvents::PlayerReachedEndOfLevelEvent.Subscribe(SubscriberId::Key(this, 10),
                                                               [this] { ++reachedEnd; });
        GameplayEvents::LevelComplete.Subscribe(SubscriberId::Key(this, 11),
                                                [this] { ++levelComplete; });
        GameplayEvents::PlayerCrashedEvent.Subscribe(SubscriberId::Key(this, 12),
                                                     [this] { ++crashed; });
    }
    void TearDown() override {
        // The base class tears down first, while the directory that serves as resource root is
        // still on disk.
        ChaseFixture::TearDown();
        std::error_code ignored;
        // With the error code overload a failed removal does not throw, so leftover files cannot
        // fail a test.
        fs::remove_all(m_root, ignored);
    }

    // The start screen over the chase, then the game screen: the level started.
    CarPlayer& Play() {
        // The canvas reference is resolved by the name GameCanvas, so the object made in SetUp has
        // to exist already.
        GameplayTest::Build<GameManager>(
            "GameManager", R"({"m_canvas": {"ref": "GameCanvas", "component": "UI.Canvas"}})",
            {m_gameCanvas});
        Settle();
        GameManager::Instance()->StartGame(false);
        Settle(5);
        CarPlayer* car = CarManager::Instance()->playersCar();
        EXPECT_NE(car, nullptr);
        return *car;
    }

    static Engine::GameObject& Object(const char* name) {
        Engine::GameObject* object = Engine::GameObject::Find(name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }

    // Counts whole-line matches, so an entry written twice shows up, where Contains would accept
    // it. The journal is read after JournalFlow() has been called.
    long Count(const std::string& line) const {
        return std::count(journal.begin(), journal.end(), line);
    }

    fs::path m_root;
    Engine::GameObject* m_gameCanvas = nullptr;
    // Counts rather than flags: a finish or a crash reported twice has to fail a test.
    int reachedEnd = 0;
    int levelComplete = 0;
    int crashed = 0;
};

TEST_F(FixtureChaseTest, HoldingTheAcceleratorReachesTheEndAndMovesOnToThePoliceScene) {
    JournalFlow();
    CarPlayer& car = Play();
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    // At most 1800 frames, 30 s at 60 frames a second. If the limit runs out, levelComplete is
    // still 0 and the checks below fail.
    RunUntil([&] { return levelComplete > 0; }, 60 * 30);

    EXPECT_EQ(Count("interstitial driving_win"), 1);
    EXPECT_EQ(reachedEnd, 1);
    EXPECT_EQ(levelComplete, 1);
    // The car is looked at before the next Settle(), because the chase and its car go when the
    // police scene takes over.
    EXPECT_EQ(car.state(), CarPlayer::State::END_SEQUENCE);
    EXPECT_FALSE(car.collider()->enabled());
    EXPECT_EQ(crashed, 0);
    // Gives the police scene time to load, and a second finish time to show itself in the counter.
    Settle();
    EXPECT_EQ(levelComplete, 1) << "one finish only";
    EXPECT_EQ(ZBGameplay::GameProgressManager::Instance()->CurrentStage(), 1);
    EXPECT_TRUE(LevelManager::Instance()->PoliceSceneLoadingOrLoaded());
    EXPECT_THAT(journal, Contains("loaded Level1Police"));
}

TEST_F(FixtureChaseTest, AutoDriveDrivesOnWithoutReachingTheEnd) {
    GameplaySection().skipDrivingGame = true;
    JournalFlow();
    // A Ref and not a plain reference: it turns false once the car is destroyed, which the end of
    // this test checks.
    const Engine::Ref<CarPlayer> car(&Play());
    const float start = car->DistanceAlongTrack();
    Seconds(0.5);
    // No accelerator event was sent, so the car is pressing by itself.
    EXPECT_TRUE(car->PressingAccelerate());
    EXPECT_GT(car->DistanceAlongTrack(), start);
    EXPECT_TRUE(car->rigidbody()->isKinematic());
    EXPECT_FALSE(car->collider()->enabled());
    // The screen moves on to the police scene while the car still drives.
    RunUntil([] { return LevelManager::Instance()->PoliceSceneLoaded(); }, 60 * 30);
    EXPECT_THAT(journal, Contains("loaded Level1Police"));
    EXPECT_FALSE(car) << "went with the chase";
    // The police scene came without either event, so the move did not depend on the car finishing.
    EXPECT_EQ(reachedEnd, 0);
    EXPECT_EQ(levelComplete, 0);
}

struct TrafficCase {
    const char* name;
    const char* object;  // put in front of the player car
    // Also serves as a flag: above 0 the car must be crashed and its body no longer kinematic.
    int crashes;
    // Compared with the running total, with no earlier count taken off, so a heavy pulse before
    // the contact would count too.
    long heavyPulses;
};
// GoogleTest finds this by overload and prints the case's name in place of the raw bytes of the
// struct.
void PrintTo(const TrafficCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes only the parameter interface, since FixtureChaseTest already brings the test base class;
// TestWithParam would bring in a second one.
class TrafficContactTest : public FixtureChaseTest,
                           public ::testing::WithParamInterface<TrafficCase> {};

TEST_P(TrafficContactTest, OnlyAnotherRoadsCarCrashesThePlayer) {
    const TrafficCase& c = GetParam();
    CarPlayer& car = Play();
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    Seconds(0.5);
    // Placed just ahead, across the lane: the car drives into it.
    Engine::GameObject& other = Object(c.object);
    // The road runs along z, so 3 more in z is straight ahead, while x and y stay the car's own.
    other.transform().SetPosition(car.transform().position() + Engine::Vector3(0, 0, 3));
    Seconds(1.5);
    EXPECT_EQ(crashed, c.crashes);
    EXPECT_EQ(car.IsCrashed(), c.crashes > 0);
    EXPECT_EQ(Pulses(ZBHaptics::HapticsManager::HEAVY), c.heavyPulses);
    if (c.crashes) {
        EXPECT_FALSE(car.rigidbody()->isKinematic());
    }
}

// Both objects are placed the same way, so the difference in outcome comes from the object alone.
// The names become part of the test names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Cases, TrafficContactTest,
                         ::testing::Values(TrafficCase{"AnotherRoadsCar", "Traffic", 1, 15},
                                           TrafficCase{"TaggedButNoCar", "Wreck", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FixtureChaseTest, TheEndTriggerMeasuresTheTrackAndSearchesOnlyWhenMoved) {
    Play();
    auto& trigger = *Object("End").GetComponent<EndOfLevelTrigger>();
    const ChaseLevel* level = GameManager::Instance()->CurrentChaseLevel();
    ASSERT_NE(level, nullptr);
    // Beside the straight road at 280: the route ends 280 along.
    EXPECT_NEAR(trigger.TrackLength(), 280.0f, 0.5f);
    EXPECT_FLOAT_EQ(level->TraversableTrackLength(), trigger.TrackLength());
    // The starting count is whatever the level's start needed; the checks below only look at what
    // is added to it.
    const auto searches = trigger.SearchCount();
    Seconds(0.5);
    EXPECT_EQ(trigger.SearchCount(), searches) << "nothing moved";
    // 10 to the side of the road and 140 along it: the sideways part must not add to the length.
    trigger.transform().SetPosition({10, 0, 140});
    host.Step();
    EXPECT_EQ(trigger.SearchCount(), searches + 1);
    EXPECT_NEAR(trigger.TrackLength(), 140.0f, 0.5f);
    // The road moved: searched again, and the same road point is further on.
    Object("Road").transform().SetPosition({0, 0, -20});
    host.Step();
    EXPECT_EQ(trigger.SearchCount(), searches + 2);
    // The trigger stayed at z 140 while the road's start went to -20, so it is now 140 + 20 = 160
    // along.
    EXPECT_NEAR(trigger.TrackLength(), 160.0f, 0.5f);
}

TEST_F(FixtureChaseTest, TheProgressBarReadsThePlayerCarsPlace) {
    CarPlayer& car = Play();
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    Seconds(1.0);
    // Makes sure the car has moved, or the comparison below could pass with two zeros.
    EXPECT_GT(car.DistanceAlongTrack(), 0.0f);
    EXPECT_FLOAT_EQ(ChaseLevel::PlayerTrackPosition(), car.DistanceAlongTrack());
}

}  // namespace
