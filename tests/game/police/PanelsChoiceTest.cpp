// The choice panel over its packaged template and the BLUE button of the
// packaged assets config: the stage groups it builds, what the story's
// events show and hide, what a press asks of the ads and the haptics, and
// the one press a shown group takes.

#include "game/police/PanelsTestSupport.h"

#include "game/flow/AssetsConfig.h"
#include "game/flow/Decision.h"
#include "game/flow/LevelData.h"
#include "game/police/ChoiceButton.h"
#include "game/police/ChoicePanel.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using HapticType = ZBHaptics::HapticsManager::HapticType;

// Both text keys are the same for every decision made here, so stages differ only in the taser
// offer and the button order.
Decision MakeDecision(bool taser = false, bool reverse = false) {
    Decision d;
    d.passBtnTextLocalisedKey = "GameScreen.Go";   // "GO!"
    d.failBtnTxtLocalisedKey = "GameScreen.Skip";  // "SKIP"
    d.taserEnabled = taser;
    d.reverseBtnOrder = reverse;
    return d;
}

class ChoicePanelTest : public PanelsTest::PanelsFixture {
protected:
    // The list passed in replaces the level's own, so its length sets how many groups Setup
    // builds. ShowFirstStage leaves those groups hidden: one appears only when the story's
    // timeline event arrives, which StoryWaitsAt sends.
    ChoicePanel& Panel(std::vector<Decision> decisions) {
        LevelData level = GameFlowTest::Level("police_test");
        level.decisionsList = std::move(decisions);
        auto* panel = Place("Prefabs/Police/ChoicePanel").GetComponent<ChoicePanel>();
        panel->Setup(level);
        panel->ShowFirstStage();
        return *panel;
    }
    // Three stages: the second offers the taser, the third is reversed.
    ChoicePanel& ThreeStages() {
        return Panel({MakeDecision(), MakeDecision(true), MakeDecision(false, true)});
    }

    // `stage` counts from 0, as the root's stage does, while the group's name counts from 1: stage
    // 0 is "Stage-1-Buttons".
    static Engine::GameObject* Group(const ChoicePanel& panel, int stage) {
        return panel.stageButtons().at(static_cast<std::size_t>(stage)).Get();
    }
    static bool GroupShown(const ChoicePanel& panel, int stage) {
        return Group(panel, stage)->activeSelf();
    }
    static ChoiceButton* Button(const ChoicePanel& panel, int stage, int child) {
        return Group(panel, stage)
            ->transform()
            .GetChild(child)
            ->gameObject()
            .GetComponent<ChoiceButton>();
    }
    // Searches by state because the child index depends on the decision's order flag. The group
    // holds only the pass and fail buttons, so asking for TASER gives null, and callers use the
    // result unchecked.
    static ChoiceButton* ButtonFor(const ChoicePanel& panel, int stage, Stage::StagePassStates s) {
        for (int i = 0; i < Group(panel, stage)->transform().childCount(); ++i)
            if (Button(panel, stage, i)->passState() == s) return Button(panel, stage, i);
        return nullptr;
    }
    static bool TaserShown(const ChoicePanel& panel) { return panel.taserButton()->activeSelf(); }

    // The root waits at `stage`: its passes move it there, then the story's idle ends.
    static void StoryWaitsAt(LevelRoot& root, int stage) {
        // Passes only move the root forward: from stage 0, a target of 1 sends one pass, and a
        // target already reached sends none. Tests that check `decisions` clear it after this
        // call, so these passes are not counted as presses.
        while (root.currentStage() < stage)
            GameplayEvents::SendDecisionInputEvent(Stage::NEXT_STAGE);
        // The passes alone show nothing; this event makes the panel show the group of the stage
        // the root has reached.
        GameplayEvents::SendTimelineFinishedPlayingEvent();
    }
};

