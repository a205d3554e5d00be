// Each packaged level played in process as a player plays it, through the
// game's own hub events and buttons: its chase loads without a complaint and,
// with the accelerator held once the other roads' traffic (timed in its own
// tests) is off, drives to its end without a crash; its police
// scene loads without a complaint, every stage is passed through its button,
// the taser stage by aiming the camera at the "TaserTarget" and shooting,
// and the story ends on the level-complete screen; each fail ends on a fail
// panel telling the story's line. And the order in which a first start
// without a backend plays them.

#include "PackagedPaths.h"
#include "app/AppTestSupport.h"
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/PoliceSceneTestSupport.h"
#include "core/Events/HubEvent.h"
#include "game/chase/CarSpawner.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/PlayerTrackCarSpawner.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/Layers.h"
#include "game/flow/LevelManager.h"
#include "game/levelend/LevelCompleteScreen.h"
#include "game/police/ChoiceButton.h"
#include "game/police/ChoicePanel.h"
#include "game/police/LevelRoot.h"
#include "game/police/PanelTaser.h"
#include "game/police/TaserCameraController.h"
#include "game/police/WastedStoryPanel.h"
#include "game/tools/DebugSettingsManager.h"
#include "gameplay/economy/GameProgressManager.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/GLContext.h"
#include "platform/render/RenderSurface.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace PoliceSceneTest;

using namespace AppTest;
namespace fs = std::filesystem;

// Game time the chase may take with the accelerator held, start to finish.
constexpr int CHASE_FRAMES = 150 * 60;

struct LevelCase {
    const char* id;
    const char* chase;  // scene names, as the loader names them in its lines
    const char* police;
    const char* story;  // the story's name in its fail-panel keys
};
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.id;
}

bool LevelCompleteShown() {
    const auto* screen = Engine::GameObject::FindObjectOfType<LevelCompleteScreen>();
    return screen && screen->gameObject().activeInHierarchy();
}

// The collider the taser must hit: the first active one on the target layer.
const Engine::BoxCollider* TaserTarget() {
    const int layer = Engine::LayerMask::NameToLayer(Layers::TASER_TARGET);
    for (const auto* box : Engine::GameObject::FindObjectsOfType<Engine::BoxCollider>())
        if (box->gameObject().layer() == layer) return box;
    return nullptr;
}

// Turns the taser camera, a small step a frame, until it looks at the
// target's middle (within half a degree); false when it never does.
bool AimAt(TaserCameraController& aim, const Engine::BoxCollider& target) {
    for (int i = 0; i < 600; ++i) {
        const Engine::Transform& camera = aim.transform();
        const Engine::Vector3 middle = target.transform().TransformPoint(target.center());
        const Engine::Vector3 local = camera.InverseTransformDirection(middle - camera.position());
        const float yaw = std::atan2(local.x, local.z) * 57.2958f;
        const float pitch =
            std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)) * 57.2958f;
        if (std::abs(yaw) < 0.5f && std::abs(pitch) < 0.5f) return true;
        aim.ControlChanged({std::clamp(yaw, -1.0f, 1.0f), std::clamp(pitch, -1.0f, 1.0f)});
        Engine::Runtime::Frame(DT);
    }
    return false;
}

// Warnings and errors of the loaders and players naming one of the level's
// scenes, or an unknown type, field or reference wherever it stands.
std::vector<std::string> Complaints(const Platform::LogCapture& capture, const LevelCase& c) {
    std::vector<std::string> found;
    for (const auto& line : capture.Lines()) {
        if (line.level == Platform::LogLevel::Info) continue;
        const std::string& m = line.message;
        const bool names =
            m.find(c.chase) != std::string::npos || m.find(c.police) != std::string::npos;
        const bool unknown = m.find("unknown") != std::string::npos ||
                             m.find("not a registered") != std::string::npos ||
                             m.find("no such") != std::string::npos ||
                             m.find("not found") != std::string::npos;
        if (names || ((line.category == "engine" || line.category == "anim") && unknown))
            found.push_back(line.category + ": " + m);
    }
    return found;
}

