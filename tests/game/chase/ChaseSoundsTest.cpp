// Each packaged chase's car is heard as it drives: its siren wails from the
// first press of the accelerator (once, however often the player presses),
// the crash has its own sound and silences the siren, a helicopter skip
// sounds it again, and nothing sounds while the car waits at the start.

#include "ChaseTestSupport.h"

#include "core/Zembra.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/CameraTypes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using GameFlowTest::Level;
using Kind = Engine::AudioSystem::Event::Kind;

struct ChaseCase {
    const char* level;
    const char* chase;
};
void PrintTo(const ChaseCase& c, std::ostream* os) {
    *os << c.chase;
}

class ChaseSoundsTest : public ChaseTest::ChaseFixture,
                        public ::testing::WithParamInterface<ChaseCase> {
protected:
    void SetUp() override {
        ChaseFixture::SetUp();
        Engine::RegisterCameraTypes();
        m_gameCanvas =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("GameCanvas");
        m_gameCanvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        m_gameCanvas->AddComponent<Engine::UI::Canvas>();
        Zembra::SetString(BucketGameplay::GENDER, "MALE");
        LevelManager::Instance()->SetPackagedLevels({Level(GetParam().level, 1, GetParam().chase)});
        GameplaySection().skipDrivingGame = false;
    }

    // What the car's objects started and stopped since the last look, as
    // "play Siren AcceleratorDown ChaseLevel/PoliceCar/Sirens/Siren".
    std::vector<std::string> CarSounds() {
        std::vector<std::string> out;
        for (const auto& e : Engine::AudioSystem::Events()) {
            if (e.kind != Kind::Play && e.kind != Kind::Stop) continue;
            if (e.source != "Siren" && e.source != "CrashSound") continue;
            out.push_back(std::string(Engine::AudioSystem::ToString(e.kind)) + " " + e.clip +
                          (e.kind == Kind::Play ? " " + e.cause : ""));
        }
        Engine::AudioSystem::ClearEvents();
        return out;
    }

    Engine::GameObject* m_gameCanvas = nullptr;
};

TEST_P(ChaseSoundsTest, TheSirenWailsFromTheFirstPressUntilTheCrashWhichHasItsOwnSound) {
    GameplayTest::Build<GameManager>(
        "GameManager", R"({"m_canvas": {"ref": "GameCanvas", "component": "UI.Canvas"}})",
        {m_gameCanvas});
    Settle();
    GameManager::Instance()->StartGame(false);
    Settle(5);
    ASSERT_NE(CarManager::Instance()->playersCar(), nullptr);
    EXPECT_TRUE(CarSounds().empty()) << "the car is silent before it drives";

    GameplayEvents::SendAcceleratorIsDownEvent(true);
    Settle(30);
    GameplayEvents::SendAcceleratorIsDownEvent(false);
    Settle(30);
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    Settle(30);
    EXPECT_EQ(
        CarSounds(),
        (std::vector<std::string>{"play Siren AcceleratorDown ChaseLevel/PoliceCar/Sirens/Siren"}));
    const auto* siren = Engine::GameObject::Find("Siren");
    ASSERT_NE(siren, nullptr);
    EXPECT_GT(siren->GetComponent<Engine::AudioSource>()->EffectiveGain(), 0.0f);

    GameplayEvents::SendPlayerCrashedEvent();
    EXPECT_EQ(CarSounds(),
              (std::vector<std::string>{
                  "stop Siren", "play Crash PlayerCrashed ChaseLevel/PoliceCar/CrashSound"}));
    // Skipped by helicopter after the crash, the car goes on with its siren.
    GameplayEvents::SendStartedSkipDrivingMinigameEvent();
    EXPECT_EQ(CarSounds(),
              (std::vector<std::string>{
                  "play Siren StartedSkipDrivingMinigame ChaseLevel/PoliceCar/Sirens/Siren"}));
}

INSTANTIATE_TEST_SUITE_P(Levels, ChaseSoundsTest,
                         ::testing::Values(ChaseCase{"level_1", "Level1Chase"},
                                           ChaseCase{"level_2", "Level2Chase"},
                                           ChaseCase{"level_3", "Level3Chase"}),
                         [](const auto& info) { return std::string(info.param.chase); });

}  // namespace