TEST_F(ChoicePanelTest, BuildsOneHiddenGroupPerDecisionNamedFromOne) {
    ChoicePanel& panel = ThreeStages();
    ASSERT_EQ(panel.stageButtons().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        Engine::GameObject* group = Group(panel, i);
        EXPECT_EQ(group->name(), "Stage-" + std::to_string(i + 1) + "-Buttons");
        EXPECT_FALSE(group->activeSelf()) << group->name();
        EXPECT_EQ(group->transform().parent()->gameObject().name(), "ButtonsGroup");
        // Stops the test here if a group is short, since the next line reads child 0.
        ASSERT_EQ(group->transform().childCount(), 2) << group->name();
        EXPECT_EQ(Button(panel, i, 0)->transform().localScale(), Engine::Vector3::one());
    }
    // Hidden although the second decision offers it, because no stage is waiting yet.
    EXPECT_FALSE(TaserShown(panel));
}

struct OrderCase {
    const char* name;
    bool reverse;
    // Both lists are in child order, first button first, and are checked separately so that a
    // state swapped without its text would fail.
    std::vector<Stage::StagePassStates> states;
    std::vector<std::string> texts;
};
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}
class ChoiceOrderTest : public ChoicePanelTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ChoiceOrderTest, PlacesThePassButtonFirstUnlessReversed) {
    ChoicePanel& panel = Panel({MakeDecision(false, GetParam().reverse)});
    std::vector<Stage::StagePassStates> states;
    std::vector<std::string> texts;
    for (int i = 0; i < 2; ++i) {
        states.push_back(Button(panel, 0, i)->passState());
        texts.push_back(Button(panel, 0, i)->text());
    }
    EXPECT_EQ(states, GetParam().states);
    EXPECT_EQ(texts, GetParam().texts) << "the localised texts of the decision's keys";
}

INSTANTIATE_TEST_SUITE_P(
    Decisions, ChoiceOrderTest,
    ::testing::Values(
        OrderCase{"InOrder", false, {Stage::NEXT_STAGE, Stage::FAIL}, {"GO!", "SKIP"}},
        OrderCase{"Reversed", true, {Stage::FAIL, Stage::NEXT_STAGE}, {"SKIP", "GO!"}}));

TEST_F(ChoicePanelTest, ShowsTheWaitingStageWithTheTaserOnlyWhereOffered) {
    ChoicePanel& panel = ThreeStages();
    LevelRoot& root = Root();
    struct Expect {
        int stage;
        bool taser;
    };
    // One panel and root serve all three steps, so the stages must rise. The last step also proves
    // that the taser shown at stage 1 goes away again at stage 2.
    for (const Expect e : {Expect{0, false}, Expect{1, true}, Expect{2, false}}) {
        StoryWaitsAt(root, e.stage);
        EXPECT_EQ(panel.currentStage(), e.stage);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(GroupShown(panel, i), i == e.stage) << "stage " << e.stage << ", group " << i;
        EXPECT_EQ(TaserShown(panel), e.taser) << "stage " << e.stage;
    }
}

class ChoiceHiddenOnInputTest : public ChoicePanelTest,
                                public ::testing::WithParamInterface<Stage::StagePassStates> {};

TEST_P(ChoiceHiddenOnInputTest, HidesTheGroupAndTheTaser) {
    ChoicePanel& panel = ThreeStages();
    LevelRoot& root = Root();
    // Stage 1 is the only one of the three with the taser, so both things to be hidden are on show
    // before the input.
    StoryWaitsAt(root, 1);
    ASSERT_TRUE(TaserShown(panel));
    GameplayEvents::SendDecisionInputEvent(GetParam());
    EXPECT_FALSE(TaserShown(panel));
    EXPECT_FALSE(GroupShown(panel, 1));
}

INSTANTIATE_TEST_SUITE_P(AnyState, ChoiceHiddenOnInputTest,
                         ::testing::Values(Stage::NEXT_STAGE, Stage::FAIL, Stage::TASER,
                                           Stage::RESTART));