// The frame as drawn now (rows from the top), kept in POLICE_DOCS_DIR when set.
Platform::Image DrawAndKeep(Engine::RenderSurface& surface, const std::string& name) {
    EXPECT_TRUE(surface.DrawFrame());
    Platform::Image picture;
    picture.width = surface.width();
    picture.height = surface.height();
    picture.pixels = surface.CopyPixels();
    if (const char* dir = std::getenv("POLICE_DOCS_DIR")) {
        std::string error;
        EXPECT_TRUE(Engine::WritePng(fs::path(dir) / name, picture.width, picture.height,
                                     picture.pixels.data(), &error))
            << error;
    }
    return picture;
}

ChoiceButton* FailButton(int stage) {
    const Engine::GameObject* group = Panel()->stageButtons().at(stage).Get();
    for (int i = 0; i < group->transform().childCount(); ++i) {
        auto* button = group->transform().GetChild(i)->gameObject().GetComponent<ChoiceButton>();
        if (button && button->passState() == Stage::FAIL) return button;
    }
    return nullptr;
}

// The fail panel up now; null when none is.
WastedStoryPanel* ShownFailPanel() {
    for (auto* panel : Engine::GameObject::FindObjectsOfType<WastedStoryPanel>())
        if (panel->gameObject().activeInHierarchy()) return panel;
    return nullptr;
}

// The English lines of the story's fail panel.
std::vector<std::string> FailLines(const std::string& story) {
    std::ifstream in(fs::path(POLICE_DEFAULT_RESOURCES_DIR) / "Configs" / "Localisation" /
                     "Localisation_en.txt");
    const auto table = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> lines;
    for (const char* kind : {"WastedFalseAccusationText", "WastedSuspectGotAwayText"}) {
        const std::string key = "Level" + story + kind;
        if (table.is_object() && table["text"]["Story"].contains(key))
            lines.push_back(table["text"]["Story"][key].get<std::string>());
    }
    return lines;
}

// An in-process run of the game over a fresh data folder, and the player's
// moves through a level.
class LevelPlayFixture : public ::testing::Test {
protected:
    // The game's hub keeps the subscriptions of scene singletons that a
    // finished run destroyed: cleared with the rest.
    void SetUp() override {
        ResetInProcessApp();
        GameplayEvents::Reset();
    }
    void TearDown() override {
        GameplayEvents::Reset();
        ResetInProcessApp();
    }

    // No progress yet, and an officer chosen in an earlier run, so the start
    // screen comes up over the first chase.
    App::RunOptions Options() {
        return SavedRun(m_dir.Path() / "data", {{"BUCKET_GAMEPLAY", R"({"GENDER": "MALE"})"}});
    }

    void Listen() {
        const auto id = ZBCore::Events::SubscriberId::Key(this);
        GameplayEvents::LevelComplete.Subscribe(id, [this] { ++m_chaseEnds; });
        GameplayEvents::PlayerCrashedEvent.Subscribe(id, [this] { ++m_crashes; });
        GameplayEvents::LevelGeneratedEvent.Subscribe(id, [this] { ++m_chaseLoads; });
    }

    static void WaitForTheFirstChase() {
        ASSERT_TRUE(
            RunUntil([] { return GameManager::Instance()->CurrentChaseLevel() != nullptr; }, 600))
            << "no chase at start";
    }

    // The chase of the level with that id, loaded as the current level.
    void LoadChaseOf(const std::string& id) {
        LevelManager* levels = LevelManager::Instance();
        ASSERT_NE(levels, nullptr);
        WaitForTheFirstChase();
        if (levels->currentLevelData() && levels->currentLevelData()->clientID == id) return;
        const auto& list = levels->levelDataList();
        const auto at = std::find_if(list.begin(), list.end(),
                                     [&](const auto& level) { return level->clientID == id; });
        ASSERT_NE(at, list.end()) << id << " is not among the playable levels";
        ZBGameplay::GameProgressManager::Instance()->OverrideLevel(
            static_cast<std::int32_t>(at - list.begin()));
        const int before = m_chaseLoads;
        levels->LoadCurrentLevel({});
        ASSERT_TRUE(RunUntil([&] { return m_chaseLoads > before; }, 600)) << "no chase of " << id;
        ASSERT_EQ(levels->currentLevelData()->clientID, id);
    }

