// The fixture police scene played as a player plays it: the game screen
// back into the scene of the fixture level's three decisions, every choice
// taken through its real button (a tap where it is drawn), with recording
// ads and noting haptics. The stages' choices, the fail panel's continue,
// the end of the story, and a run with the taser.

#include "StoryTestSupport.h"

#include "core/Haptics/HapticsManager.h"
#include "core/Localisation/TextManager.h"
#include "game/chase/ChaseTestSupport.h"
#include "game/flow/Layers.h"
#include "game/police/ChoiceButton.h"
#include "game/police/ChoicePanel.h"
#include "game/police/ObjectStateCopy.h"
#include "game/police/TaserCameraController.h"
#include "game/police/TaserCop.h"
#include "game/tools/DebugSettingsManager.h"
#include "platform/camera/CameraTypes.h"
#include "platform/device/Log.h"
#include "platform/engine/LayerMask.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/ui/EventSystem.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using HapticType = ZBHaptics::HapticsManager::HapticType;
using PlayState = Engine::TimelinePlayer::PlayState;

class PoliceSceneRun : public StoryTest::StoryFixture {
protected:
    void SetUp() override {
        StoryFixture::SetUp();
        Engine::RegisterPhysicsTypes();
        Engine::RegisterCameraTypes();
        Layers::RegisterLayerNames();
        m_texts.Initialise();
        ZBCore::Ziroduzi::InitialiseLocalisationZiroduzi(&m_texts);
        auto* haptics =
            Engine::GameObject::Create("Haptics")->AddComponent<ZBHaptics::HapticsManager>();
        haptics->Initialise(std::make_unique<ChaseTest::NotingHaptics>(hapticKinds));
        ZBCore::Ziroduzi::InitialiseHapticsZiroduzi(
            Engine::Ref<ZBHaptics::HapticsManager>(haptics));
    }
    void TearDown() override {
        Engine::LayerMask::Reset();
        StoryFixture::TearDown();
    }

    // The game screen over the fixture scene, the first choices up.
    void Enter() {
        ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
        ASSERT_NE(Panel(), nullptr) << "no choice panel on the game screen";
    }

    static ChoicePanel* Panel() { return Engine::GameObject::FindObjectOfType<ChoicePanel>(); }
    static Engine::GameObject* Group(int stage) {
        return Panel()->stageButtons().at(static_cast<std::size_t>(stage)).Get();
    }
    static std::vector<int> ShownGroups() {
        std::vector<int> shown;
        for (int i = 0; i < static_cast<int>(Panel()->stageButtons().size()); ++i)
            if (Group(i)->activeInHierarchy()) shown.push_back(i);
        return shown;
    }
    static ChoiceButton* ButtonAt(int stage, int child) {
        return Group(stage)->transform().GetChild(child)->gameObject().GetComponent<ChoiceButton>();
    }
    static ChoiceButton* ButtonFor(int stage, Stage::StagePassStates state) {
        for (int i = 0; i < Group(stage)->transform().childCount(); ++i)
            if (ButtonAt(stage, i)->passState() == state) return ButtonAt(stage, i);
        return nullptr;
    }
    static bool TaserOffered() { return Panel()->taserButton()->activeInHierarchy(); }

    // A tap in the middle of the object as drawn: a press, then a release.
    void Tap(const Engine::GameObject& object) {
        const Engine::Vector2 at = Engine::UI::EventSystem::CenterOf(object);
        Engine::UI::EventSystem::QueuePointerDown(at);
        host.Step();
        Engine::UI::EventSystem::QueuePointerUp(at);
        host.Step();
    }

    long Pulses(HapticType type) const {
        return std::count(hapticKinds.begin(), hapticKinds.end(), static_cast<int>(type));
    }
    long Asked(const std::string& line) const {
        return std::count(journal.begin(), journal.end(), line);
    }
    static bool OnTop(const char* screen) { return TopScreen() == screen; }

    // Passes stages until `stage` waits for its choice.
    void PassTo(int stage) {
        while (LevelRoot::Instance()->currentStage() < stage) {
            const int before = timelineFinished;
            Tap(ButtonFor(LevelRoot::Instance()->currentStage(), Stage::NEXT_STAGE)->gameObject());
            RunUntil([&] { return timelineFinished > before; }, 80);
        }
    }