TEST_F(ChoicePanelTest, ShowsNothingOnceTheLastStageIsPassed) {
    ChoicePanel& panel = ThreeStages();
    LevelRoot& root = Root();
    // Stage 3 is one past the last group, index 2. The timeline event still arrives, and the panel
    // must cope with a stage that has no group.
    StoryWaitsAt(root, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(GroupShown(panel, i)) << i;
    EXPECT_FALSE(TaserShown(panel));
}

TEST_F(ChoicePanelTest, ThePoliceSceneLoadGoesBackToTheFirstStageHidden) {
    ChoicePanel& panel = ThreeStages();
    LevelRoot& root = Root();
    // Target 0 sends no pass, only the timeline event, so the group is on show for the load event
    // to hide.
    StoryWaitsAt(root, 0);
    ASSERT_TRUE(GroupShown(panel, 0));
    GameplayEvents::SendKeldorCopSceneLoadedEvent();
    EXPECT_EQ(panel.currentStage(), 0);
    EXPECT_FALSE(GroupShown(panel, 0));
    EXPECT_FALSE(TaserShown(panel));
}

// ---- Presses, one case a choice.

struct PressCase {
    const char* name;
    Stage::StagePassStates state;
    const char* adLine;  // what the ads are asked with ads on
    long pulses;
    HapticType haptic;
};
void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.name;
}
class ChoicePressTest : public ChoicePanelTest, public ::testing::WithParamInterface<PressCase> {
protected:
    void Press(ChoicePanel& panel) {
        // The taser button belongs to the panel and not to the stage's group, so it cannot be
        // found through ButtonFor.
        if (GetParam().state == Stage::TASER) return panel.Button_TaserActivated();
        ButtonFor(panel, 1, GetParam().state)->Button_Pressed();
    }
};

const PressCase PRESS_CASES[] = {
    {"Pass", Stage::NEXT_STAGE, "interstitial story_mode_stage_won", 8,
     ZBHaptics::HapticsManager::LIGHT},
    {"Fail", Stage::FAIL, "interstitial story_mode_stage_lost", 15,
     ZBHaptics::HapticsManager::MEDIUM},
    {"Taser", Stage::TASER, "reward taser", 0, ZBHaptics::HapticsManager::LIGHT},
};

TEST_P(ChoicePressTest, AsksItsAdThenRaisesItsDecision) {
    ChoicePanel& panel = ThreeStages();
    StoryWaitsAt(Root(), 1);
    decisions.clear();
    Press(panel);
    // The pulses are spread over time, so counting straight after the press would miss the later
    // ones.
    Seconds(2);  // the haptic burst's spaced pulses
    EXPECT_THAT(journal, ElementsAre(GetParam().adLine));
    EXPECT_THAT(decisions, ElementsAre(GetParam().state));
    EXPECT_EQ(Pulses(GetParam().haptic), GetParam().pulses);
    // The total over all kinds must equal the count of the expected kind: for Pass, 8 LIGHT plus
    // one stray MEDIUM would make 9 and fail.
    EXPECT_EQ(static_cast<long>(hapticKinds.size()), GetParam().pulses) << "one kind only";
}

TEST_P(ChoicePressTest, WithAdsOffRaisesItsDecisionAtOnceAskingNoAd) {
    ChoicePanel& panel = ThreeStages();
    StoryWaitsAt(Root(), 1);
    decisions.clear();
    AdsOff();
    Press(panel);
    // No frame is stepped after the press, so a decision put off to a later frame would fail here.
    EXPECT_THAT(decisions, ElementsAre(GetParam().state)) << "within the press";
    EXPECT_THAT(journal, ::testing::IsEmpty());
}