    // The cross streets' and the railway's traffic, which a held car meets, off.
    static void ClearOtherRoads() {
        for (auto* spawner : Engine::GameObject::FindObjectsOfType<CarSpawner>())
            if (!dynamic_cast<PlayerTrackCarSpawner*>(spawner)) spawner->ClearAllCars();
    }

    // From the start screen over the loaded chase: play, the accelerator held
    // to the chase's end, without a crash.
    void PlayChase() {
        ASSERT_NE(GameManager::Instance()->CurrentChaseLevel(), nullptr);
        m_chaseEnds = 0;
        m_crashes = 0;
        GameManager::Instance()->StartGame(false);
        Frames(30);
        ClearOtherRoads();
        GameplayEvents::SendAcceleratorIsDownEvent(true);
        EXPECT_TRUE(RunUntil([&] { return m_chaseEnds > 0 || m_crashes > 0; }, CHASE_FRAMES))
            << "the chase never ended";
        GameplayEvents::SendAcceleratorIsDownEvent(false);
        ASSERT_EQ(m_crashes, 0) << "the car crashed on the way";
        ASSERT_EQ(m_chaseEnds, 1);
    }

    // The police scene that follows: every stage passed through its button,
    // the taser stage by aiming at the target and shooting, to the
    // level-complete screen.
    static void PlayPoliceScene() {
        ASSERT_TRUE(RunUntil([] { return ShownStage() == 0; }, 1800))
            << "the first choices never came up";
        ASSERT_NE(LevelRoot::Instance(), nullptr);
        if (DebugSettingsManager::Instance()->adsEnabled())
            DebugSettingsManager::Instance()->ToggleAds();
        const auto& decisions = LevelManager::Instance()->currentLevelData()->decisionsList;
        ASSERT_FALSE(decisions.empty());
        for (std::size_t stage = 0; stage < decisions.size(); ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage + 1));
            ASSERT_TRUE(RunUntil([&] { return ShownStage() == static_cast<int>(stage); }, 1200))
                << "its choices never came up";
            if (decisions[stage].taserEnabled) {
                Engine::GameObject* taser = Panel()->taserButton();
                ASSERT_NE(taser, nullptr);
                ASSERT_TRUE(taser->activeInHierarchy()) << "no taser offered";
                Tap(*taser);
                auto* aim = Engine::GameObject::FindObjectOfType<TaserCameraController>();
                ASSERT_NE(aim, nullptr);
                ASSERT_TRUE(RunUntil([&] { return aim->taserEnabled(); }, 300)) << "no taser mode";
                const Engine::BoxCollider* target = TaserTarget();
                ASSERT_NE(target, nullptr) << "nothing on the TaserTarget layer";
                ASSERT_TRUE(AimAt(*aim, *target)) << "the target is out of the camera's reach";
                auto* shoot = Engine::GameObject::FindObjectOfType<PanelTaser>();
                ASSERT_NE(shoot, nullptr);
                shoot->Button_Shoot();
                break;  // the shot ends the story
            }
            ChoiceButton* pass = PassButton(static_cast<int>(stage));
            ASSERT_NE(pass, nullptr);
            Tap(pass->gameObject());
        }
        EXPECT_TRUE(RunUntil(LevelCompleteShown, 1200)) << "the story never ended";
        EXPECT_GT(GameManager::Instance()->levelEarnings(), 0.0f);
    }

    TestSupport::TempDir m_dir{"police-level-content"};
    int m_chaseEnds = 0;
    int m_crashes = 0;
    int m_chaseLoads = 0;
};

