#pragma once

#include "game/flow/GameFlowTestSupport.h"

#include "PackagedPaths.h"
#include "core/Zembra.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelData.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "game/police/LevelRoot.h"
#include "game/police/Stage.h"
#include "game/police/TimelinesController.h"
#include "gameplay/economy/GameProgressManager.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/device/Resources.h"
#include "platform/engine/DataAssets.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <string>

namespace StoryTest {

// A resources folder that links every packaged file and adds the police
// fixtures (tests/fixtures/game/police: Scenes, Levels, Timelines,
// Animators) beside the packaged ones. The caller removes the folder.
inline std::filesystem::path PoliceOverlay() {
    namespace fs = std::filesystem;
    const fs::path packaged = Platform::Resources::Root();
    const fs::path fixtures = fs::path(POLICE_TEST_FIXTURES_DIR) / "game/police";
    const fs::path root =
        fs::temp_directory_path() / ("police_overlay_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    for (const auto& entry : fs::directory_iterator(packaged)) {
        const fs::path name = entry.path().filename();
        if (entry.is_directory() && fs::exists(fixtures / name)) {
            // A folder both have: its packaged files one by one, the fixtures' beside them.
            fs::create_directory(root / name);
            for (const auto& file : fs::directory_iterator(entry.path()))
                fs::create_symlink(file.path(), root / name / file.path().filename());
        } else {
            fs::create_symlink(entry.path(), root / name);
        }
    }
    for (const auto& entry : fs::directory_iterator(fixtures)) {
        const fs::path name = entry.path().filename();
        if (fs::is_directory(root / name) && !fs::is_symlink(root / name)) {
            for (const auto& file : fs::directory_iterator(entry.path()))
                fs::create_symlink(file.path(), root / name / file.path().filename());
        } else if (!fs::exists(root / name)) {
            fs::create_symlink(entry.path(), root / name);
        }
    }
    return root;
}

// The game run into the fixture police scene "FixturePolice" of the level
// "fixture_police" (three decisions: stage 2 offers the taser, stage 3
// reverses its buttons), with recording ads and keyed stage records. The
// scene's stage timelines are short: idles of 1.0, 0.8 and 0.6 s, passes of
// 1.0, 0.9 and 1.2 s, fails of 1.5 s (the fail panel "UI/WastedStoryPanel"
// from 1.2 s), stage 2's taser 0.5 s and taser end 1.0 s.
class StoryFixture : public GameFlowTest::GameFlowFixture {
protected:
    static constexpr int LEVEL = 4;
    static constexpr double FRAME = 0.05;

    void SetUp() override {
        GameFlowFixture::SetUp();
        m_root = PoliceOverlay();
        Platform::Resources::SetRoot(m_root);
        UseKeyedRecords();
        host.SetDeltaTime(FRAME);
        m_gameCanvas =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("GameCanvas");
        m_gameCanvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        m_gameCanvas->AddComponent<Engine::UI::Canvas>();
        Zembra::SetString(BucketGameplay::GENDER, "MALE");
        ZBGameplay::GameProgressManager::Instance()->OverrideLevel(LEVEL);

        using ZBCore::Events::SubscriberId;
        GameplayEvents::TimelineFinishedPlayingEvent.Subscribe(SubscriberId::Key(this, 20),
                                                               [this] { ++timelineFinished; });
        GameplayEvents::TaserActivatedEvent.Subscribe(SubscriberId::Key(this, 21),
                                                      [this] { ++taserActivated; });
        GameplayEvents::StageNumberUpdatedEvent.Subscribe(
            SubscriberId::Key(this, 22),
            [this](Stage::StagePassStates s) { stageUpdates.push_back(s); });
    }
    void TearDown() override {
        GameFlowFixture::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // The fixture level; with fewer decisions (and that scene) when asked.
    static LevelData FixtureLevel(int decisions = 3, const std::string& scene = "FixturePolice") {
        LevelData level = Engine::DataAssets::Load<LevelData>("Levels/fixture_police").value();
        level.decisionsList.resize(static_cast<std::size_t>(decisions));
        level.policeScene.m_name = scene;
        return level;
    }

    // The same services, with the keyed records as the typed-event manager.
    void UseKeyedRecords() {
        ZBCore::Ziroduzi::Reset();
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), m_useStats.get(), {}, nullptr,
                                                 m_coreUI.get(), nullptr, nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &records);
        ZBCore::Ziroduzi::InitialiseAudioZiroduzi(&m_audio);
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&settings);
        ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(
            static_cast<ZBCore::Services::IAdsManager*>(ads)));
    }

    // Start-up straight back into the level's police scene, as after a quit
    // in it, up to the scene's first frame. True when the scene is there.
    bool EnterPoliceScene(const LevelData& level) {
        LevelManager::Instance()->SetPackagedLevels({level});
        Zembra::SetBool(BucketGameplay::IN_DRIVING_SCENE, false);
        GameplayTest::Build<GameManager>(
            "GameManager", R"({"m_canvas": {"ref": "GameCanvas", "component": "UI.Canvas"}})",
            {m_gameCanvas});
        RunUntil([] { return LevelManager::Instance()->PoliceSceneLoaded(); }, 200);
        host.Step();
        return LevelRoot::Instance() != nullptr;
    }

    // Runs frames for that long.
    void Seconds(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / FRAME));
        for (int i = 0; i < frames; ++i)
            host.Step();
    }

    // A choice, as the choice panel makes it, then the frames until the
    // story waits for the next one (at most `maxSeconds`).
    void Choose(Stage::StagePassStates state, double maxSeconds = 3.0) {
        const int before = timelineFinished;
        GameplayEvents::SendDecisionInputEvent(state);
        RunUntil([&] { return timelineFinished > before; },
                 static_cast<int>(std::lround(maxSeconds / FRAME)));
    }
    // The frames until the current stage's choices are offered.
    void WaitForChoices(double maxSeconds = 3.0) {
        const int before = timelineFinished;
        RunUntil([&] { return timelineFinished > before; },
                 static_cast<int>(std::lround(maxSeconds / FRAME)));
    }

    static TimelinesController& Controller() {
        return *LevelRoot::Instance()->timelineController();
    }
    // An object of the scene by its path from an active top-level object,
    // switched on or not ("UI/WastedStoryPanel").
    static Engine::GameObject* SceneObject(const std::string& path) {
        const auto slash = path.find('/');
        Engine::GameObject* top = Engine::GameObject::Find(path.substr(0, slash));
        if (!top || slash == std::string::npos) return top;
        Engine::Transform* found = top->transform().Find(path.substr(slash + 1));
        return found ? &found->gameObject() : nullptr;
    }
    // The player of a stage timeline of the scene ("Stage1-Idle").
    static Engine::TimelinePlayer* Timeline(const std::string& name) {
        Engine::GameObject* object = SceneObject("PoliceScene/Timelines/" + name);
        return object ? object->GetComponent<Engine::TimelinePlayer>() : nullptr;
    }

    // The progression lines of one state ("COMPLETE") in the analytics journal.
    std::vector<std::string> Progressions(const std::string& state) const {
        std::vector<std::string> lines;
        for (const std::string& line : analytics.journal)
            if (line.starts_with("progression ") &&
                line.find("," + state + ",") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    TestSupport::RecordingAnalytics records;
    int timelineFinished = 0;
    int taserActivated = 0;
    std::vector<Stage::StagePassStates> stageUpdates;
    std::filesystem::path m_root;
    Engine::GameObject* m_gameCanvas = nullptr;
};

}  // namespace StoryTest