TEST_P(ChoicePressTest, TakesNoOtherPressUntilTheStoryShowsAGroupAgain) {
    ChoicePanel& panel = ThreeStages();
    LevelRoot& root = Root();
    StoryWaitsAt(root, 1);
    decisions.clear();
    // Holding keeps the pass and fail choices pending while the other buttons are pressed. The
    // taser asks for a video instead, which is set to finish, so its case does not rest on the
    // hold.
    scripted->holdInterstitials = true;
    scripted->videoResult = Zembra::VideoResult::Finished;
    Press(panel);
    // Every other choice of the group while the first is pending.
    ButtonFor(panel, 1, Stage::NEXT_STAGE)->Button_Pressed();
    // These calls go straight to the components, so hiding the group would not stop them; the
    // refusal has to come from the code behind the buttons. The three extra presses include the
    // first choice again.
    ButtonFor(panel, 1, Stage::FAIL)->Button_Pressed();
    panel.Button_TaserActivated();
    EXPECT_EQ(journal.size(), 1u) << "one ad asked";
    scripted->ReleaseInterstitials();
    EXPECT_THAT(decisions, ElementsAre(GetParam().state)) << "the first choice, once";

    // The story comes back to a stage (a continue, or the next stage): a press counts again.
    if (GetParam().state == Stage::FAIL) GameplayEvents::SendDecisionInputEvent(Stage::RESTART);
    // Cleared after the RESTART that a failed story needs, so only the next press is counted.
    decisions.clear();
    GameplayEvents::SendTimelineFinishedPlayingEvent();
    // Read from the root because it depends on the choice: a pass has moved it from 1 to 2.
    const int shown = root.currentStage();
    ASSERT_TRUE(GroupShown(panel, shown));
    ButtonFor(panel, shown, Stage::FAIL)->Button_Pressed();
    // Interstitials are still held, so the second press also needs a release before its decision
    // is raised.
    scripted->ReleaseInterstitials();
    EXPECT_THAT(decisions, ElementsAre(Stage::FAIL));
}

INSTANTIATE_TEST_SUITE_P(Choices, ChoicePressTest, ::testing::ValuesIn(PRESS_CASES));

TEST_F(ChoicePanelTest, AnUnfinishedTaserVideoLeavesTheStagePressable) {
    ChoicePanel& panel = ThreeStages();
    StoryWaitsAt(Root(), 1);
    decisions.clear();
    // A skipped video earns no decision, so the press must be given back: the group stays up and
    // the next button works without a new timeline event.
    scripted->videoResult = Zembra::VideoResult::Skipped;
    panel.Button_TaserActivated();
    EXPECT_TRUE(decisions.empty());
    EXPECT_TRUE(GroupShown(panel, 1));
    EXPECT_TRUE(TaserShown(panel));
    ButtonFor(panel, 1, Stage::NEXT_STAGE)->Button_Pressed();
    EXPECT_THAT(decisions, ElementsAre(Stage::NEXT_STAGE));
}

TEST_F(ChoicePanelTest, AButtonTypeWithoutATemplateIsLoggedAndMakesAnEmptyGroup) {
    std::vector<std::string> warnings;
    Platform::Log::SetSink(
        [&warnings](Platform::LogLevel level, std::string_view category, std::string_view message) {
            if (level == Platform::LogLevel::Warning && category == "police")
                warnings.emplace_back(message);
        });
    // Must be in place before Panel runs Setup, which is when the buttons are made from their
    // templates.
    AssetsConfig::SetInstance(AssetsConfig{});  // no button templates at all
    ChoicePanel& panel = Panel({MakeDecision(), MakeDecision()});
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would skip it.
    AssetsConfig::Reset();
    // A group is still made for each decision, which keeps group indices in line with stage
    // numbers.
    ASSERT_EQ(panel.stageButtons().size(), 2u);
    EXPECT_EQ(Group(panel, 0)->transform().childCount(), 0);
    EXPECT_EQ(Group(panel, 1)->name(), "Stage-2-Buttons");
    // One warning per stage, not one per missing button, and the stage is counted from 1 as in the
    // group names.
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("stage 1"), HasSubstr("stage 2")));
}

}  // namespace