class LevelContentTest : public LevelPlayFixture,
                         public ::testing::WithParamInterface<LevelCase> {};
class LevelOrderTest : public LevelPlayFixture {};

TEST_P(LevelContentTest, TheChaseAndThePoliceSceneLoadCleanAndPlayToTheEnd) {
    const LevelCase& c = GetParam();
    Platform::LogCapture capture;
    bool played = false;
    App::RunOptions options = Options();
    options.afterFrames = [&] {
        Listen();
        LoadChaseOf(c.id);
        if (HasFatalFailure()) return;
        PlayChase();
        if (HasFatalFailure()) return;
        PlayPoliceScene();
        played = !HasFatalFailure();
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(played);
    const std::vector<std::string> complaints = Complaints(capture, c);
    EXPECT_TRUE(complaints.empty()) << [&] {
        std::string all;
        for (const auto& line : complaints)
            all += line + "\n";
        return all;
    }();
}

// Each stage failed through its button: the fail timeline ends on a fail
// panel telling one of the story's fail lines, and its continue (the debug
// ads switch off: no video) offers the same stage again, which is then passed.
TEST_P(LevelContentTest, EachFailShowsTheStorysFailPanelAndContinueOffersTheStageAgain) {
    const LevelCase& c = GetParam();
    const std::vector<std::string> lines = FailLines(c.story);
    ASSERT_EQ(lines.size(), 2u) << "the English table lacks the story's fail lines";
    bool played = false;
    App::RunOptions options = Options();
    options.afterFrames = [&] {
        Listen();
        LoadChaseOf(c.id);
        if (HasFatalFailure()) return;
        GameManager::Instance()->StartGame(false);
        LevelManager::Instance()->LoadKeldorCopScene();
        ASSERT_TRUE(RunUntil([] { return ShownStage() == 0; }, 1800))
            << "the first choices never came up";
        if (DebugSettingsManager::Instance()->adsEnabled())
            DebugSettingsManager::Instance()->ToggleAds();
        const auto& decisions = LevelManager::Instance()->currentLevelData()->decisionsList;
        for (std::size_t stage = 0; stage < decisions.size(); ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage + 1));
            const int at = static_cast<int>(stage);
            ASSERT_TRUE(RunUntil([&] { return ShownStage() == at; }, 1200))
                << "its choices never came up";
            ChoiceButton* fail = FailButton(at);
            ASSERT_NE(fail, nullptr);
            Tap(fail->gameObject());
            ASSERT_TRUE(RunUntil([] { return ShownFailPanel() != nullptr; }, 900))
                << "the fail timeline shows no fail panel";
            Engine::GameObject& panel = ShownFailPanel()->gameObject();
            Engine::Transform* body = panel.transform().Find("Panel/Body");
            ASSERT_NE(body, nullptr);
            const auto* text = body->gameObject().GetComponent<Engine::UI::Text>();
            ASSERT_NE(text, nullptr);
            EXPECT_THAT(lines, ::testing::Contains(text->text()))
                << "the panel tells none of the story's fail lines";
            Engine::Transform* resume = panel.transform().Find("Panel/ContinueButton");
            ASSERT_NE(resume, nullptr);
            Tap(resume->gameObject());
            ASSERT_TRUE(RunUntil([&] { return ShownStage() == at && !ShownFailPanel(); }, 1200))
                << "continue did not offer the stage again";
            Frames(30);  // the buttons settled
            if (stage + 1 < decisions.size()) Tap(PassButton(at)->gameObject());
        }
        played = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(played);
}