    std::vector<int> hapticKinds;

private:
    ZBLocalisation::TextManager m_texts;
};

// What each stage offers once its idle ends: the group's order and the taser.
struct StageCase {
    int stage;
    bool reversed;  // the fail button first
    bool taser;
};

const StageCase STAGES[] = {{0, false, false}, {1, false, true}, {2, true, false}};

// Three passes through the real buttons: each group is hidden until the
// story waits at its stage (the first idle's end, then each pass's end), each press gives the light
// haptics and asks for the stage-won interstitial, and the last one ends the story.
TEST_F(PoliceSceneRun, ThreePassesThroughTheButtonsEndTheStory) {
    Platform::LogCapture capture;
    Enter();
    for (const StageCase& c : STAGES) {
        SCOPED_TRACE("stage " + std::to_string(c.stage + 1));
        EXPECT_TRUE(ShownGroups().empty()) << "before the story waits";
        EXPECT_FALSE(TaserOffered());
        WaitForChoices();
        EXPECT_EQ(ShownGroups(), std::vector<int>{c.stage});
        EXPECT_EQ(ButtonAt(c.stage, 0)->passState(), c.reversed ? Stage::FAIL : Stage::NEXT_STAGE);
        EXPECT_EQ(TaserOffered(), c.taser);

        const long light = Pulses(HapticType::LIGHT);
        const long won = Asked("interstitial story_mode_stage_won");
        Tap(ButtonFor(c.stage, Stage::NEXT_STAGE)->gameObject());
        EXPECT_EQ(Asked("interstitial story_mode_stage_won"), won + 1);
        EXPECT_TRUE(ShownGroups().empty()) << "the choice hides its group";
        Seconds(0.75);  // the burst is over, the pass timeline not yet
        EXPECT_TRUE(ShownGroups().empty());
        EXPECT_EQ(Pulses(HapticType::LIGHT) - light, 8);
        EXPECT_EQ(Pulses(HapticType::MEDIUM), 0);
        EXPECT_EQ(LevelRoot::Instance()->currentStage(), c.stage + 1);
    }
    RunUntil([] { return OnTop("LevelCompleteScreen"); }, 80);
    EXPECT_EQ(Asked("interstitial story_mode_finished"), 1);
    EXPECT_TRUE(OnTop("LevelCompleteScreen")) << TopScreen();

    std::vector<std::string> warnings;
    for (const auto& line : capture.Lines())
        if (line.level != Platform::LogLevel::Info &&
            (line.category == "anim" || line.category == "police" ||
             line.message.find("FixturePolice") != std::string::npos))
            warnings.push_back(line.message);
    EXPECT_THAT(warnings, ::testing::IsEmpty()) << "the scene loads and plays without a complaint";
}

void PrintTo(const StageCase& c, std::ostream* os) {
    *os << "stage " << c.stage + 1;
}

class PoliceSceneFail : public PoliceSceneRun, public ::testing::WithParamInterface<StageCase> {};

// A fail through its button: the medium haptics, the stage-lost
// interstitial, the fail panel at the fail timeline's end; its continue
// (the video finishes) rewinds the stage and offers the same choices again.
TEST_P(PoliceSceneFail, AFailShowsThePanelAndContinueOffersTheStageAgain) {
    const StageCase& c = GetParam();
    Enter();
    WaitForChoices();
    PassTo(c.stage);
    const long medium = Pulses(HapticType::MEDIUM);
    Engine::GameObject* panel = SceneObject("UI/WastedStoryPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->activeSelf());

    Tap(ButtonFor(c.stage, Stage::FAIL)->gameObject());
    EXPECT_EQ(Asked("interstitial story_mode_stage_lost"), 1);
    Seconds(1.6);
    EXPECT_EQ(Pulses(HapticType::MEDIUM) - medium, 15);
    EXPECT_TRUE(panel->activeSelf()) << "the fail timeline's end shows the panel";
    EXPECT_TRUE(ShownGroups().empty());

    Engine::Transform* button = panel->transform().Find("Panel/ContinueButton");
    ASSERT_NE(button, nullptr);
    const int before = timelineFinished;
    Tap(button->gameObject());
    RunUntil([&] { return timelineFinished > before; }, 40);
    EXPECT_FALSE(panel->activeSelf());
    Engine::TimelinePlayer* fail = Controller().currentTimeline();
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->gameObject().name(), "Stage" + std::to_string(c.stage + 1) + "-Fail");
    EXPECT_EQ(fail->state(), PlayState::Paused);
    EXPECT_DOUBLE_EQ(fail->time(), 0.0) << "rewound to the fail timeline's start";
    EXPECT_EQ(ShownGroups(), std::vector<int>{c.stage}) << "the same choices again";
    EXPECT_EQ(TaserOffered(), c.taser);
    EXPECT_EQ(LevelRoot::Instance()->currentStage(), c.stage);

    Seconds(1.0);  // the cover fades; the stage then plays on as before
    Tap(ButtonFor(c.stage, Stage::NEXT_STAGE)->gameObject());
    EXPECT_EQ(LevelRoot::Instance()->currentStage(), c.stage + 1);
}

