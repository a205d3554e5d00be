// The cemetery level's fail panel tells the player which way the story went
// wrong: played in process from the saved progress at the second level, the
// stages before are passed through their buttons, then the row's stage is
// failed through its button. The panel for that stage's way of failing (a
// wrong accusation, or the suspect getting away) comes up with its line of
// the story, and the other stays down.

#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/PoliceSceneTestSupport.h"
#include "core/Zembra.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelManager.h"
#include "game/police/ChoiceButton.h"
#include "game/police/ChoicePanel.h"
#include "game/police/WastedStoryPanel.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace {

using namespace PoliceSceneTest;

ChoiceButton* Button(int stage, Stage::StagePassStates state) {
    const Engine::GameObject* group = Panel()->stageButtons().at(stage).Get();
    for (int i = 0; i < group->transform().childCount(); ++i) {
        auto* button = group->transform().GetChild(i)->gameObject().GetComponent<ChoiceButton>();
        if (button && button->passState() == state) return button;
    }
    return nullptr;
}

// The fail panel up now; null when none is.
const WastedStoryPanel* ShownFailPanel() {
    for (const auto* panel : Engine::GameObject::FindObjectsOfType<WastedStoryPanel>())
        if (panel->gameObject().activeInHierarchy()) return panel;
    return nullptr;
}

struct FailCase {
    int stage;          // the stage failed, from 0; the ones before are passed
    const char* panel;  // the fail panel that comes up
    const char* key;    // the story line its text is
};
void PrintTo(const FailCase& c, std::ostream* os) {
    *os << "stage " << c.stage + 1 << " shows " << c.panel;
}

class Level2StoryTest : public ::testing::TestWithParam<FailCase> {
protected:
    void SetUp() override {
        AppTest::ResetInProcessApp();
        GameplayEvents::Reset();
    }
    void TearDown() override {
        GameplayEvents::Reset();
        AppTest::ResetInProcessApp();
    }

    TestSupport::TempDir m_dir{"police-level2-story"};
};

TEST_P(Level2StoryTest, TheFailPanelTellsWhyTheStoryEnded) {
    const FailCase& c = GetParam();
    // An officer chosen, the progress at the second level, the last run quit in its police scene.
    const std::filesystem::path data = m_dir.Path() / "data";
    bool checked = false;
    App::RunOptions options =
        SavedRun(data, {{"BUCKET_GAMEPLAY", R"({"GENDER": "MALE", "IN_DRIVING_SCENE": 0})"},
                        {"BUCKET_GAMEPLAYSUBMODULE", R"({"progress_manager_level": 1})"}});
    options.afterFrames = [&] {
        ASSERT_TRUE(RunUntil([] { return ShownStage() == 0; }, 1800))
            << "the first choices never came up";
        ASSERT_EQ(LevelManager::Instance()->currentLevelData()->clientID, "level_2");
        for (int stage = 0; stage <= c.stage; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage + 1));
            ASSERT_TRUE(RunUntil([&] { return ShownStage() == stage; }, 1200))
                << "its choices never came up";
            ChoiceButton* button = Button(stage, stage < c.stage ? Stage::NEXT_STAGE : Stage::FAIL);
            ASSERT_NE(button, nullptr);
            Tap(button->gameObject());
        }
        ASSERT_TRUE(RunUntil([] { return ShownFailPanel() != nullptr; }, 600)) << "no fail panel";
        for (int i = 0; i < 10; ++i)  // a second panel would be up by now
            Engine::Runtime::Frame(DT);
        int shown = 0;
        for (const auto* panel : Engine::GameObject::FindObjectsOfType<WastedStoryPanel>())
            if (panel->gameObject().activeInHierarchy()) ++shown;
        EXPECT_EQ(shown, 1);
        const WastedStoryPanel* panel = ShownFailPanel();
        EXPECT_EQ(panel->gameObject().name(), c.panel);
        const Engine::Transform* body = panel->transform().Find("Panel/Body");
        ASSERT_NE(body, nullptr);
        const auto* text = body->gameObject().GetComponent<Engine::UI::Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), Zembra::GetLocalisedText(c.key));
        checked = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(
    Cemetery, Level2StoryTest,
    ::testing::Values(
        FailCase{0, "WastedStoryPanelAccused", "Story.LevelCemeteryWastedFalseAccusationText"},
        FailCase{1, "WastedStoryPanel", "Story.LevelCemeteryWastedSuspectGotAwayText"},
        FailCase{2, "WastedStoryPanel", "Story.LevelCemeteryWastedSuspectGotAwayText"}),
    [](const auto& info) { return "Stage" + std::to_string(info.param.stage + 1); });

}  // namespace