// The police scene's top bar at 540 x 960 (x 55..485, y 36..105, a level disc at each
// end): one solid colour round its pips, so nothing of the scene shows through it, and the
// pips centred on it.
void ExpectSolidTopBarWithCentredPips(const Platform::Image& picture) {
    const Rgb bar{20, 33, 61};
    int seen = 0;
    for (const int y : {42, 100}) {
        for (int x = 130; x < 410; ++x)
            if (!NearColour(PixelAt(picture, x, y), bar, 6)) ++seen;
    }
    EXPECT_EQ(seen, 0) << "pixels of the scene show through the top bar";
    int first = -1, last = -1;
    for (int x = 130; x < 410; ++x) {
        for (int y = 55; y < 92; ++y) {
            const Rgb p = PixelAt(picture, x, y);
            if (std::min({p.r, p.g, p.b}) > 180 || (p.r > 200 && p.g > 150 && p.b < 90)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    ASSERT_GE(first, 0) << "no pips on the top bar";
    EXPECT_NEAR((first + last) / 2.0, 270.0, 2.0) << "pips from x " << first << " to " << last;
}

// The level as the README's pictures show it: the chase a few seconds after
// the start, the police car among the traffic, and the police scene at its
// first choices. Neither is a blank or flat frame, and the two differ.
TEST_P(LevelContentTest, DrawsTheChaseAndThePoliceScene) {
    const LevelCase& c = GetParam();
    if (!Engine::GLContext::Available()) GTEST_SKIP() << "no OpenGL ES device";
    const std::string level = std::string(c.id).substr(std::string("level_").size());
    bool drawn = false;
    App::RunOptions options = Options();
    options.afterFrames = [&] {
        Listen();
        LoadChaseOf(c.id);
        if (HasFatalFailure()) return;
        auto surface = Engine::RenderSurface::Create(540, 960);
        ASSERT_NE(surface, nullptr);
        GameManager::Instance()->StartGame(false);
        Frames(30);
        ClearOtherRoads();
        GameplayEvents::SendAcceleratorIsDownEvent(true);
        Frames(6 * 60);
        const Platform::Image chase = DrawAndKeep(*surface, "level" + level + "-chase.png");
        EXPECT_GT(DistinctColours(chase), 500u) << "a blank or flat chase";
        EXPECT_EQ(m_crashes, 0);
        ASSERT_TRUE(RunUntil([&] { return m_chaseEnds > 0; }, CHASE_FRAMES));
        GameplayEvents::SendAcceleratorIsDownEvent(false);
        ASSERT_TRUE(RunUntil([] { return ShownStage() == 0; }, 1800));
        Frames(30);  // the buttons' layout settled
        const Platform::Image police = DrawAndKeep(*surface, "level" + level + "-police.png");
        EXPECT_GT(DistinctColours(police), 500u) << "a blank or flat police scene";
        EXPECT_NE(chase.pixels, police.pixels);
        ExpectSolidTopBarWithCentredPips(police);
        drawn = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Packaged, LevelContentTest,
    ::testing::Values(LevelCase{"level_1", "Level1Chase", "Level1Police", "Pickup"},
                      LevelCase{"level_2", "Level2Chase", "Level2Police", "Cemetery"},
                      LevelCase{"level_3", "Level3Chase", "Level3Police", "Tank"}),
    [](const auto& info) { return std::string(info.param.id); });

// Without a backend the packaged snapshot's level list orders the levels: a
// first start plays level_1, and each level played to its end and left
// through the level-complete screen's next step brings the next one.
TEST_F(LevelOrderTest, AFirstStartWithoutABackendPlaysTheLevelsInTurn) {
    const std::vector<std::string> expected = {"level_1", "level_2", "level_3"};
    std::vector<std::string> played;
    App::RunOptions options = Options();
    options.afterFrames = [&] {
        Listen();
        WaitForTheFirstChase();
        if (HasFatalFailure()) return;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            played.push_back(LevelManager::Instance()->currentLevelData()->clientID);
            SCOPED_TRACE(played.back());
            PlayChase();
            if (HasFatalFailure()) return;
            PlayPoliceScene();
            if (HasFatalFailure()) return;
            const int before = m_chaseLoads;
            GameManager::Instance()->ResetGame();
            ASSERT_TRUE(RunUntil([&] { return m_chaseLoads > before; }, 600)) << "no next chase";
            Frames(30);  // the start screen back over it
        }
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_EQ(played, expected);
}

}  // namespace