INSTANTIATE_TEST_SUITE_P(Stages, PoliceSceneFail, ::testing::ValuesIn(STAGES),
                         [](const auto& info) {
                             return "Stage" + std::to_string(info.param.stage + 1);
                         });

// The taser with the ads switched off: taser mode hangs the weapon on the
// camera and shows the reticule; a shot past the driver misses, a shot
// after aiming at it hits, and the level completes once, although the
// partner cop's tase writes its ticket too.
TEST_F(PoliceSceneRun, TheTaserAimedAtTheDriverHitsAndCompletesTheLevelOnce) {
    if (DebugSettingsManager::Instance()->adsEnabled())
        DebugSettingsManager::Instance()->ToggleAds();
    Enter();
    WaitForChoices();
    PassTo(1);
    Seconds(2.0);  // the driver's walk is over
    ASSERT_TRUE(TaserOffered());
    int hits = 0;
    GameplayEvents::TaserHitTargetEvent.Subscribe(ZBCore::Events::SubscriberId::Key(this, 30),
                                                  [&] { ++hits; });

    Tap(*Panel()->taserButton());
    RunUntil([&] { return taserActivated > 0; }, 40);
    ASSERT_EQ(taserActivated, 1);
    host.Step();
    Engine::GameObject* reticule = SceneObject("GameScreen/TaserReticule");
    ASSERT_NE(reticule, nullptr);
    EXPECT_TRUE(reticule->activeInHierarchy());
    Engine::GameObject* camera = Engine::GameObject::Find("Main Camera");
    ASSERT_NE(camera, nullptr);
    auto* taser = Engine::GameObject::FindObjectOfType<TaserCop>();
    ASSERT_NE(taser, nullptr);
    EXPECT_EQ(taser->transform().parent(), &camera->transform()) << "the weapon on the camera";
    Engine::GameObject* shoot = SceneObject("GameScreen/TaserReticule/PanelTaser/ShootButton");
    ASSERT_NE(shoot, nullptr);

    Tap(*shoot);  // the camera looks left of the driver
    Seconds(0.2);
    EXPECT_EQ(hits, 0) << "a miss";

    auto* aim = camera->GetComponent<TaserCameraController>();
    ASSERT_NE(aim, nullptr);
    for (int i = 0; i < 14; ++i) {
        aim->ControlChanged({1, 0});
        host.Step();
    }
    Tap(*shoot);
    EXPECT_EQ(hits, 1);
    EXPECT_FALSE(reticule->activeInHierarchy());
    Tap(*shoot);
    EXPECT_EQ(hits, 1) << "one hit a scene";

    RunUntil([] { return OnTop("LevelCompleteScreen"); }, 80);
    EXPECT_TRUE(OnTop("LevelCompleteScreen")) << TopScreen();
    Seconds(5.0);  // past the partner's ticket
    EXPECT_EQ(Asked("interstitial story_mode_finished"), 1);
    // The stage's pass gave 8 light pulses; each completion gives 15 more.
    EXPECT_EQ(Pulses(HapticType::LIGHT), 8 + 15);
    EXPECT_EQ(Pulses(HapticType::HEAVY), 3 * 15);
}

}  // namespace
